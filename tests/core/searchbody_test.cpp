/*
 * Tests BodyPattern, which finds a keyword in a byte range with case folding taken from a code
 * page's upper-case table, and BodyScanner, which reads a file descriptor block by block for
 * keywords joined by And or Or. Pattern cases cover windows-1252 and other code pages, UTF-8
 * keywords, zero bytes, short content, empty keywords and every offset in a run of filler. Scanner
 * cases cover matches split across block boundaries, how many blocks are read before the answer is
 * settled, the stop flag and a descriptor that cannot be read.
 */
#include "core/search/bodypattern.h"
#include "core/search/bodyscanner.h"
#include "core/search/codepageuppercase.h"
#include "tempfolder.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <string>
#include <unistd.h>
#include <vector>

namespace lumetra {
namespace {

// find gives a pointer to the start of the match or nullptr; by default the search ignores case
// and folds with windows-1252.
bool found(std::string_view keyword, std::string_view content, bool caseSensitive = false,
           const char* codePage = "windows-1252") {
    const BodyPattern pattern(keyword, caseSensitive, codePageUpperCase(codePage));
    const auto* begin = reinterpret_cast<const unsigned char*>(content.data());
    return pattern.find(begin, begin + content.size()) != nullptr;
}

struct PatternCase {
    const char* what;
    std::string keyword;
    std::string content;
    bool caseSensitive;
    bool found;
};

TEST(BodyPatternTest, ComparesBytesAsTheKeywordAsks) {
    using namespace std::string_literals;
    // A zero byte is never matched, even case-sensitively and even when the keyword holds one, and
    // an empty keyword finds nothing.
    const std::vector<PatternCase> cases = {
        {"exact", "abc", "xxabcxx", true, true},
        {"exact, other case", "ABC", "xxabcxx", true, false},
        {"ASCII folded", "ABC", "xxaBcxx", false, true},
        {"windows-1252 é É", "caf\xE9", "CAF\xC9", false, true},
        {"windows-1252 É é", "CAF\xC9", "caf\xE9", false, true},
        {"windows-1252, case kept", "caf\xE9", "caf\xC9", true, false},
        {"š starting the run", "\x9Ax", "\x9Ax", false, true},
        {"Š finds š", "\x8AX", "\x9Ax", false, true},
        {"š after other text", "\x9Ax", "ab\x8AX", false, true},
        {"ÿ Ÿ", "\xFF", "\x9F", false, true},
        {"÷ is no letter", "\xF7", "\xD7", false, false},
        {"UTF-8 é É", "caf\xC3\xA9", "CAF\xC3\x89", false, true},
        {"UTF-8 š Š", "\xC5\xA1x", "\xC5\xA0X", false, true},
        {"UTF-8 Cyrillic", "\xD0\xBF\xD1\x80\xD0\xB8", "\xD0\x9F\xD0\xA0\xD0\x98", false, true},
        {"UTF-8 Greek final sigma", "\xCF\x82", "\xCE\xA3", false, true},
        {"UTF-8 Vietnamese", "\xE1\xBA\xA1", "\xE1\xBA\xA0", false, true},
        {"UTF-8 keyword, other letters", "\xD1\x80", "\xD0\x80", false, false},
        {"UTF-8 lead bytes do not fold", "\xC3\x80", "\xE3\x80\x81", false, false},
        {"UTF-8 keyword, windows-1252 file", "caf\xC3\xA9", "caf\xE9", false, false},
        {"UTF-8 forms of another length", "\xC4\xB1", "I", false, false},
        {"UTF-8, case kept", "caf\xC3\xA9", "CAF\xC3\x89", true, false},
        {"not across a zero byte", "ab", "a\0b"s, false, false},
        {"not across a zero byte, exact", "ab", "a\0b"s, true, false},
        {"a keyword holding a zero byte", "a\0b"s, "a\0b"s, true, false},
        {"content shorter than the keyword", "abcd", "abc", false, false},
        {"empty keyword", "", "abc", false, false},
    };
    for (const PatternCase& c : cases)
        EXPECT_EQ(found(c.keyword, c.content, c.caseSensitive), c.found) << c.what;
}

// The same bytes fold differently per code page: the keyword and content given to the windows-1251
// and ISO-8859-5 cases that follow are identical, with opposite results.
TEST(BodyPatternTest, FoldsWithTheCodePageGiven) {
    EXPECT_TRUE(found("\xE0\xE1", "\xC0\xC1", false, "windows-1251")); // аб АБ
    EXPECT_TRUE(found("\xD0", "\xB0", false, "ISO-8859-5"));           // а А there
    EXPECT_FALSE(found("\xD0", "\xB0", false, "windows-1251"));        // Р and °
    EXPECT_TRUE(found("FILE", "f\xFDle", false, "windows-1254"));      // ı upper-cases to I
    EXPECT_TRUE(found("f\xFDle", "FILE", false, "windows-1254"));
}

// Every offset in a long run of filler, so that both the vector loop and the bytes after it
// are crossed, with probe sets of one, two and three bytes.
TEST(BodyPatternTest, FindsTheFirstOccurrenceAtEveryOffset) {
    struct Case {
        std::string keyword;
        std::string occurrence;
        bool caseSensitive;
        const char* codePage;
    };
    const std::vector<Case> cases = {
        {"needle", "needle", true, "windows-1252"},
        {"Needle", "nEEDLE", false, "windows-1252"},
        {"FILE", "f\xFDlE", false, "windows-1254"},
        {"x", "X", false, "windows-1252"},
        {"\xC3\xA9t\xC3\xA9", "\xC3\x89T\xC3\xA9", false, "windows-1252"},
    };
    for (const Case& c : cases) {
        const BodyPattern pattern(c.keyword, c.caseSensitive, codePageUpperCase(c.codePage));
        // For every length up to 79 and every position, the occurrence sits in a run of 'n'; with
        // "needle" the filler matches the first byte everywhere, so each false start must be
        // rejected. For example length 6 and at 0 must hit begin.
        for (std::size_t length = c.occurrence.size(); length < 80; ++length) {
            for (std::size_t at = 0; at + c.occurrence.size() <= length; ++at) {
                std::string content(length, 'n');
                content.replace(at, c.occurrence.size(), c.occurrence);
                const auto* begin = reinterpret_cast<const unsigned char*>(content.data());
                const unsigned char* hit = pattern.find(begin, begin + content.size());
                ASSERT_EQ(hit, begin + at) << c.keyword << " at " << at << " of " << length;
                // One byte short of the whole occurrence: not found.
                const unsigned char* cut =
                    pattern.find(begin, begin + at + c.occurrence.size() - 1);
                ASSERT_EQ(cut, nullptr) << c.keyword << " at " << at << " of " << length;
            }
        }
    }
}

class BodyScannerTest : public testing::Test {
protected:
    // Scans a file holding content for the keywords, blockSize bytes at a time.
    BodyScanner::Outcome scan(std::string_view content, std::vector<std::string> keywords,
                              SearchLogic logic, std::size_t blockSize) {
        // The file is scanned with windows-1252 folding, and the block size chosen by the caller.
        const auto info = SearchInfo::fromFields(false, true, false, logic, keywords, {}).value();
        const BodyKeywords bodyKeywords(info, "windows-1252");
        BodyScanner scanner(bodyKeywords, blockSize);
        const auto path = m_folder.put("file", content);
        const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
        // m_blocks is reset for each scan and counts the callback's calls, one per block read.
        m_blocks = 0;
        const auto outcome = scanner.scan(fd, content.size(), m_stop, [this] { ++m_blocks; });
        ::close(fd);
        return outcome;
    }

