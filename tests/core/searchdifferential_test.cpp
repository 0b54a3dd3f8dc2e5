// The search engine against a plain reading of the search rules, on many small generated trees:
// whole files read at once, split at zero bytes, upper-cased with windows-1252 written out (or
// UTF-8 letters folded for a UTF-8 keyword), and std::string::find.
#include "core/text/asciicase.h"
#include "core/text/unicode.h"
#include "searchfixture.h"

#include <gtest/gtest.h>
#include <map>
#include <random>
#include <string>
#include <vector>

namespace lumetra {
namespace {

using namespace std::string_literals;

// Upper-cases one byte with the windows-1252 mapping written out by hand. ASCII letters and the
// upper range shift down by 32, skipping 0xF7, and four bytes map to capitals that lie elsewhere.
// It is the same mapping as windows1252Upper in the criteria test.
unsigned char upper1252(unsigned char c) {
    if ((c >= 'a' && c <= 'z') || (c >= 0xE0 && c <= 0xFE && c != 0xF7))
        return static_cast<unsigned char>(c - 32);
    switch (c) {
    case 0x9A:
        return 0x8A;
    case 0x9C:
        return 0x8C;
    case 0x9E:
        return 0x8E;
    case 0xFF:
        return 0x9F;
    default:
        return c;
    }
}

// Maps byte by byte, so the length and every position stay as they were.
std::string upper1252(std::string_view text) {
    std::string upper;
    for (const char c : text)
        upper += static_cast<char>(upper1252(static_cast<unsigned char>(c)));
    return upper;
}

// The UTF-8 letters the generator uses, each with its other case.
const std::map<std::string, std::string>& utf8OtherCase() {
    // Each pair is listed in both directions so a lookup from either case finds the other. A map
    // keyed by the byte string fits letters of any length.
    static const std::map<std::string, std::string> pairs = {
        {"\xC3\xA9", "\xC3\x89"}, {"\xC3\x89", "\xC3\xA9"}, {"\xC5\xA1", "\xC5\xA0"},
        {"\xC5\xA0", "\xC5\xA1"}, {"\xC3\xBF", "\xC5\xB8"}, {"\xC5\xB8", "\xC3\xBF"},
    };
    return pairs;
}

std::vector<std::string> zeroFreeRuns(std::string_view content) {
    // Starts with one run, so content without a zero byte gives exactly one run and empty content
    // one empty run. Adjacent zero bytes give empty runs between them. Keywords are searched per
    // run, so no match spans a zero byte.
    std::vector<std::string> runs(1);
    for (const char c : content) {
        if (c == '\0')
            runs.emplace_back();
        else
            runs.back() += c;
    }
    return runs;
}

// A UTF-8 keyword's letters, each as its bytes.
std::vector<std::string> utf8Letters(std::string_view keyword) {
    std::vector<std::string> letters;
    for (std::size_t i = 0; i < keyword.size();) {
        const auto lead = static_cast<unsigned char>(keyword[i]);
        // Takes the letter length from the lead byte: below 0x80 one byte, below 0xE0 two, below
        // 0xF0 three, otherwise four. bodyHas only comes here for a keyword that passed
        // isValidUtf8, so every length fits inside the keyword.
        const std::size_t length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
        letters.emplace_back(keyword.substr(i, length));
        i += length;
    }
    return letters;
}

bool runHasUtf8Folded(const std::string& run, const std::vector<std::string>& letters) {
    // Tries each start position in the run and walks the letters in order. At each step it accepts
    // any form of the letter: an ASCII letter in either case, a listed UTF-8 letter or its
    // partner, and anything else only as it is.
    for (std::size_t start = 0; start < run.size(); ++start) {
        std::size_t at = start;
        bool matches = true;
        for (const std::string& letter : letters) {
            std::vector<std::string> forms = {letter};
            if (letter.size() == 1 && std::isalpha(static_cast<unsigned char>(letter[0]))) {
                forms = {lowerAscii(letter),
                         std::string(1, static_cast<char>(std::toupper(letter[0])))};
            } else if (const auto other = utf8OtherCase().find(letter);
                       other != utf8OtherCase().end()) {
                forms.push_back(other->second);
            }
            const auto fits =
                std::find_if(forms.begin(), forms.end(), [&](const std::string& form) {
                    return run.compare(at, form.size(), form) == 0;
                });
            if (fits == forms.end()) {
                matches = false;
                break;
            }
            // The two forms of a letter may differ in length, so the position advances by the
            // length of the form that fit.
            at += fits->size();
        }
        if (matches)
            return true;
    }
    return false;
}

bool bodyHas(const std::string& content, const std::string& keyword, bool caseSensitive) {
    // UTF-8 folding is used only when case is ignored and the keyword is valid UTF-8 with at least
    // one byte of 0x80 or above. An all-ASCII keyword takes the windows-1252 path, whose ASCII
    // part folds the same way.
    const bool utf8 = !caseSensitive && isValidUtf8(keyword) &&
                      std::any_of(keyword.begin(), keyword.end(),
                                  [](char c) { return static_cast<unsigned char>(c) >= 0x80; });
    for (const std::string& run : zeroFreeRuns(content)) {
        // For example, ignoring case, keyword 'ab' on run 'xAB' becomes 'AB' in 'XAB' and is
        // found. With case on, only the exact bytes count.
        if (caseSensitive ? run.find(keyword) != std::string::npos
            : utf8        ? runHasUtf8Folded(run, utf8Letters(keyword))
                          : upper1252(run).find(upper1252(keyword)) != std::string::npos)
            return true;
    }
    return false;
}

bool nameHas(const std::string& name, const std::string& keyword, bool caseSensitive) {
    // Names fold only ASCII letters, whatever the code page, as the name tests above expect.
    return caseSensitive ? name.find(keyword) != std::string::npos
                         : lowerAscii(name).find(lowerAscii(keyword)) != std::string::npos;
}

// Every non-empty keyword (And) or any (Or).
template <class Has> bool combined(const SearchInfo& info, Has has) {
    // Blank keywords are skipped. With only blank keywords, And therefore yields true and Or
    // yields false, because nothing sets either flag.
    bool any = false;
    bool all = true;
    for (const std::string& keyword : info.keywords) {
        if (keyword.empty())
            continue;
        const bool found = has(keyword);
        any = any || found;
        all = all && found;
    }
    return info.logic == SearchLogic::And ? all : any;
}

bool referenceFinds(const SearchInfo& info, const std::string& name, const std::string& content) {
    if (!info.anyType) {
        // Mirrors fileTypeOf. Text from the last dot is lower-cased and the dot is dropped unless
        // it is all there is, so 'a.TXT' gives 'txt' and 'trailing.' gives '.'.
        const std::size_t dot = name.rfind('.');
        std::string type = dot == std::string::npos ? "" : lowerAscii(name.substr(dot));
        if (type.size() > 1)
            type.erase(0, 1);
        // A name with no dot has an empty type, which never passes a type list.
        if (type.empty() ||
            std::find(info.types.begin(), info.types.end(), type) == info.types.end())
            return false;
    }
    // Once the type passes, a search without keywords accepts the file with no look at name or
    // body.
    if (info.noKeyword)
        return true;
    // A match in the name alone is enough, and only when it fails does the body decide.
    if (info.inName &&
        combined(info, [&](const std::string& k) { return nameHas(name, k, info.caseSensitive); }))
        return true;
    return info.inBody && combined(info, [&](const std::string& k) {
               return bodyHas(content, k, info.caseSensitive);
           });
}

// A seeded random source, so any failing round can be rerun from the seed printed with the
// failure.
class Generator {
public:
    explicit Generator(unsigned seed) : m_random(seed) {}

