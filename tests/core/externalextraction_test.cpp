#include "archiveextractfixture.h"
#include "core/archive/externalextraction.h"
#include "core/archive/extractiontarget.h"

#include <gtest/gtest.h>
#include <iostream>
#include <map>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace lumetra {
namespace {

// Archives with a link "d" to a folder of the user's, then "d/x" whose content matches the
// user's own x there (as for a well-known file): whatever the tool makes of them, nothing
// outside the target may be written, moved or linked to.
class ExternalExtractionTest : public ArchiveExtractFixture {
protected:
    void SetUp() override {
        ArchiveExtractFixture::SetUp();
        fs::create_directories(outside());
        m_folder.put("outside/x", "evil\n");
        fs::create_directories(path() / "src/d");
        m_folder.put("src/d/x", "evil\n");
        m_folder.put("src/ok.txt", "fine\n");
    }
    fs::path outside() const { return path() / "outside"; }

    // Every file below the user's folder with its content.
    std::map<std::string, std::string> outsideFiles() const {
        std::map<std::string, std::string> files;
        for (const auto& item : fs::recursive_directory_iterator(outside())) {
            files[fs::relative(item.path(), outside()).string()] =
                item.is_symlink() ? "link" : readFile(item.path());
        }
        return files;
    }

    // extractExternally as extractArchive would call it, into out/.
    ExtractResult extractWithTool(const std::string& archive, ArchiveType type,
                                  ExtractRecorder& recorder) {
        ExtractOptions options;
        options.targetFolder = target();
        ExtractResult result;
        const ExtractEvents events = recorder.events();
        const auto folder = ExtractionTarget::open(target());
        EXPECT_TRUE(folder);
        ExtractionSession session(options, events, result, *folder);
        extractExternally(session, path() / archive, type);
        return result;
    }

    // A zip whose entry "d" is a link to the user's folder (as Python's zipfile writes one).
    void makeLinkZip(const std::string& name) {
        python("import stat, zipfile\n"
               "with zipfile.ZipFile('" +
               name +
               "', 'w') as z:\n"
               "    link = zipfile.ZipInfo('d')\n"
               "    link.create_system = 3\n"
               "    link.external_attr = (stat.S_IFLNK | 0o777) << 16\n"
               "    z.writestr(link, '" +
               outside().string() +
               "')\n"
               "    z.writestr('d/x', 'evil\\n')\n"
               "    z.writestr('ok.txt', 'fine\\n')\n");
    }
};

// A tool that leaves a link where its output has a folder (older 7z versions did) cannot make
// us look through it: the entry behind the link is not found, the user's file stays put.
TEST_F(ExternalExtractionTest, LinksAToolLeavesAreNeverFollowed) {
    struct Tool {
        std::string name;
        std::string archive;
        std::string command; // in src/
        ArchiveType type;
        std::string outputFolder; // how the tool's output folder is found in its arguments
    };
    const std::vector<Tool> tools = {
        {"7z", "pack.7z", "7z a ../pack.7z d/x ok.txt", ArchiveType::SevenZip,
         "case \"$a\" in -o*) out=\"${a#-o}\";; esac"},
        {"unar", "pack.zip", "zip -q ../pack.zip d/x ok.txt", ArchiveType::Zip,
         "[ \"$previous\" = -o ] && out=\"$a\""},
    };
    const fs::path bin = path() / "bin";
    fs::create_directory(bin);
    const ScopedVariable scoped("PATH", bin.string() + ":" + std::getenv("PATH"));
    for (const Tool& tool : tools) {
        SCOPED_TRACE(tool.name);
        std::string real = commandOutput("command -v " + tool.name);
        real.erase(real.find_last_not_of('\n') + 1);
        if (real.empty() || !haveCommand("zip") || !haveCommand("lsar")) {
            std::cout << "[ SKIPPED  ] " << tool.name << ": tools missing\n";
            continue;
        }
        ASSERT_TRUE(runIn(path() / "src", tool.command));
        // Runs the real tool, then puts a link to the user's folder in place of d.
        m_folder.put("bin/" + tool.name,
                     "#!/bin/sh\nprevious=\nfor a in \"$@\"; do " + tool.outputFolder +
                         "; previous=\"$a\"; done\n'" + real +
                         "' \"$@\"\nstatus=$?\nif [ -n \"$out\" ] && [ -d \"$out/d\" ]; then rm "
                         "-rf \"$out/d\"; ln -s '" +
                         outside().string() + "' \"$out/d\"; fi\nexit $status\n");
        fs::permissions(bin / tool.name, fs::perms::owner_all);
        fs::remove_all(target());
        const auto before = outsideFiles();
        ExtractRecorder recorder;
        const ExtractResult result = extractWithTool(tool.archive, tool.type, recorder);
        EXPECT_EQ(outsideFiles(), before);
        EXPECT_EQ(result.failed, 1);
        EXPECT_EQ(recorder.errors["d/x"], tool.name + " could not extract the entry.");
        EXPECT_FALSE(fs::exists(target() / "d/x"));
        EXPECT_EQ(readFile(target() / "ok.txt"), "fine\n");
        fs::remove(bin / tool.name);
    }
}

// The real tools with archives that hold the link: unar is never given it, 7z (the encrypted
// entries of a 7-Zip archive) makes what it makes inside the staging folder only.
TEST_F(ExternalExtractionTest, ArchivesHoldingALinkToTheUsersFolder) {
    if (!haveCommand("7z") || !haveCommand("unar") || !haveCommand("python3")) {
        GTEST_SKIP() << "7z, unar and python3 are needed";
    }
    const auto before = outsideFiles();

    makeLinkZip("link.zip");
    ExtractRecorder unar;
    const ExtractResult byUnar = extractWithTool("link.zip", ArchiveType::Zip, unar);
    EXPECT_EQ(byUnar.refused, std::vector<std::string>{"d"});
    EXPECT_EQ(unar.errors["d"], "Refused: links are not extracted from this archive.");
    EXPECT_FALSE(fs::is_symlink(target() / "d"));
    EXPECT_EQ(readFile(target() / "d/x"), "evil\n"); // in a folder of its own
    EXPECT_EQ(readFile(target() / "ok.txt"), "fine\n");
    EXPECT_EQ(outsideFiles(), before);

    // 7z stores the link itself with -snl; the file below it comes from a second folder.
    fs::create_directories(path() / "links");
    fs::create_directory_symlink(outside(), path() / "links/d");
    ASSERT_TRUE(runIn(path() / "links", "7z a -snl -psecret ../link.7z d"));
    ASSERT_TRUE(runIn(path() / "src", "7z a -psecret ../link.7z d/x ok.txt"));
    fs::remove_all(target());
    ExtractEvents events;
    events.password = [](const std::string&) -> std::optional<std::string> { return "secret"; };
    const ExtractResult by7z = extract("link.7z", {}, events);
    EXPECT_FALSE(by7z.error);
    EXPECT_EQ(readFile(target() / "ok.txt"), "fine\n");
    EXPECT_EQ(outsideFiles(), before);
    // Whatever 7z made of the link, nothing was written or read through it.
    EXPECT_FALSE(fs::is_symlink(target() / "d") && fs::exists(target() / "d/x"));
    EXPECT_EQ(by7z.extracted + by7z.failed + static_cast<int>(by7z.refused.size()), 3);
}

} // namespace
} // namespace lumetra
