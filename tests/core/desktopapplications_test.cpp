/*
 * Checks the desktop-application layer from four sides. Desktop entries are parsed with locale
 * fallback and refusal rules, Exec lines with field codes become argument vectors, applications
 * are ranked for MIME types from data and config folders, and a program is started detached. The
 * MimeApplicationsTest fixture builds system, home and config folders inside one temporary folder.
 * applicationsFor then meets shadowed, removed, default and added entries at once. The launch test
 * only sees its result through the file the started shell writes, so it depends on awaitFile
 * polling for it.
 */
#include "core/desktop/desktopentry.h"
#include "core/desktop/execline.h"
#include "core/desktop/launch.h"
#include "core/desktop/mimeapplications.h"
#include "tempfolder.h"

#include <cerrno>
#include <chrono>
#include <filesystem>
#include <gtest/gtest.h>
#include <string>
#include <thread>
#include <vector>

namespace fs = std::filesystem;

namespace lumetra {
namespace {

// Prepends a comment line, the [Desktop Entry] group and Type=Application, so each test supplies
// only the keys it is about.
std::string entry(const std::string& keys) {
    return "# made by a test\n[Desktop Entry]\nType=Application\n" + keys;
}

TEST(DesktopEntryTest, ReadsTheApplicationAndRefusesWhatIsNoneToOffer) {
    // With locale de_AT.UTF-8, Name[de_AT] wins over Name[de] and Name. The \s escape in Exec
    // becomes a space, and the escaped semicolon keeps text/x-c;src as one type instead of
    // splitting it. The action group's Exec=other must not replace the main Exec.
    const auto editor =
        parseDesktopEntry(entry("Name=Editor\nName[de]=Bearbeiter\nName[de_AT]=Editierer\n"
                                "Exec=edit\\s--new %F\nIcon=edit\nTerminal=false\n"
                                "MimeType=text/plain;text/x-c\\;src;\n"
                                "[Desktop Action new]\nName=New Window\nExec=other\n"),
                          "editor.desktop", "de_AT.UTF-8");
    ASSERT_TRUE(editor);
    EXPECT_EQ(editor->id, "editor.desktop");
    EXPECT_EQ(editor->name, "Editierer");
    EXPECT_EQ(editor->exec, "edit --new %F");
    EXPECT_EQ(editor->icon, "edit");
    EXPECT_EQ(editor->mimeTypes, (std::vector<std::string>{"text/plain", "text/x-c;src"}));
    // There is no Name[de_CH], so de_CH.UTF-8 falls back to the language-only key Name[de].
    EXPECT_EQ(parseDesktopEntry(entry("Name=Editor\nName[de]=Bearbeiter\nExec=e\n"), "e.desktop",
                                "de_CH.UTF-8")
                  ->name,
              "Bearbeiter");
    // The C locale uses the plain Name even when a localized key comes first.
    EXPECT_EQ(
        parseDesktopEntry(entry("Name[fr]=Éditeur\nName=Editor\nExec=e\n"), "e.desktop", "C.UTF-8")
            ->name,
        "Editor");

    // Refused cases: a Link type, Hidden, NoDisplay, no Exec, keys under a group other than
    // [Desktop Entry], and empty text. On failure the refused text is streamed into the message.
    for (const char* refused :
         {"[Desktop Entry]\nType=Link\nName=A\nExec=a\n",
          "[Desktop Entry]\nType=Application\nName=A\nExec=a\nHidden=true\n",
          "[Desktop Entry]\nType=Application\nName=A\nExec=a\nNoDisplay=true\n",
          "[Desktop Entry]\nType=Application\nName=A\n",
          "[Other]\nType=Application\nName=A\nExec=a\n", ""}) {
        EXPECT_FALSE(parseDesktopEntry(refused, "a.desktop")) << refused;
    }
}

TEST(ExecLineTest, FieldCodesBecomeArgumentsAndFileNamesStayOneArgumentEach) {
    // The space, semicolon, shell syntax, quotes and high byte would be split or changed by any
    // shell-style handling of the file name.
    const fs::path odd = "/tmp/a b;rm -rf ~/\"$(x)\"\xE9.txt";
    const fs::path plain = "/tmp/plain.txt";
    struct Case {
        const char* exec;
        bool terminal;
        std::vector<CommandLine> lines;
    };
    const Case cases[] = {
        {"edit %F", false, {{"edit", odd, plain}}},
        {"view %U",
         false,
         {{"view", "file:///tmp/a%20b%3Brm%20-rf%20~/%22%24%28x%29%22%E9.txt",
           "file:///tmp/plain.txt"}}},
        {"vi %f", false, {{"vi", odd}, {"vi", plain}}},
        {"player", false, {{"player", odd}, {"player", plain}}},
        {"app --file=%f %i %c %% %d",
         false,
         {{"app", "--file=" + odd.native(), "--icon", "app-icon", "App", "%"},
          {"app", "--file=/tmp/plain.txt", "--icon", "app-icon", "App", "%"}}},
        {R"("/opt/my app/run" "--say=\"hi\" \\ \$HOME" %f)",
         false,
         {{"/opt/my app/run", R"(--say="hi" \ $HOME)", odd},
          {"/opt/my app/run", R"(--say="hi" \ $HOME)", plain}}},
        {"top %f",
         true,
         {{"x-terminal-emulator", "-e", "top", odd}, {"x-terminal-emulator", "-e", "top", plain}}},
    };
    for (const Case& test : cases) {
        DesktopApplication application;
        application.name = "App";
        application.icon = "app-icon";
        application.exec = test.exec;
        application.terminal = test.terminal;
        // The ASSERT stops at the first empty result, so the comparison after it never
        // dereferences nothing.
        const auto lines = commandLinesFor(application, {odd, plain});
        ASSERT_TRUE(lines) << test.exec;
        EXPECT_EQ(*lines, test.lines) << test.exec;
    }
    // An unclosed quote makes the whole Exec line unusable, so no command line comes back even for
    // valid files.
    DesktopApplication unclosed;
    unclosed.exec = "\"run %f";
    EXPECT_FALSE(commandLinesFor(unclosed, {plain}));
}

// Fixture whose system entries all run "run %f". The user's copy of hidden.desktop shadows the
// system one, and mimeapps.list sets a default, an added association and a removed association.
class MimeApplicationsTest : public testing::Test {
protected:
    void SetUp() override {
        // The kde subfolder lets a nested entry get the id kde-writer.desktop.
        fs::create_directories(system() / "applications" / "kde");
        fs::create_directories(home() / "applications");
        fs::create_directories(config());
        addEntry(system(), "zed.desktop", "Zed", "text/plain;");
        addEntry(system(), "alpha.desktop", "Alpha", "text/plain;");
        addEntry(system(), "kde/writer.desktop", "Writer", "text/x-csrc;");
        addEntry(system(), "hidden.desktop", "System copy", "text/plain;");
        addEntry(system(), "mine.desktop", "Mine", "image/png;");
        addEntry(system(), "removed.desktop", "Removed", "text/plain;");
        // The user's entry of the same id hides the system's: here it is hidden outright.
        m_folder.put("home/applications/hidden.desktop",
                     entry("Name=Hidden\nExec=h %f\nHidden=true\n"));
        // missing.desktop has no file, so zed.desktop is the usable default for text/x-csrc.
        // mine.desktop declares only image/png but is added to text/x-csrc. removed.desktop is
        // taken off text/plain.
        m_folder.put("config/mimeapps.list", "[Default Applications]\n"
                                             "text/x-csrc=missing.desktop;zed.desktop;\n"
                                             "[Added Associations]\n"
                                             "text/x-csrc=mine.desktop;\n"
                                             "[Removed Associations]\n"
                                             "text/plain=removed.desktop;\n");
    }
    fs::path system() const { return m_folder.path() / "system"; }
    fs::path home() const { return m_folder.path() / "home"; }
    fs::path config() const { return m_folder.path() / "config"; }
    void addEntry(const fs::path& data, const std::string& file, const std::string& name,
                  const std::string& types) const {
        // put takes a path relative to the temporary folder, so the full path is made relative
        // again.
        const fs::path path = data / "applications" / file;
        m_folder.put(path.lexically_relative(m_folder.path()).native(),
                     entry("Name=" + name + "\nExec=run %f\nMimeType=" + types + "\n"));
    }