    std::size_t below(std::size_t n) {
        // n must be at least 1, since the distribution spans 0 to n - 1.
        return std::uniform_int_distribution<std::size_t>(0, n - 1)(m_random);
    }
    bool chance(int percent) { return below(100) < static_cast<std::size_t>(percent); }

    std::string content() {
        // Pieces include zero bytes, lone bytes of 0x80 and above that are not valid UTF-8 on
        // their own, and multi-byte sequences, so splitting, folding and validity checks all get
        // exercised.
        static const std::vector<std::string> pieces = {
            "a",    "b",        "A",        "B",        "x",        "ab",       "AB",
            "\0"s,  "\0\0"s,    "\xE9",     "\xC9",     "\x9A",     "\x8A",     "\xFF",
            "\x9F", "\xC3\xA9", "\xC3\x89", "\xC5\xA1", "\xC5\xA0", "\xC3\xBF", "\xC5\xB8",
            "\xC3", "\xE3",     " ",        "\xF7",     "\xD7"};
        std::string text;
        // Zero to 39 pieces, so some files are empty.
        const std::size_t count = below(40);
        for (std::size_t i = 0; i < count; ++i)
            text += pieces[below(pieces.size())];
        return text;
    }

    std::string keyword(const std::vector<std::string>& contents) {
        // In 60% of calls the keyword is a slice of one to four bytes from some file's content, so
        // matches are common. substr clips at the end, so slices near the end of a file are
        // shorter.
        if (chance(60) && !contents.empty()) {
            const std::string& source = contents[below(contents.size())];
            if (!source.empty()) {
                const std::size_t start = below(source.size());
                return source.substr(start, 1 + below(4));
            }
        }
        static const std::vector<std::string> pieces = {
            "a",        "b",        "A",        "B",    "x",        "\xE9",     "\xC9",
            "\x9A",     "\x8A",     "\xFF",     "\x9F", "\xC3\xA9", "\xC3\x89", "\xC5\xA1",
            "\xC5\xA0", "\xC3\xBF", "\xC5\xB8", "foo",  "txt"};
        std::string word;
        // Otherwise it joins one to three pieces, giving keywords that usually find nothing.
        const std::size_t count = 1 + below(3);
        for (std::size_t i = 0; i < count; ++i)
            word += pieces[below(pieces.size())];
        return word;
    }

