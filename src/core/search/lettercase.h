#pragma once

namespace lumetra {

// Simple (one character to one character) case mapping of the letters of the Latin, Greek,
// Cyrillic and Armenian alphabets and of the full-width Latin letters; every other character
// maps to itself. Enough for the content search to fold what users of single-byte code pages
// and of UTF-8 text type, without depending on the locale.
char32_t upperCaseLetter(char32_t c);
char32_t lowerCaseLetter(char32_t c);

} // namespace lumetra
