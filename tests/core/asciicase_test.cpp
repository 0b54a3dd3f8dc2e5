#include "core/text/asciicase.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace lumetra {
namespace {

TEST(AsciiCase, FoldsOnlyAToZ) {
    EXPECT_EQ(lowerAscii("IniParas.TXT"), "iniparas.txt");
    EXPECT_EQ(lowerAscii("@[`{"), "@[`{"); // the neighbours of the letters stay
    EXPECT_EQ(lowerAscii(".\xC3\x89X"), ".\xC3\x89x");
    EXPECT_EQ(lowerAscii(".\xC9"), ".\xC9");
}

struct CompareCase {
    std::string a;
    std::string b;
    bool equal;
};

TEST(AsciiCase, EqualsIgnoreCase) {
    const std::vector<CompareCase> cases = {
        {"IniParas", "iniparas", true},
        {"", "", true},
        {"Font", "Fonts", false},
        {"Fonts", "Font", false},
        {"\xC9t\xC9", "\xC9T\xC9", true},
        {"\xC9", "\xE9", false}, // Latin-1 letters are not folded
        {"[", "{", false},       // 0x5B and 0x7B differ by the case bit but are no letters
    };
    for (const CompareCase& c : cases)
        EXPECT_EQ(equalsIgnoreCase(c.a, c.b), c.equal) << c.a << " / " << c.b;
}

} // namespace
} // namespace lumetra