    std::string name(std::size_t index) {
        static const std::vector<std::string> pieces = {"foo", "Bar", "a", "x", "\xE9", "\xC3\xA9"};
        static const std::vector<std::string> types = {".txt", ".TXT", ".bin", "", ".", ".t"};
        // Each name starts with 'f' and its index, so no two generated paths collide whether they
        // land at the top or in 'sub'. The type suffix includes no dot, a bare dot and short
        // types.
        std::string text = "f" + std::to_string(index);
        const std::size_t count = below(3);
        for (std::size_t i = 0; i < count; ++i)
            text += pieces[below(pieces.size())];
        return text + types[below(types.size())];
    }

private:
    std::mt19937 m_random;
};

TEST(SearchDifferentialTest, EngineAgreesWithAPlainReadingOfTheRules) {
    constexpr unsigned Rounds = 150;
    for (unsigned seed = 0; seed < Rounds; ++seed) {
        Generator generate(seed);
        TempFolder folder;
        std::map<std::string, std::string> files; // relative path → content
        std::vector<std::string> contents;
        // Thirty files per round, about 30% of them in 'sub'. Their contents are kept so that
        // keywords can be cut from them.
        for (std::size_t i = 0; i < 30; ++i) {
            const std::string relative = (generate.chance(30) ? "sub/" : "") + generate.name(i);
            files[relative] = generate.content();
            contents.push_back(files[relative]);
            putFile(folder, relative, files[relative]);
        }
        Criteria criteria;
        criteria.inName = generate.chance(50);
        criteria.inBody = generate.chance(80);
        criteria.caseSensitive = generate.chance(40);
        criteria.logic = generate.chance(50) ? SearchLogic::And : SearchLogic::Or;
        // Mostly one to three keywords (more rarely all hold), sometimes none or up to five.
        const std::size_t keywordCount =
            generate.chance(10) ? generate.below(6) : 1 + generate.below(3);
        for (std::size_t i = 0; i < keywordCount; ++i)
            criteria.keywords.push_back(generate.keyword(contents));
        if (generate.chance(25))
            criteria.types = {generate.chance(50) ? "txt" : "bin", generate.chance(50) ? "t" : ""};
        const SearchInfo info = criteria.info();
        // The engine refuses keywords with nowhere to look, so those rounds are skipped rather
        // than compared.
        if (!checkSearchable(info))
            continue;

        std::vector<std::string> expected;
        for (const auto& [relative, content] : files) {
            // For a top-level file such as 'f3.txt', rfind gives npos and npos + 1 wraps to 0, so
            // the whole path is the name.
            const std::string name = relative.substr(relative.rfind('/') + 1);
            if (referenceFinds(info, name, content))
                expected.push_back(relative);
        }
        SearchOptions options;
        // Block sizes of 1 to 24 bytes make keywords straddle block borders. One to three threads
        // vary the order in which files are handled.
        options.blockSize = 1 + generate.below(24);
        options.threads = 1 + static_cast<unsigned>(generate.below(3));
        const SearchOutcome outcome = searchBelow(folder.path(), criteria, options);
        EXPECT_EQ(outcome.paths, sorted(expected))
            << "seed " << seed << ", block size " << options.blockSize << ", keywords "
            << testing::PrintToString(info.keywords) << (info.caseSensitive ? ", case" : "")
            << (info.logic == SearchLogic::Or ? ", or" : ", and") << (info.inName ? ", name" : "")
            << (info.inBody ? ", body" : "");
    }
}

} // namespace
} // namespace lumetra