    TempFolder m_folder;
};

TEST_F(MimeApplicationsTest, DefaultThenAddedThenDeclaringByNameForEachTypeInTurn) {
    // home is listed before system so its hidden.desktop shadows the system entry of that id.
    const ApplicationFolders folders{{home(), system()}, {config()}};
    std::vector<std::string> names;
    std::vector<std::string> ids;
    // Trace: text/x-csrc gives default Zed, added Mine and declaring Writer. text/plain then gives
    // only Alpha, because Zed is already listed, hidden.desktop is hidden and removed.desktop is
    // removed.
    for (const DesktopApplication& application :
         applicationsFor({"text/x-csrc", "text/plain"}, folders)) {
        names.push_back(application.name);
        ids.push_back(application.id);
    }
    EXPECT_EQ(names, (std::vector<std::string>{"Zed", "Mine", "Writer", "Alpha"}));
    EXPECT_EQ(ids[2], "kde-writer.desktop");
    // A type nobody declares, defaults or adds yields no applications.
    EXPECT_TRUE(applicationsFor({"application/x-nothing"}, folders).empty());
}

// Waits for a file the started program writes, for as long as a loaded machine may need.
std::string awaitFile(const fs::path& file) {
    // Polls every 10 ms until the file appears or 20 seconds pass.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!fs::exists(file) && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return readFile(file);
}

TEST(LaunchTest, StartsTheProgramInTheFolderWithItsArgumentsAsBytes) {
    TempFolder folder;
    const std::string name = "na\xE9me; $(touch x)";
    ASSERT_TRUE(launchDetached(
        {"sh", "-c", "printf %s \"$1\" > written.tmp && mv written.tmp written", "sh", name},
        folder.path()));
    EXPECT_EQ(awaitFile(folder.path() / "written"), name);
    EXPECT_FALSE(fs::exists(folder.path() / "x"));

    // A program that cannot be found fails at start. The error carries ENOENT and a message that
    // quotes the program and then the system's error text.
    const Status missing = launchDetached({"lumetra-no-such-program"}, folder.path());
    ASSERT_FALSE(missing);
    EXPECT_EQ(missing.error().code, ENOENT);
    EXPECT_EQ(missing.error().message,
              "Cannot start \"lumetra-no-such-program\". No such file or directory");
}

} // namespace
} // namespace lumetra
