#include "core/fileops/copybatch.h"
#include "core/fileops/transferfiles.h"
#include "fileopsfixture.h"

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace lumetra {
namespace {

TEST(CopyBatchTest, CopiesGetTheirNamesOnlyWhenFlushedAndNeverReplaceANameTakenMeanwhile) {
    forEachWriteRoute([](InjectedCalls& calls) {
        TempFolder folder;
        fs::create_directory(folder.path() / "to");
        const fs::path first = folder.put("first.txt", "first");
        const fs::path second = folder.put("second.txt", "second");
        CopyBatch batch(calls);
        ASSERT_TRUE(batch.add(first, folder.path() / "to" / "first.txt"));
        ASSERT_TRUE(batch.add(second, folder.path() / "to" / "second.txt"));
        EXPECT_FALSE(batch.full());
        // Nothing under a real name before the flush; another program takes one of them.
        const std::vector<std::string> unnamed = namesIn(folder.path() / "to");
        EXPECT_TRUE(std::none_of(unnamed.begin(), unnamed.end(),
                                 [](const std::string& name) { return name[0] != '.'; }));
        folder.put("to/second.txt", "theirs");

        const std::vector<Status> results = batch.flush();
        ASSERT_EQ(results.size(), 2u);
        EXPECT_TRUE(results[0]);
        ASSERT_FALSE(results[1]);
        EXPECT_EQ(results[1].error().code, EEXIST);
        EXPECT_EQ(namesIn(folder.path() / "to"),
                  (std::vector<std::string>{"first.txt", "second.txt"}));
        EXPECT_EQ(readFile(folder.path() / "to" / "first.txt"), "first");
        EXPECT_EQ(readFile(folder.path() / "to" / "second.txt"), "theirs");
        EXPECT_TRUE(batch.flush().empty());
    });
}

TEST(CopyBatchTest, TransferCopiesManyFilesAndReportsEachInOrder) {
    TempFolder folder;
    fs::create_directory(folder.path() / "from");
    fs::create_directory(folder.path() / "to");
    std::vector<fs::path> sources;
    for (int i = 0; i < 600; ++i) {
        sources.push_back(folder.put("from/" + std::to_string(i), std::to_string(i)));
    }
    folder.put("to/7", "theirs");
    sources.insert(sources.begin() + 3, folder.path() / "from" / "missing");

    TransferProgress progress;
    const std::vector<TransferResult> results =
        transferFiles(sources, folder.path() / "to", false, progress);
    ASSERT_EQ(results.size(), sources.size());
    for (std::size_t i = 0; i < sources.size(); ++i) {
        const std::string name = sources[i].filename();
        const bool fails = name == "missing" || name == "7";
        EXPECT_EQ(results[i], fails ? TransferResult::Failed : TransferResult::Done) << name;
        if (!fails) {
            EXPECT_EQ(readFile(folder.path() / "to" / name), name);
        }
    }
    EXPECT_EQ(readFile(folder.path() / "to" / "7"), "theirs");
    EXPECT_EQ(namesIn(folder.path() / "to").size(), 600u);
    EXPECT_EQ(progress.filesStarted, 601);
}

} // namespace
} // namespace lumetra
