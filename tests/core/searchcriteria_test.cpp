/*
 * Unit tests for the parts that decide what a search looks for, checked without touching the disk.
 * They cover SearchInfo built from the typed fields (trimming, lower-casing types, the five-field
 * limit, and whether keywords have somewhere to look), the start folder, and NameTest's type and
 * name-keyword matching. They also cover the per-letter case mappings and the byte upper-case
 * tables chosen by code page name. Most tests run a table of cases through one free function or
 * method and stream the input on failure so the failing case can be found. infoOf is the shared
 * helper that turns keyword and type lists into a SearchInfo.
 */
#include "core/search/codepageuppercase.h"
#include "core/search/lettercase.h"
#include "core/search/nametest.h"
#include "core/search/searchinfo.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace lumetra {
namespace {

// Builds a name-only SearchInfo, since the first two flags of fromFields are inName and inBody.
// value() assumes the fields are accepted, so callers keep to at most five keywords and five
// types.
SearchInfo infoOf(std::vector<std::string> keywords, std::vector<std::string> types = {},
                  bool caseSensitive = false, SearchLogic logic = SearchLogic::And) {
    return SearchInfo::fromFields(true, false, caseSensitive, logic, keywords, types).value();
}

TEST(SearchInfoTest, TrimsKeywordsAndLowerCasesTypes) {
    // The blank second keyword keeps its slot, so the indexes below line up with the input. The
    // third keyword shows a control byte below space being trimmed from the front, and the last
    // shows spaces going from around non-ASCII bytes while the bytes stay.
    const SearchInfo info =
        infoOf({" \tFoo Bar\r\n", "", "\x01x\x7f", " \xC3\xA9 "}, {" TXT ", "Htm\t", "\xC3\x89X"});
    EXPECT_EQ(info.keywords[0], "Foo Bar");
    EXPECT_EQ(info.keywords[2], "x\x7f"); // DEL is no control character of the trimming
    EXPECT_EQ(info.keywords[3], "\xC3\xA9");
    EXPECT_EQ(info.types[0], "txt");
    EXPECT_EQ(info.types[1], "htm");
    EXPECT_EQ(info.types[2], "\xC3\x89x"); // only A-Z lower-cased
    // One field that is non-blank after trimming is enough to clear noKeyword and anyType.
    EXPECT_FALSE(info.noKeyword);
    EXPECT_FALSE(info.anyType);

    // Fields that trim to nothing leave a search with no keyword that accepts every type.
    const SearchInfo blank = infoOf({" ", "\t\n"}, {"  "});
    EXPECT_TRUE(blank.noKeyword);
    EXPECT_TRUE(blank.anyType);
}

TEST(SearchInfoTest, RefusesMoreThanFiveFields) {
    const std::vector<std::string> six(6, "x");
    const std::vector<std::string> five(5, "x");
    // Six keywords, or six types, are each refused on their own, while five of each together pass.
    // The limit therefore applies to each list separately, not to their sum.
    EXPECT_FALSE(SearchInfo::fromFields(true, false, false, SearchLogic::And, six, {}));
    EXPECT_FALSE(SearchInfo::fromFields(true, false, false, SearchLogic::And, {}, six));
    EXPECT_TRUE(SearchInfo::fromFields(true, false, false, SearchLogic::And, five, five));
}

TEST(SearchInfoTest, KeywordsNeedNamesOrBodiesToLookIn) {
    struct Case {
        std::vector<std::string> keywords;
        bool inName;
        bool inBody;
        bool searchable;
    };
    // Only keywords with text need inName or inBody. With no keyword, or only blank ones, a search
    // that looks nowhere is still accepted, because it just lists files by type.
    const std::vector<Case> cases = {
        {{"foo"}, false, false, false}, {{"foo"}, true, false, true}, {{"foo"}, false, true, true},
        {{}, false, false, true},       {{" "}, false, false, true},
    };
    for (const Case& c : cases) {
        const SearchInfo info =
            SearchInfo::fromFields(c.inName, c.inBody, false, SearchLogic::And, c.keywords, {})
                .value();
        const Status status = checkSearchable(info);
        EXPECT_EQ(status.ok(), c.searchable) << c.inName << c.inBody << c.keywords.size();
        if (!status) {
            // A refusal carries exactly this shared message, which the engine test also checks
            // when start is refused.
            EXPECT_EQ(status.error().message, NowhereToSearchMessage);
        }
    }
}

TEST(SearchInfoTest, StartFolderEndsInSeparatorAndEmptyMeansRoot) {
    // Empty input becomes the root. Any other text gains one trailing slash unless it already ends
    // in one, and relative text stays relative.
    const std::vector<std::pair<std::string, std::string>> cases = {{"", "/"},
                                                                    {"/", "/"},
                                                                    {"/home/me", "/home/me/"},
                                                                    {"/home/me/", "/home/me/"},
                                                                    {"rel", "rel/"}};
    for (const auto& [typed, folder] : cases)
        EXPECT_EQ(searchStartFolder(typed), folder) << typed;
}

TEST(NameTestTest, FileTypeIsTheLowerCasedExtensionWithoutItsDot) {
    // The type is whatever follows the last dot, so 'archive.tar.GZ' gives 'gz'. A name ending in
    // a dot keeps '.' as its type, and a leading dot still counts as the separator. Only ASCII
    // letters are lower-cased, so the non-ASCII bytes after the dot survive unchanged.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"readme.TXT", "txt"}, {"archive.tar.GZ", "gz"}, {"noextension", ""},
        {"trailing.", "."},    {".bashrc", "bashrc"},    {"caf\xC3\x89.\xC3\x89T", "\xC3\x89t"},
    };
    for (const auto& [name, type] : cases)
        EXPECT_EQ(fileTypeOf(name), type) << name;
}

