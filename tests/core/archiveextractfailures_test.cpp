#include "archiveextractfixture.h"
#include "filesizelimit.h"

#include <fstream>
#include <gtest/gtest.h>
#include <iostream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace lumetra {
namespace {

using ArchiveExtractFailuresTest = ArchiveExtractFixture;

struct Kind {
    std::string archive;
    std::string command;
    std::vector<std::string> tools;
};

bool haveAll(const std::vector<std::string>& tools) {
    for (const std::string& tool : tools) {
        if (!haveCommand(tool)) {
            std::cout << "[ SKIPPED  ] " << tool << " missing\n";
            return false;
        }
    }
    return true;
}

// Through libarchive and through unar.
const std::vector<Kind> Kinds = {
    {"pack.tar", "tar cf pack.tar a.txt docs/readme.txt", {"tar"}},
    {"pack.zip", "zip -q pack.zip a.txt docs/readme.txt", {"zip"}},
    {"pack.arj", "arj a -y pack.arj a.txt docs/readme.txt", {"arj", "unar", "lsar"}},
};

// A file of the user's stands where the archive has a folder: that entry fails with a reason
// naming the folder, the file stays as it was, the rest is extracted.
TEST_F(ArchiveExtractFailuresTest, FileWhereAFolderBelongs) {
    for (const Kind& kind : Kinds) {
        SCOPED_TRACE(kind.archive);
        if (!haveAll(kind.tools)) {
            continue;
        }
        ASSERT_TRUE(runIn(path(), kind.command));
        fs::remove_all(target());
        fs::create_directories(target());
        std::ofstream(target() / "docs") << "my notes";
        ExtractRecorder recorder;
        const ExtractResult result = extract(kind.archive, {}, recorder.events());
        EXPECT_FALSE(result.error);
        EXPECT_EQ(result.failed, 1);
        EXPECT_EQ(result.extracted, 1);
        const std::string& error = recorder.errors["docs/readme.txt"];
        EXPECT_NE(error.find((target() / "docs").string()), std::string::npos) << error;
        EXPECT_NE(error.find("Not a directory"), std::string::npos) << error;
        EXPECT_EQ(readFile(target() / "docs"), "my notes");
        EXPECT_EQ(readFile(target() / "a.txt"), "hello\n");
    }
}

// A file that cannot be written whole (as a full disk would do; root writes into read-only
// folders) fails with its name and is counted; no piece of it stays; the others are extracted.
TEST_F(ArchiveExtractFailuresTest, WriteBeyondTheFileSizeLimit) {
    m_folder.put("big.bin", std::string(200000, 'b'));
    const std::vector<Kind> kinds = {
        {"big.tar", "tar cf big.tar a.txt big.bin locked.txt", {"tar"}},
        {"big.zip", "zip -q big.zip a.txt big.bin locked.txt", {"zip"}},
        {"big.arj", "arj a -y big.arj a.txt big.bin locked.txt", {"arj", "unar", "lsar"}},
    };
    for (const Kind& kind : kinds) {
        SCOPED_TRACE(kind.archive);
        if (!haveAll(kind.tools)) {
            continue;
        }
        ASSERT_TRUE(runIn(path(), kind.command));
        fs::remove_all(target());
        ExtractRecorder recorder;
        ExtractResult result;
        {
            const ScopedFileSizeLimit limit(64 * 1024);
            result = extract(kind.archive, {}, recorder.events());
        }
        EXPECT_FALSE(result.error) << result.error->message;
        EXPECT_EQ(result.failed, 1);
        EXPECT_EQ(result.extracted, 2);
        ASSERT_EQ(recorder.errors.size(), 1u)
            << recorder.errors.rbegin()->first << ": " << recorder.errors.rbegin()->second;
        EXPECT_EQ(recorder.errors.begin()->first, "big.bin");
        if (kind.tools[0] != "arj") {
            EXPECT_EQ(recorder.errors["big.bin"], "Cannot write the file: File too large.");
        }
        EXPECT_FALSE(fs::exists(target() / "big.bin"));
        EXPECT_EQ(readFile(target() / "a.txt"), "hello\n");
        EXPECT_EQ(readFile(target() / "locked.txt"), "plain\n");
    }
}

} // namespace
} // namespace lumetra
