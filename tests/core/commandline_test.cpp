#include "core/config/commandline.h"
#include "tempfolder.h"

#include <cstdlib>
#include <filesystem>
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

namespace lumetra {
namespace {

TEST(AbsoluteCommandLinePath, Cases) {
    struct Case {
        std::string path;
        std::string workingFolder;
        std::string absolute;
    };
    const std::vector<Case> cases = {
        {"a.txt", "/home/u", "/home/u/a.txt"},
        {"My Files/A.TXT", "/home/u", "/home/u/My Files/A.TXT"},
        {"./a.txt", "/home/u", "/home/u/a.txt"},
        {"../v/a.txt", "/home/u", "/home/v/a.txt"},
        {"../../../a.txt", "/home/u", "/a.txt"},
        {"caf\xE9.txt", "/tmp/\xFF", "/tmp/\xFF/caf\xE9.txt"}, // bytes stay bytes
        {"a.txt", "/", "/a.txt"},
        {"/etc/../x", "/home/u", "/etc/../x"}, // absolute: as given
        {"", "/home/u", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(absoluteCommandLinePath(c.path, c.workingFolder), c.absolute) << c.path;
}

// $PWD keeps the symbolic link the user came through, but only while it names the folder the
// program really is in.
TEST(WorkingFolder, ShellNameOnlyWhenItIsTheCurrentFolder) {
    const char* saved = std::getenv("PWD");
    const std::string savedPwd = saved ? saved : "";
    TempFolder folder;
    const std::filesystem::path link = folder.path() / "here";
    std::filesystem::create_directory_symlink(std::filesystem::current_path(), link);

    ::setenv("PWD", link.c_str(), 1);
    EXPECT_EQ(workingFolder(), link.native());
    ::setenv("PWD", folder.path().c_str(), 1);
    EXPECT_EQ(workingFolder(), std::filesystem::current_path().native());
    ::unsetenv("PWD");
    EXPECT_EQ(workingFolder(), std::filesystem::current_path().native());

    if (saved)
        ::setenv("PWD", savedPwd.c_str(), 1);
}

} // namespace
} // namespace lumetra
