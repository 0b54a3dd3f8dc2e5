/*
 * Tests readTextFile, readTextFileAsUtf8Lines and writeTextFile on files in a temporary folder.
 * Reading detects UTF-16 little-endian by its FF FE mark, keeps valid UTF-8 as is, and decodes
 * anything else through a code page. It stops at the first zero character or at a byte limit and
 * reports the file size, the bytes shown and why the text ended. A saved file read back gives its
 * text in the same encoding.
 */
#include "core/io/atomicfile.h"
#include "core/text/textfile.h"
#include "core/text/unicode.h"
#include "tempfolder.h"

#include <cerrno>
#include <filesystem>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace lumetra {
namespace {

// U+FFFD in UTF-8, which unmapped or ill-formed input decodes to.
const std::string Fffd(ReplacementCharacter);
const std::string EAcute = "\xC3\xA9";
const std::string Grin = "\xF0\x9F\x98\x80"; // U+1F600, a surrogate pair in UTF-16

// Builds bytes from ints so zeros and high bytes can be listed plainly; a zero in the list does
// not end the string the way it would in a literal.
std::string bytes(std::initializer_list<int> values) {
    std::string out;
    for (const int value : values) {
        out += static_cast<char>(value);
    }
    return out;
}

class TextFileTest : public testing::Test {
protected:
    // Each call writes a new file, f0, f1 and so on, so no case reads another's content.
    fs::path put(const std::string& content) {
        return m_folder.put("f" + std::to_string(m_count++), content);
    }

