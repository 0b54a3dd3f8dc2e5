#pragma once

#include <optional>
#include <string_view>

namespace lumetra {

// A decimal integer with an optional sign; blanks around it are allowed. Anything else, or a
// value outside the range of int, is no number.
std::optional<int> parseDecimal(std::string_view text);

} // namespace lumetra
