#include "core/search/codepageuppercase.h"

#include "core/search/lettercase.h"
#include "core/text/codepage.h"

#include <iconv.h>
#include <memory>
#include <numeric>
#include <string>

namespace lumetra {

namespace {

using Converter = std::unique_ptr<void, int (*)(iconv_t)>;

Converter openConverter(const std::string& to, const std::string& from) {
    const iconv_t handle = iconv_open(to.c_str(), from.c_str());
    return Converter(handle == reinterpret_cast<iconv_t>(-1) ? nullptr : handle, &iconv_close);
}

// Converts all of input; false when iconv stops early or needs more room than output has.
bool convert(iconv_t converter, const void* input, std::size_t inputSize, void* output,
             std::size_t& outputSize) {
    iconv(converter, nullptr, nullptr, nullptr, nullptr);          // a fresh shift state
    char* in = const_cast<char*>(static_cast<const char*>(input)); // iconv only reads
    char* out = static_cast<char*>(output);
    std::size_t inLeft = inputSize;
    std::size_t outLeft = outputSize;
    if (iconv(converter, &in, &inLeft, &out, &outLeft) == static_cast<std::size_t>(-1) ||
        inLeft != 0) {
        return false;
    }
    outputSize -= outLeft;
    return true;
}

} // namespace

ByteMap codePageUpperCase(std::string_view codePage) {
    ByteMap upper;
    std::iota(upper.begin(), upper.end(), 0);
    // As the code page converters read the name: up to any "//" (iconv's TRANSLIT and IGNORE).
    std::string name(codePage.substr(0, codePage.find('/')));
    Converter decoder = openConverter("UTF-32LE", name);
    Converter encoder = openConverter(name, "UTF-32LE");
    if (name.empty() || !decoder || !encoder) {
        name = DefaultCodePage;
        decoder = openConverter("UTF-32LE", name);
        encoder = openConverter(name, "UTF-32LE");
    }
    if (!decoder || !encoder) {
        // No iconv modules installed: the letters a-z still fold.
        std::iota(upper.begin() + 'a', upper.begin() + 'z' + 1, 'A');
        return upper;
    }
    for (int byte = 1; byte < 256; ++byte) {
        const unsigned char in = static_cast<unsigned char>(byte);
        char32_t letter = 0;
        std::size_t decodedSize = sizeof letter;
        if (!convert(decoder.get(), &in, 1, &letter, decodedSize) || decodedSize != sizeof letter)
            continue; // unmapped, or the lead byte of a multi-byte character
        const char32_t upperLetter = upperCaseLetter(letter);
        if (upperLetter == letter)
            continue;
        unsigned char encoded[8];
        std::size_t encodedSize = sizeof encoded;
        if (convert(encoder.get(), &upperLetter, sizeof upperLetter, encoded, encodedSize) &&
            encodedSize == 1 && encoded[0] != 0) {
            upper[byte] = encoded[0];
        }
    }
    return upper;
}

} // namespace lumetra
