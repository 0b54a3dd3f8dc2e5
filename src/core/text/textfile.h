#pragma once

#include "core/result.h"
#include "core/text/codepage.h"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace lumetra {

// The text view reads at most this much of a file: any file can be forced into it, and a
// text control holding more is no longer usable anyway.
inline constexpr std::uint64_t TextViewByteLimit = 64ull * 1024 * 1024;

// How a file's bytes became the text, so that saving can write them the same way.
enum class TextEncoding { Utf8, CodePage, Utf16Le };

struct TextFileContent {
    std::string text; // UTF-8
    TextEncoding encoding = TextEncoding::Utf8;
    // As the file system reports it; 0 for devices and pipes.
    std::uint64_t fileSize = 0;
    // File bytes the text was made from, the FF FE mark included.
    std::uint64_t bytesShown = 0;
    // The byte limit ended the text before the file did.
    bool truncated = false;
    // A zero byte (a zero character in UTF-16) ended the text; saving over the file would lose
    // what follows.
    bool cutAtZeroByte = false;
    // Set when the file could not be opened: the text is then empty, as for an empty file.
    std::optional<Error> openError;
};

// The text the text view shows. A file starting with FF FE is UTF-16 little-endian up to its
// first zero character; any other file is narrow text up to its first zero byte, shown as
// UTF-8 when it is valid UTF-8 and else decoded from codePage. At most limit bytes are read;
// a character the limit cut in two is left out. Fails only when reading an opened file fails.
Result<TextFileContent> readTextFile(const std::filesystem::path& path, std::uint64_t limit,
                                     std::string_view codePage = DefaultCodePage);

// The text for "Encode With UTF-8": the file as UTF-8 lines (ended by CR LF, a lone CR or a
// lone LF), ill-formed sequences as U+FFFD, each line followed by CR LF. A zero byte ends the
// text here too, as in the plain view and in every line file the program reads. No byte-order
// mark is looked for: a UTF-8 one stays as U+FEFF, so saving writes it back.
Result<TextFileContent> readTextFileAsUtf8Lines(const std::filesystem::path& path,
                                                std::uint64_t limit);

// Saves edited text (UTF-8, any line ends) as lines ended by CR LF in the encoding it was read
// with; UTF-16 gets its FF FE mark back. Fails, writing nothing, when the code page cannot
// hold a character. Replaces the file in one step.
Status writeTextFile(const std::filesystem::path& path, std::string_view text,
                     TextEncoding encoding, std::string_view codePage = DefaultCodePage);

} // namespace lumetra
