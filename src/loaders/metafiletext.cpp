/*
 * Turns a metafile's narrow text bytes into a QString, choosing the code page from the font's
 * character set. The Symbol set keeps raw byte values through Latin-1, and every other set goes
 * through lumetra's code page conversion to UTF-8.
 */
#include "loaders/metafiletext.h"

#include "core/text/codepage.h"

#include <string_view>

namespace {

// Any character set not listed here, 0 included, falls back to windows-1252.
const char* codePageOf(int charset) {
    switch (charset) {
    case 128:
        return "SHIFT_JIS";
    case 129:
        return "CP949";
    case 130:
        return "JOHAB";
    case 134:
        return "GBK";
    case 136:
        return "BIG5";
    case 161:
        return "windows-1253";
    case 162:
        return "windows-1254";
    case 163:
        return "windows-1258";
    case 177:
        return "windows-1255";
    case 178:
        return "windows-1256";
    case 186:
        return "windows-1257";
    case 204:
        return "windows-1251";
    case 222:
        return "CP874";
    case 238:
        return "windows-1250";
    case 255:
        return "CP437";
    default:
        return "windows-1252";
    }
}

} // namespace

QString decodeMetafileText(std::span<const std::uint8_t> bytes, int charset) {
    const std::string_view narrow(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    // Symbol fonts keep their byte values; the font maps them.
    if (charset == 2)
        return QString::fromLatin1(narrow.data(), qsizetype(narrow.size()));
    const std::string utf8 = lumetra::codePageToUtf8(narrow, codePageOf(charset));
    return QString::fromUtf8(utf8.data(), qsizetype(utf8.size()));
}