TEST(NameTestTest, TypesMatchTheExtensionExactly) {
    struct Case {
        std::vector<std::string> types;
        std::string name;
        bool passes;
    };
    // An empty type list passes every name. Otherwise the name's type must equal one listed type
    // after lower-casing, so a prefix, a type typed with its dot, or a name without a dot all
    // fail.
    const std::vector<Case> cases = {
        {{}, "anything", true},
        {{"txt"}, "readme.TXT", true},
        {{"TXT"}, "readme.TXT", true},
        {{"htm", "txt"}, "readme.txt", true},
        {{".txt"}, "readme.txt", false}, // typed with its dot
        {{"txt"}, "readme", false},      // no extension never passes
        {{"txt"}, "readme.txt.bak", false},
        {{"txt"}, "txt", false},
        {{"tx"}, "readme.txt", false},
        {{"."}, "trailing.", true}, // the dot alone stays the extension
    };
    for (const Case& c : cases)
        EXPECT_EQ(NameTest(infoOf({}, c.types)).passesTypes(c.name), c.passes) << c.name;
}

TEST(NameTestTest, KeywordsInTheNameWithAndOrAndAsciiFolding) {
    struct Case {
        std::vector<std::string> keywords;
        SearchLogic logic;
        bool caseSensitive;
        std::string name;
        bool matches;
    };
    // And needs every non-empty keyword as a substring of the name, and Or needs one. Folding
    // touches only ASCII letters, so of the three cases with non-ASCII bytes only the one whose
    // bytes are identical matches.
    const std::vector<Case> cases = {
        {{"foo", "bar"}, SearchLogic::And, false, "foobar.txt", true},
        {{"foo", "bar"}, SearchLogic::And, false, "foo.txt", false},
        {{"foo", "bar"}, SearchLogic::Or, false, "foo.txt", true},
        {{"foo", "bar"}, SearchLogic::Or, false, "other.txt", false},
        {{"", "bar", ""}, SearchLogic::And, false, "bar", true}, // empty keywords do not count
        {{"README"}, SearchLogic::And, false, "readme.txt", true},
        {{"README"}, SearchLogic::And, true, "readme.txt", false},
        {{"Read"}, SearchLogic::And, true, "Readme.txt", true},
        {{"caf\xC3\xA9"}, SearchLogic::And, false, "CAF\xC3\x89.txt", false}, // A-Z only
        {{"caf\xE9"}, SearchLogic::And, false, "CAF\xC9.txt", false},
        {{"caf\xE9"}, SearchLogic::And, false, "CAF\xE9.txt", true},
        {{"txt"}, SearchLogic::And, false, "a.TXT", true},
        {{"longer than the name"}, SearchLogic::And, false, "short", false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(NameTest(infoOf(c.keywords, {}, c.caseSensitive, c.logic)).matches(c.name),
                  c.matches)
            << c.name;
    }
    // A name test with no keyword at all never matches a name.
    EXPECT_FALSE(NameTest(infoOf({})).matches("anything"));
}

TEST(LetterCaseTest, PairsOfTheAlphabetsAndWhatStaysAsItIs) {
    // Each pair is checked both ways, and each letter must also map to itself in its own case. The
    // table takes both ends of ranges as well as pairs that lie apart.
    const std::vector<std::pair<char32_t, char32_t>> pairs = {
        {U'A', U'a'},     {U'Z', U'z'},     {0xC0, 0xE0},   {0xDE, 0xFE},   {0x178, 0xFF},
        {0x100, 0x101},   {0x12E, 0x12F},   {0x139, 0x13A}, {0x147, 0x148}, {0x160, 0x161},
        {0x17D, 0x17E},   {0x218, 0x219},   {0x386, 0x3AC}, {0x38F, 0x3CE}, {0x391, 0x3B1},
        {0x3A3, 0x3C3},   {0x3AB, 0x3CB},   {0x401, 0x451}, {0x410, 0x430}, {0x42F, 0x44F},
        {0x490, 0x491},   {0x4C0, 0x4CF},   {0x4C1, 0x4C2}, {0x531, 0x561}, {0x1E00, 0x1E01},
        {0x1EA0, 0x1EA1}, {0xFF21, 0xFF41},
    };
    for (const auto& [upper, lower] : pairs) {
        EXPECT_EQ(upperCaseLetter(lower), upper) << std::hex << unsigned(lower);
        EXPECT_EQ(lowerCaseLetter(upper), lower) << std::hex << unsigned(upper);
        EXPECT_EQ(upperCaseLetter(upper), upper) << std::hex << unsigned(upper);
        EXPECT_EQ(lowerCaseLetter(lower), lower) << std::hex << unsigned(lower);
    }
    // One way only: final sigma, dotless i, long s and capital I with dot.
    EXPECT_EQ(upperCaseLetter(0x3C2), 0x3A3u);
    EXPECT_EQ(upperCaseLetter(0x131), U'I');
    EXPECT_EQ(upperCaseLetter(0x17F), U'S');
    EXPECT_EQ(lowerCaseLetter(0x130), U'i');
    // Values that both mappings must leave as they are: digits, space and others without a case
    // partner.
    for (const char32_t same :
         {U'1', U' ', char32_t(0xD7), char32_t(0xF7), char32_t(0xDF), char32_t(0xB5),
          char32_t(0x138), char32_t(0x3A2), char32_t(0x4E2D)}) {
        EXPECT_EQ(upperCaseLetter(same), same) << std::hex << unsigned(same);
        EXPECT_EQ(lowerCaseLetter(same), same) << std::hex << unsigned(same);
    }
}

// windows-1252's upper-casing, written out: a-z, à-þ without ÷, and š œ ž ÿ, whose capitals
// lie elsewhere in the code page.
ByteMap windows1252Upper() {
    // Starts from the identity so every byte not set below maps to itself. Then each lower-case
    // range is shifted down by 32, for example 'a' (97) to 'A' (65).
    ByteMap upper;
    for (int i = 0; i < 256; ++i)
        upper[i] = static_cast<unsigned char>(i);
    for (int c = 'a'; c <= 'z'; ++c)
        upper[c] = static_cast<unsigned char>(c - 32);
    // 0xF7 sits inside the shifted range but is skipped, so it stays itself.
    for (int c = 0xE0; c <= 0xFE; ++c) {
        if (c != 0xF7)
            upper[c] = static_cast<unsigned char>(c - 32);
    }
    upper[0x9A] = 0x8A;
    upper[0x9C] = 0x8C;
    upper[0x9E] = 0x8E;
    upper[0xFF] = 0x9F;
    return upper;
}

TEST(CodePageUpperCaseTest, Windows1252AndUnknownNames) {
    const ByteMap expected = windows1252Upper();
    // An empty name, an unknown name and a name carrying a suffix all give the same table as
    // windows-1252.
    for (const char* name : {"windows-1252", "", "no-such-code-page", "windows-1252//IGNORE"}) {
        const ByteMap upper = codePageUpperCase(name);
        for (int byte = 0; byte < 256; ++byte)
            EXPECT_EQ(upper[byte], expected[byte]) << name << " byte " << byte;
    }
}

TEST(CodePageUpperCaseTest, OtherCodePages) {
    struct Case {
        const char* codePage;
        unsigned char lower;
        unsigned char upper;
    };
    const std::vector<Case> cases = {
        {"windows-1251", 0xE0, 0xC0}, // а А
        {"windows-1251", 0xFF, 0xDF}, // я Я
        {"windows-1251", 0xB8, 0xA8}, // ё Ё
        {"windows-1251", 0x9A, 0x8A}, // љ Љ
        {"windows-1253", 0xE1, 0xC1}, // α Α
        {"windows-1253", 0xF2, 0xD3}, // final ς Σ
        {"windows-1253", 0xDC, 0xA2}, // ά Ά
        {"ISO-8859-2", 0xB9, 0xA9},   // š Š
        {"windows-1250", 0x9A, 0x8A}, // š Š
        {"CP437", 0x87, 0x80},        // ç Ç
        {"CP437", 0x82, 0x90},        // é É
        {"KOI8-R", 0xC1, 0xE1},       // а А
    };
    for (const Case& c : cases) {
        const ByteMap upper = codePageUpperCase(c.codePage);
        EXPECT_EQ(upper[c.lower], c.upper) << c.codePage << " " << int(c.lower);
        // The capital must map to itself too, which would fail if the table merely subtracted 32
        // from every byte.
        EXPECT_EQ(upper[c.upper], c.upper) << c.codePage << " " << int(c.upper);
    }
    // A multi-byte code page folds ASCII only; its lead bytes stay as they are.
    const ByteMap gbk = codePageUpperCase("GBK");
    EXPECT_EQ(gbk['q'], 'Q');
    // Every byte from 0x80 up is left alone, while ASCII letters are still upper-cased.
    for (int byte = 0x80; byte < 256; ++byte)
        EXPECT_EQ(gbk[byte], byte) << byte;
}

TEST(CodePageUpperCaseTest, OnlyZeroMapsToZero) {
    // Zero stays zero and no other byte becomes zero, so upper-cased text keeps its zero bytes
    // where they were and gains no new ones.
    for (const char* name : {"windows-1252", "windows-1251", "CP437", "ISO-8859-7", "GBK"}) {
        const ByteMap upper = codePageUpperCase(name);
        EXPECT_EQ(upper[0], 0);
        for (int byte = 1; byte < 256; ++byte)
            EXPECT_NE(upper[byte], 0) << name << " " << byte;
    }
}

} // namespace
} // namespace lumetra