    TempFolder m_folder;
    // Atomic because the scanner reads the flag while scanning; it is set before the scan to test
    // stopping.
    std::atomic<bool> m_stop{false};
    int m_blocks = 0;
};

TEST_F(BodyScannerTest, FindsKeywordsAcrossEveryBlockBoundary) {
    const std::string keyword = "boundary";
    // Block sizes 1 to 12 put the split at every point inside the 8-byte keyword. With block 5 and
    // at 3, bytes 3 and 4 lie in block 0, 5 to 9 in block 1 and 10 in block 2.
    for (std::size_t blockSize = 1; blockSize <= 12; ++blockSize) {
        for (std::size_t at = 0; at < 30; ++at) {
            std::string content(40, '.');
            // The content holds the keyword in upper case, so a match also needs the folding.
            content.replace(at, keyword.size(), "BOUNDARY");
            EXPECT_EQ(scan(content, {keyword}, SearchLogic::And, blockSize),
                      BodyScanner::Outcome::Found)
                << "block " << blockSize << " at " << at;
        }
    }
}

TEST_F(BodyScannerTest, AndAndOrReadOnlyAsFarAsTheAnswerNeeds) {
    // "first" in block 0, "last" in block 3 of four blocks of 16 bytes.
    std::string content(64, '-');
    // "first" fills bytes 2 to 6, in block 0; "last" fills bytes 50 to 53, in block 3, which runs
    // from 48 to 63.
    content.replace(2, 5, "first");
    content.replace(50, 4, "last");
    struct Case {
        std::vector<std::string> keywords;
        SearchLogic logic;
        BodyScanner::Outcome outcome;
        int blocks;
    };
    // And reads all four blocks, since "last" is only in the final one; Or stops after block 1
    // once either keyword is found; a NotFound answer reads every block, and a repeated keyword
    // does not change the count.
    const std::vector<Case> cases = {
        {{"first", "last"}, SearchLogic::And, BodyScanner::Outcome::Found, 4},
        {{"first", "last"}, SearchLogic::Or, BodyScanner::Outcome::Found, 1},
        {{"last", "first"}, SearchLogic::Or, BodyScanner::Outcome::Found, 1},
        {{"first", "absent"}, SearchLogic::And, BodyScanner::Outcome::NotFound, 4},
        {{"absent", "last"}, SearchLogic::Or, BodyScanner::Outcome::Found, 4},
        {{"absent", "missing"}, SearchLogic::Or, BodyScanner::Outcome::NotFound, 4},
        {{"first", "first", "last"}, SearchLogic::And, BodyScanner::Outcome::Found, 4},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(scan(content, c.keywords, c.logic, 16), c.outcome) << c.keywords[0];
        EXPECT_EQ(m_blocks, c.blocks) << c.keywords[0];
    }
}

TEST_F(BodyScannerTest, StopsBeforeTheNextBlockAndFailsOnUnreadableFiles) {
    // With the flag set before the scan, no block is read and the result is Stopped.
    m_stop = true;
    EXPECT_EQ(scan("some content", {"content"}, SearchLogic::And, 4),
              BodyScanner::Outcome::Stopped);
    EXPECT_EQ(m_blocks, 0);
    m_stop = false;

    const auto info = SearchInfo::fromFields(false, true, false, SearchLogic::And,
                                             std::vector<std::string>{"x"}, {})
                          .value();
    const BodyKeywords keywords(info, "windows-1252");
    BodyScanner scanner(keywords, 16);
    // Even with a size of 0 given, a descriptor of a folder gives Unreadable, not NotFound.
    const int folder = ::open(m_folder.path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    EXPECT_EQ(scanner.scan(folder, 0, m_stop), BodyScanner::Outcome::Unreadable);
    ::close(folder);
}

} // namespace
} // namespace lumetra