    TempFolder m_folder;
    int m_count = 0;
};

struct ReadCase {
    std::string name;
    std::string content;
    std::string text;
    TextEncoding encoding;
    bool cutAtZero = false;
};

// Bytes that are not valid UTF-8 and carry no mark are read as windows-1252: E9 gives é, and 81
// has no character there, so it gives U+FFFD. A UTF-8 mark stays in the text and a big-endian mark
// is not recognised. In UTF-16 the zero test looks at whole two-byte characters, so 00 41 is one
// character, not an end.
TEST_F(TextFileTest, ReadsTheTextTheViewShows) {
    const std::vector<ReadCase> cases = {
        {"empty", "", "", TextEncoding::Utf8},
        {"zero byte ends the text", std::string("AB\0CD", 5), "AB", TextEncoding::Utf8, true},
        {"zero byte first", std::string("\0AB", 3), "", TextEncoding::Utf8, true},
        {"UTF-8 as is", "na\xC3\xAFve \xE2\x80\x93 ok\r\nx\ny",
         "na\xC3\xAFve \xE2\x80\x93 ok\r\nx\ny", TextEncoding::Utf8},
        {"UTF-8 mark kept", "\xEF\xBB\xBFhi", "\xEF\xBB\xBFhi", TextEncoding::Utf8},
        {"windows-1252", "caf\xE9", "caf" + EAcute, TextEncoding::CodePage},
        {"unmapped byte", "a\x81z", "a" + Fffd + "z", TextEncoding::CodePage},
        {"single FF", "\xFF", "\xC3\xBF", TextEncoding::CodePage},
        {"big-endian mark not detected", "\xFE\xFF", "\xC3\xBE\xC3\xBF", TextEncoding::CodePage},
        {"UTF-16", bytes({0xFF, 0xFE, 'A', 0, 0xE9, 0, 0x3D, 0xD8, 0x00, 0xDE, '\r', 0, '\n', 0}),
         "A" + EAcute + Grin + "\r\n", TextEncoding::Utf16Le},
        {"UTF-16 mark only", "\xFF\xFE", "", TextEncoding::Utf16Le},
        {"UTF-16 zero character ends the text", bytes({0xFF, 0xFE, 'A', 0, 'B', 0, 0, 0, 'C', 0}),
         "AB", TextEncoding::Utf16Le, true},
        {"UTF-16 zero byte inside a character", bytes({0xFF, 0xFE, 0, 'A', 'B', 0}),
         "\xE4\x84\x80" + std::string("B"), TextEncoding::Utf16Le}, // U+4100
        {"UTF-16 odd last byte", bytes({0xFF, 0xFE, 'A', 0, 'B'}), "A", TextEncoding::Utf16Le},
        {"UTF-16 unpaired surrogate", bytes({0xFF, 0xFE, 0x3D, 0xD8, 'A', 0}), Fffd + "A",
         TextEncoding::Utf16Le},
    };
    for (const ReadCase& c : cases) {
        const Result<TextFileContent> read = readTextFile(put(c.content), TextViewByteLimit);
        ASSERT_TRUE(read.ok()) << c.name << ": " << read.error().message;
        EXPECT_EQ(read->text, c.text) << c.name;
        EXPECT_EQ(read->encoding, c.encoding) << c.name;
        EXPECT_FALSE(read->truncated) << c.name;
        EXPECT_EQ(read->cutAtZeroByte, c.cutAtZero) << c.name;
        EXPECT_FALSE(read->openError) << c.name;
        // fileSize is the whole file's size even when the text stops at a zero byte.
        EXPECT_EQ(read->fileSize, c.content.size()) << c.name;
    }
}

TEST_F(TextFileTest, CodePageComesFromTheCaller) {
    const fs::path path = put("\xE9");
    // The caller's code page decides what E9 becomes; an unknown name gives the windows-1252
    // result instead of failing.
    EXPECT_EQ(readTextFile(path, TextViewByteLimit, "windows-1251")->text, "\xD0\xB9");
    EXPECT_EQ(readTextFile(path, TextViewByteLimit, "no-such-code-page")->text, EAcute);
}

TEST_F(TextFileTest, UnopenableFileIsEmptyText) {
    // Both a missing file and the folder itself still give an ok result with empty text. The
    // failure goes into openError, ENOENT for the file and EISDIR for the folder, and the message
    // names the path.
    for (const fs::path& path : {m_folder.path() / "missing.txt", m_folder.path()}) {
        const Result<TextFileContent> read = readTextFile(path, TextViewByteLimit);
        ASSERT_TRUE(read.ok()) << path;
        EXPECT_EQ(read->text, "");
        ASSERT_TRUE(read->openError.has_value()) << path;
        EXPECT_EQ(read->openError->code, path == m_folder.path() ? EISDIR : ENOENT);
        EXPECT_NE(read->openError->message.find(path.string()), std::string::npos);
    }
    const Result<TextFileContent> lines =
        readTextFileAsUtf8Lines(m_folder.path() / "missing.txt", 100);
    ASSERT_TRUE(lines.ok());
    EXPECT_EQ(lines->text, "");
    EXPECT_TRUE(lines->openError.has_value());
}

struct LimitCase {
    std::string name;
    std::string content;
    std::uint64_t limit;
    std::string text;
    bool truncated;
    std::uint64_t bytesShown;
    TextEncoding encoding = TextEncoding::Utf8;
};

// bytesShown counts the file bytes behind the text, the UTF-16 mark included. A limit that splits
// a character drops the partial one: limit 2 on a é b keeps only a, limit 5 in UTF-16 rounds down
// to 4, and limit 6 would hold only half the surrogate pair, so 4 again. Code page bytes are whole
// characters, so limit 3 keeps 3. A zero limit on a non-empty file counts as truncated.
TEST_F(TextFileTest, ReadsNoMoreThanTheLimit) {
    const std::vector<LimitCase> cases = {
        {"cut", "abcdef", 4, "abcd", true, 4},
        {"exactly the limit", "abcd", 4, "abcd", false, 4},
        {"text ends before the limit", std::string("ab\0cdef", 7), 4, "ab", false, 2},
        {"zero limit", "abc", 0, "", true, 0},
        {"UTF-8 character cut in two", "a" + EAcute + "b", 2, "a", true, 1},
        {"code page text keeps its last byte", bytes({0xE9, 'a', 0xE9, 'b'}), 3,
         EAcute + "a" + EAcute, true, 3, TextEncoding::CodePage},
        {"UTF-16 limit counts the mark", bytes({0xFF, 0xFE, 'A', 0, 'B', 0}), 4, "A", true, 4,
         TextEncoding::Utf16Le},
        {"UTF-16 odd limit", bytes({0xFF, 0xFE, 'A', 0, 'B', 0}), 5, "A", true, 4,
         TextEncoding::Utf16Le},
        {"UTF-16 pair cut in two", bytes({0xFF, 0xFE, 'A', 0, 0x3D, 0xD8, 0x00, 0xDE}), 6, "A",
         true, 4, TextEncoding::Utf16Le},
    };
    for (const LimitCase& c : cases) {
        const Result<TextFileContent> read = readTextFile(put(c.content), c.limit);
        ASSERT_TRUE(read.ok()) << c.name;
        EXPECT_EQ(read->text, c.text) << c.name;
        EXPECT_EQ(read->truncated, c.truncated) << c.name;
        EXPECT_EQ(read->bytesShown, c.bytesShown) << c.name;
        EXPECT_EQ(read->encoding, c.encoding) << c.name;
        EXPECT_EQ(read->fileSize, c.content.size()) << c.name;
    }
}

// Larger than the chunks the reader asks for, so the zero byte search spans reads.
TEST_F(TextFileTest, LargeFileWithLateZeroByte) {
    std::string content(3 * 1024 * 1024 + 5, 'x');
    // The zero sits 3 bytes before the end, so the text is every byte before it, and reaching it
    // is not truncation.
    content[content.size() - 3] = '\0';
    const Result<TextFileContent> read = readTextFile(put(content), TextViewByteLimit);
    ASSERT_TRUE(read.ok());
    EXPECT_EQ(read->text.size(), content.size() - 3);
    EXPECT_FALSE(read->truncated);

    // A limit of 2 MiB plus one byte ends before the zero, so this read is truncated at exactly
    // the limit.
    const Result<TextFileContent> cut = readTextFile(put(content), 2 * 1024 * 1024 + 1);
    EXPECT_EQ(cut->text.size(), 2u * 1024 * 1024 + 1);
    EXPECT_TRUE(cut->truncated);
}

struct LinesCase {
    std::string name;
    std::string content;
    std::uint64_t limit;
    std::string text;
    bool truncated = false;
};

TEST_F(TextFileTest, Utf8LinesVariant) {
    // This variant always reports UTF-8 and turns each ill-formed byte into U+FFFD, with no
    // code-page or UTF-16 fallback. Each CR LF, lone CR and lone LF becomes CR LF, and the last
    // line gets one too. LF followed by CR counts as two line ends, and empty input stays empty.
    const std::vector<LinesCase> cases = {
        {"empty", "", 100, ""},
        {"mixed line ends", "one\r\ntwo\rthree\nfour", 100, "one\r\ntwo\r\nthree\r\nfour\r\n"},
        {"empty lines kept", "\r\n\n\r", 100, "\r\n\r\n\r\n"},
        {"LF CR is two line ends", "a\n\rb", 100, "a\r\n\r\nb\r\n"},
        {"ill-formed bytes", std::string("b\xFF") + "d\r\ncaf\xE9\n" + EAcute, 100,
         "b" + Fffd + "d\r\ncaf" + Fffd + "\r\n" + EAcute + "\r\n"},
        {"zero byte ends the text", std::string("a\nb\0c\n", 6), 100, "a\r\nb\r\n"},
        {"no UTF-16 detection", bytes({0xFF, 0xFE, 'A', 0}), 100, Fffd + Fffd + "A\r\n"},
        {"cut at the limit", "ab\r\ncd", 5, "ab\r\nc\r\n", true},
        {"character cut in two", "a" + EAcute, 2, "a\r\n", true},
    };
    for (const LinesCase& c : cases) {
        const Result<TextFileContent> read = readTextFileAsUtf8Lines(put(c.content), c.limit);
        ASSERT_TRUE(read.ok()) << c.name;
        EXPECT_EQ(read->text, c.text) << c.name;
        EXPECT_EQ(read->truncated, c.truncated) << c.name;
        EXPECT_EQ(read->encoding, TextEncoding::Utf8) << c.name;
    }

    const Result<TextFileContent> zero = readTextFileAsUtf8Lines(put({"a\nb\0c", 5}), 100);
    EXPECT_TRUE(zero->cutAtZeroByte);
    // bytesShown counts source bytes (a, LF, b), not the longer converted text; the next check
    // shows a split character is not counted.
    EXPECT_EQ(zero->bytesShown, 3u);
    EXPECT_EQ(readTextFileAsUtf8Lines(put("a" + EAcute), 2)->bytesShown, 1u);
}

struct SaveCase {
    std::string name;
    TextEncoding encoding;
    std::string codePage;
    std::string text;
    std::string file;
    std::string shownAgain;
};

// Saving writes CR LF lines back in the encoding the file was shown from, and reading the
// saved file shows the text again in that encoding.
TEST_F(TextFileTest, SaveKeepsTheEncoding) {
    // Line ends become CR LF and a final one is added before encoding. UTF-16 is saved with its FF
    // FE mark and UTF-8 without one. The code page passed with UTF-8 or UTF-16 leaves the bytes
    // unchanged.
    const std::vector<SaveCase> cases = {
        {"UTF-8", TextEncoding::Utf8, "windows-1252", "a\nb" + Grin, "a\r\nb" + Grin + "\r\n",
         "a\r\nb" + Grin + "\r\n"},
        {"windows-1252", TextEncoding::CodePage, "windows-1252", "caf" + EAcute + "\r\n",
         "caf\xE9\r\n", "caf" + EAcute + "\r\n"},
        {"windows-1251", TextEncoding::CodePage, "windows-1251", "\xD0\xB9\rx", "\xE9\r\nx\r\n",
         "\xD0\xB9\r\nx\r\n"},
        {"UTF-16", TextEncoding::Utf16Le, "windows-1252", "A" + Grin,
         bytes({0xFF, 0xFE, 'A', 0, 0x3D, 0xD8, 0x00, 0xDE, '\r', 0, '\n', 0}),
         "A" + Grin + "\r\n"},
    };
    for (const SaveCase& c : cases) {
        // The file exists first, so the save must replace content rather than create a file.
        const fs::path path = put("old");
        const Status saved = writeTextFile(path, c.text, c.encoding, c.codePage);
        ASSERT_TRUE(saved.ok()) << c.name << ": " << saved.error().message;
        EXPECT_EQ(*readWholeFile(path), c.file) << c.name;

        const Result<TextFileContent> again = readTextFile(path, TextViewByteLimit, c.codePage);
        EXPECT_EQ(again->text, c.shownAgain) << c.name;
        EXPECT_EQ(again->encoding, c.encoding) << c.name;
    }
}

TEST_F(TextFileTest, SaveFailsRatherThanLoseCharacters) {
    const fs::path path = put("caf\xE9");
    // The last character has no windows-1252 byte, so the save fails, the message names the path,
    // and the old content stays.
    const Status saved = writeTextFile(path, "caf" + EAcute + " \xE4\xB8\xAD",
                                       TextEncoding::CodePage, "windows-1252");
    ASSERT_FALSE(saved.ok());
    EXPECT_NE(saved.error().message.find(path.string()), std::string::npos);
    EXPECT_EQ(*readWholeFile(path), "caf\xE9");
}

} // namespace
} // namespace lumetra
