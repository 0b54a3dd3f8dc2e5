#include "core/config/commandline.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace lumetra {
namespace {

struct CommandLineCase {
    std::string commandLine;
    std::string exeName;
    std::string path;
};

TEST(PathFromCommandLine, Cases) {
    const std::vector<CommandLineCase> cases = {
        {R"("/opt/Lumetra/LUMETRA" "/home/u/My Files/A.TXT")", "lumetra", "/home/u/My Files/A.TXT"},
        {"/usr/bin/lumetra /tmp/a b.txt  ", "lumetra", "/tmp/a b.txt  "},
        {R"(lumetra "/home/lumetra/x")", "lumetra", "/home/lumetra/x"},
        {R"(C:\Prog\LUMETRA.EXE "C:\a b\x.txt")", "lumetra.exe", R"(C:\a b\x.txt)"},
        {R"("/opt/lumetra" /a"b"c)", "lumetra", "/abc"},
        {"/usr/bin/lumetra", "lumetra", ""},
        {"/usr/bin/lumetra ", "lumetra", ""},
        {"/usr/bin/other /tmp/a.txt", "lumetra", ""},
        {"/usr/bin/lumetra2 /tmp/a.txt", "lumetra", ""},
        {"", "lumetra", ""},
    };
    for (const CommandLineCase& c : cases) {
        EXPECT_EQ(pathFromCommandLine(c.commandLine, c.exeName), c.path) << c.commandLine;
    }
}

} // namespace
} // namespace lumetra
