#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

// Bytes as hexadecimal text, the form the hex editor puts on and takes from the clipboard.
namespace lumetra::HexText {

// Upper-case pairs separated by one blank: "0A 1B FF".
std::string format(std::span<const std::uint8_t> bytes);

// The bytes of hexadecimal pairs, upper or lower case, with any blanks (spaces, tabs, line
// breaks) between the pairs. Nothing when the text holds anything else, e.g. a lone digit.
std::optional<std::vector<std::uint8_t>> parse(std::string_view text);

} // namespace lumetra::HexText
