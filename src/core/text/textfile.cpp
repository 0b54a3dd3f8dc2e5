/*
 * Turns a file into UTF-8 text for the text view, and writes edited text back. Both readers open
 * the file through openText, which records an open failure in the content instead of failing. They
 * then fill one byte buffer with readText, which reads in chunks until it finds a zero byte or
 * zero UTF-16 unit, reaches the end of the file or hits the limit, and setEnd turns its stop
 * reason into the two flags. crLfLines gives the UTF-8 line reader and writeTextFile their CR LF
 * line ends.
 */
#include "core/text/textfile.h"

#include "core/io/atomicfile.h"
#include "core/io/filedescriptor.h"
#include "core/io/fileerror.h"
#include "core/text/unicode.h"

#include <algorithm>
#include <sys/stat.h>

namespace lumetra {

namespace {

constexpr std::size_t ReadChunk = 1 << 20;
constexpr std::size_t NotFound = std::string_view::npos;

// Where the text ends in bytes, searching from an even position on; NotFound when not yet.
using FindTextEnd = std::size_t (*)(std::string_view bytes, std::size_t from);

std::size_t findZeroByte(std::string_view bytes, std::size_t from) {
    return bytes.find('\0', from);
}

// Only pairs at even offsets are tested, so bytes 41 00 00 42 (the units 0041 and 4200) hold no
// zero character; a lone last byte waits until its partner is read.
std::size_t findZeroUnit(std::string_view bytes, std::size_t from) {
    for (std::size_t i = from; i + 1 < bytes.size(); i += 2) {
        if (bytes[i] == '\0' && bytes[i + 1] == '\0') {
            return i;
        }
    }
    return NotFound;
}

// Why reading stopped.
enum class TextEnd { EndOfFile, ZeroFound, Limit };

// Appends to bytes until the text ends, the file ends or bytes holds limit bytes, so a binary
// file forced into the view costs a read of one chunk. Limit only when the file has more.
Result<TextEnd> readText(const FileDescriptor& file, std::uint64_t limit, std::string& bytes,
                         FindTextEnd findEnd) {
    // Where the next search starts. It is rounded down to an even offset before each read, so an
    // odd byte left from the last chunk is searched again once its partner arrives; bytes already
    // in the buffer on entry are searched on the first pass.
    std::size_t searched = 0;
    for (bool atEnd = false;;) {
        const std::size_t end = findEnd(bytes, searched);
        if (end != NotFound) {
            bytes.resize(end);
            return TextEnd::ZeroFound;
        }
        if (atEnd) {
            return TextEnd::EndOfFile;
        }
        if (bytes.size() >= limit) {
            break;
        }
        searched = bytes.size() & ~std::size_t{1};
        const std::size_t start = bytes.size();
        // start is below limit here, so at least one byte is asked for; with a limit of 1.5 MiB
        // the second read asks for 0.5 MiB.
        const auto wanted =
            static_cast<std::size_t>(std::min<std::uint64_t>(ReadChunk, limit - start));
        bytes.resize(start + wanted);
        const Result<std::size_t> count = file.readUpTo(bytes.data() + start, wanted);
        if (!count) {
            return count.error();
        }
        bytes.resize(start + *count);
        atEnd = *count < wanted;
    }
    // Reading one byte past the limit tells a file of exactly limit bytes, which ends as EndOfFile
    // and is not truncated, from a longer one.
    char probe = 0;
    const Result<std::size_t> more = file.readUpTo(&probe, 1);
    if (!more) {
        return more.error();
    }
    return *more == 1 ? TextEnd::Limit : TextEnd::EndOfFile;
}

void setEnd(TextFileContent& content, TextEnd end) {
    content.truncated = end == TextEnd::Limit;
    content.cutAtZeroByte = end == TextEnd::ZeroFound;
}

std::uint64_t fileSizeOf(const FileDescriptor& file) {
    struct stat status {};
    return ::fstat(file.get(), &status) == 0 && S_ISREG(status.st_mode)
               ? static_cast<std::uint64_t>(status.st_size)
               : 0;
}

// Opens the file for one of the readers; an unopenable file is an empty text, not a failure.
std::optional<FileDescriptor> openText(const std::filesystem::path& path,
                                       TextFileContent& content) {
    Result<FileDescriptor> file = FileDescriptor::openForReading(path);
    if (!file) {
        content.openError = fileError("Cannot open file", path, file.error().code);
        return std::nullopt;
    }
    content.fileSize = fileSizeOf(*file);
    return std::move(file).value();
}

Error readError(const std::filesystem::path& path, const Error& error) {
    return fileError("Cannot read file", path, error.code);
}

// For whole UTF-16 little-endian units.
bool endsWithHighSurrogate(std::string_view utf16) {
    if (utf16.size() < 2) {
        return false;
    }
    const auto high = static_cast<unsigned char>(utf16.back());
    return high >= 0xD8 && high <= 0xDB;
}

// CR LF, a lone CR and a lone LF each end a line; every line, the last one too, gets CR LF.
std::string crLfLines(std::string_view text) {
    // The reserve allows one byte per 32 for lone LFs growing to CR LF, plus two for the last line
    // end. "a\nb" gives "a\r\nb\r\n", "a\r\n" stays as it is with no empty line after it, "\r\r\n"
    // gives two empty lines, and an empty text stays empty.
    std::string out;
    out.reserve(text.size() + text.size() / 32 + 2);
    std::size_t start = 0;
    while (start < text.size()) {
        const std::size_t end = text.find_first_of("\r\n", start);
        out.append(text.substr(start, end - start));
        out += "\r\n";
        if (end == NotFound) {
            break;
        }
        const bool crLf = text[end] == '\r' && end + 1 < text.size() && text[end + 1] == '\n';
        start = end + (crLf ? 2 : 1);
    }
    return out;
}

} // namespace

Result<TextFileContent> readTextFile(const std::filesystem::path& path, std::uint64_t limit,
                                     std::string_view codePage) {
    TextFileContent content;
    std::optional<FileDescriptor> file = openText(path, content);
    if (!file) {
        return content;
    }
    std::string bytes(static_cast<std::size_t>(std::min<std::uint64_t>(limit, 2)), '\0');
    const Result<std::size_t> head = file->readUpTo(bytes.data(), bytes.size());
    if (!head) {
        return readError(path, head.error());
    }
    bytes.resize(*head);

    if (bytes == "\xFF\xFE") {
        bytes.clear();
        // The mark is dropped from bytes, so the zero search and the limit, less the mark's two
        // bytes, cover only the units after it; limit is at least 2 here.
        const Result<TextEnd> end = readText(*file, limit - 2, bytes, findZeroUnit);
        if (!end) {
            return readError(path, end.error());
        }
        setEnd(content, *end);
        // An odd last byte, left by an odd file length or an odd limit, is not part of a whole
        // unit.
        bytes.resize(bytes.size() & ~std::size_t{1});
        // Only the limit can split a surrogate pair; at the real end of the file a lone high
        // surrogate stays and is shown as U+FFFD.
        if (content.truncated && endsWithHighSurrogate(bytes)) {
            bytes.resize(bytes.size() - 2);
        }
        content.bytesShown = 2 + bytes.size();
        content.text = utf16LeToUtf8(bytes);
        content.encoding = TextEncoding::Utf16Le;
        return content;
    }

    bytes.reserve(static_cast<std::size_t>(std::min(limit, content.fileSize)));
    const Result<TextEnd> end = readText(*file, limit, bytes, findZeroByte);
    if (!end) {
        return readError(path, end.error());
    }
    setEnd(content, *end);
    // Only a character split by the limit is held back from the check. When the rest is not valid
    // UTF-8, the whole buffer, cut tail included, goes to the code page and counts as shown.
    const std::size_t cut = content.truncated ? cutUtf8Tail(bytes) : 0;
    if (isValidUtf8(std::string_view(bytes).substr(0, bytes.size() - cut))) {
        bytes.resize(bytes.size() - cut);
        content.bytesShown = bytes.size();
        content.text = std::move(bytes);
        content.encoding = TextEncoding::Utf8;
    } else {
        content.bytesShown = bytes.size();
        content.text = codePageToUtf8(bytes, codePage);
        content.encoding = TextEncoding::CodePage;
    }
    return content;
}

Result<TextFileContent> readTextFileAsUtf8Lines(const std::filesystem::path& path,
                                                std::uint64_t limit) {
    TextFileContent content;
    std::optional<FileDescriptor> file = openText(path, content);
    if (!file) {
        return content;
    }
    std::string bytes;
    bytes.reserve(static_cast<std::size_t>(std::min(limit, content.fileSize)));
    const Result<TextEnd> end = readText(*file, limit, bytes, findZeroByte);
    if (!end) {
        return readError(path, end.error());
    }
    setEnd(content, *end);
    if (content.truncated) {
        bytes.resize(bytes.size() - cutUtf8Tail(bytes));
    }
    content.bytesShown = bytes.size();
    // CR and LF never belong to an ill-formed part, so repairing the whole text first gives
    // the same as repairing each line.
    content.text = crLfLines(repairUtf8(bytes));
    return content;
}

Status writeTextFile(const std::filesystem::path& path, std::string_view text,
                     TextEncoding encoding, std::string_view codePage) {
    // Line ends are made CR LF before conversion, so they reach the file in the target encoding,
    // as 0D 00 0A 00 in UTF-16; UTF-8 text is written as it is, with no mark.
    std::string bytes = crLfLines(text);
    if (encoding == TextEncoding::CodePage) {
        Result<std::string> narrow = utf8ToNarrow(bytes, codePage);
        if (!narrow) {
            return Error{narrow.error().code,
                         "Cannot write file \"" + path.string() + "\". " + narrow.error().message};
        }
        bytes = std::move(narrow).value();
    } else if (encoding == TextEncoding::Utf16Le) {
        bytes = "\xFF\xFE" + utf8ToUtf16Le(bytes);
    }
    return writeFileAtomically(path, bytes);
}

} // namespace lumetra
