#include "core/text/codepage.h"

#include "core/text/unicode.h"

#include <cerrno>
#include <iconv.h>
#include <memory>
#include <string>

namespace lumetra {

namespace {

// iconv's handle; empty when iconv has no such conversion.
using Converter = std::unique_ptr<void, int (*)(iconv_t)>;

Converter openConverter(const std::string& to, const std::string& from) {
    const iconv_t handle = iconv_open(to.c_str(), from.c_str());
    return Converter(handle == reinterpret_cast<iconv_t>(-1) ? nullptr : handle, &iconv_close);
}

// The name is taken up to any "//": there iconv reads "//TRANSLIT" and "//IGNORE", which would
// replace or drop characters without an error. An empty name would mean the locale's charset.
std::string knownCodePage(std::string_view codePage) {
    std::string name(codePage.substr(0, codePage.find('/')));
    if (!name.empty() && openConverter("UTF-8", name)) {
        return name;
    }
    return std::string(DefaultCodePage);
}

// The whole character at the start of utf8, for a message.
std::string_view firstCharacter(std::string_view utf8) {
    const auto lead = static_cast<unsigned char>(utf8.front());
    const std::size_t length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
    return utf8.substr(0, length);
}

// Where a conversion stopped: the input from the sequence iconv could not convert on, and
// iconv's errno for it. An empty rest means the whole input was converted.
struct Unconverted {
    std::string_view rest;
    int error = 0;
};

// Appends the conversion of input to out up to its end or the first sequence iconv cannot
// convert: EILSEQ, or EINVAL for a multi-byte character cut off at the end.
Unconverted convertInto(iconv_t converter, std::string_view input, std::string& out) {
    char* in = const_cast<char*>(input.data()); // iconv's signature; it only reads
    std::size_t inLeft = input.size();
    char buffer[16384];
    while (inLeft > 0) {
        char* next = buffer;
        std::size_t room = sizeof buffer;
        const std::size_t result = iconv(converter, &in, &inLeft, &next, &room);
        const int error = errno;
        out.append(buffer, static_cast<std::size_t>(next - buffer));
        if (result == static_cast<std::size_t>(-1) && error != E2BIG) {
            return {std::string_view(in, inLeft), error};
        }
    }
    return {};
}

} // namespace

std::string narrowToUtf8(std::string_view bytes, std::string_view codePage) {
    if (isValidUtf8(bytes)) {
        return std::string(bytes);
    }
    return codePageToUtf8(bytes, codePage);
}

std::string codePageToUtf8(std::string_view bytes, std::string_view codePage) {
    const Converter converter = openConverter("UTF-8", knownCodePage(codePage));
    if (!converter) {
        return repairUtf8(bytes); // no iconv modules installed: ASCII still reads
    }
    std::string out;
    out.reserve(bytes.size() + bytes.size() / 2);
    for (;;) {
        const Unconverted stop = convertInto(converter.get(), bytes, out);
        if (stop.rest.empty()) {
            return out;
        }
        out += ReplacementCharacter;
        if (stop.error == EINVAL) {
            return out; // a multi-byte character cut off at the end
        }
        bytes = stop.rest.substr(1); // a byte the code page does not map
    }
}

Result<std::string> utf8ToNarrow(std::string_view utf8, std::string_view codePage) {
    const std::string name = knownCodePage(codePage);
    const Converter converter = openConverter(name, "UTF-8");
    if (!converter) {
        return Error{EINVAL, "Cannot convert text to " + name + "."};
    }
    std::string out;
    out.reserve(utf8.size());
    const Unconverted stop = convertInto(converter.get(), utf8, out);
    if (stop.rest.empty()) {
        return out;
    }
    const std::string_view character = firstCharacter(stop.rest);
    if (!isValidUtf8(character)) {
        return Error{EILSEQ, "The text is not valid UTF-8."};
    }
    return Error{EILSEQ,
                 "The character \"" + std::string(character) + "\" has no code in " + name + "."};
}

} // namespace lumetra
