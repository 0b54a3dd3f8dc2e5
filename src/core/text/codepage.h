#pragma once

#include "core/result.h"

#include <string>
#include <string_view>

namespace lumetra {

// The code page of narrow text that is not UTF-8, unless the AnsiCodePage setting names one.
inline constexpr std::string_view DefaultCodePage = "windows-1252";

// Code pages are named as iconv knows them ("windows-1251", "ISO-8859-7", "CP437", "GBK");
// an unknown name means DefaultCodePage.

// Narrow text as the user sees it: valid UTF-8 unchanged, anything else decoded from codePage.
std::string narrowToUtf8(std::string_view bytes, std::string_view codePage);

// Decodes from codePage even when the bytes happen to be valid UTF-8. Bytes the code page does
// not map (0x81 in windows-1252) become U+FFFD.
std::string codePageToUtf8(std::string_view bytes, std::string_view codePage);

// Fails, naming the first such character, when the code page cannot hold the whole text:
// saving must not drop characters without telling.
Result<std::string> utf8ToNarrow(std::string_view utf8, std::string_view codePage);

} // namespace lumetra
