#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace lumetra {

// Shown for every byte sequence or code unit that does not decode.
inline constexpr std::string_view ReplacementCharacter = "\xEF\xBF\xBD"; // U+FFFD

// Well-formed UTF-8: no overlong forms, no surrogates, nothing above U+10FFFF, nothing cut off.
bool isValidUtf8(std::string_view bytes);

// Each maximal ill-formed part becomes one U+FFFD, as Unicode recommends (and QString does).
std::string repairUtf8(std::string_view bytes);

// Length of a multi-byte character cut off at the end of bytes (0 to 3): the start of a valid
// character that a read limit split, to be dropped rather than shown as U+FFFD.
std::size_t cutUtf8Tail(std::string_view bytes);

// An odd last byte is dropped; unpaired surrogates become U+FFFD.
std::string utf16LeToUtf8(std::string_view bytes);

// Ill-formed input becomes U+FFFD, as in repairUtf8.
std::string utf8ToUtf16Le(std::string_view utf8);

} // namespace lumetra
