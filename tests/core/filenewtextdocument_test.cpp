/*
 * Checks createNewTextDocument. It creates an empty regular file named NewTextDocument<N>.txt,
 * where N is the smallest number from 1 whose exact name no entry in the folder holds. A file, a
 * folder or a dangling link on that name all block it. Names that only look alike, such as another
 * case or a leading zero, do not block it. Files already there keep their contents, and a missing
 * folder fails with ENOENT and a "Cannot create file" message.
 */
#include "core/fileops/newtextdocument.h"
#include "fileopsfixture.h"

#include <cerrno>
#include <filesystem>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace lumetra {
namespace {

// The name the next document gets, for what the folder holds already.
TEST(FileNewTextDocumentTest, TakesTheSmallestFreeNumber) {
    // existing lists the entries to make first: a "link:" prefix makes a symbolic link and
    // "folder:" makes a directory; created is the name the call must return.
    struct Case {
        const char* name;
        std::vector<std::string> existing;
        const char* created;
    };
    const Case cases[] = {
        {"empty folder", {}, "NewTextDocument1.txt"},
        {"first taken", {"NewTextDocument1.txt"}, "NewTextDocument2.txt"},
        {"a gap",
         {"NewTextDocument1.txt", "NewTextDocument2.txt", "NewTextDocument4.txt"},
         "NewTextDocument3.txt"},
        {"other names do not count",
         {"NewTextDocument.txt", "NewTextDocument01.txt", "newtextdocument1.txt"},
         "NewTextDocument1.txt"},
        {"a dangling link takes its name", {"link:NewTextDocument1.txt"}, "NewTextDocument2.txt"},
        {"so does a folder", {"folder:NewTextDocument1.txt"}, "NewTextDocument2.txt"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempFolder folder;
        for (const std::string& entry : c.existing) {
            if (entry.starts_with("link:")) {
                // substr(5) drops the "link:" prefix. The target "nowhere" is never created, so
                // the link dangles and only its own name can block the candidate.
                fs::create_symlink("nowhere", folder.path() / entry.substr(5));
            } else if (entry.starts_with("folder:")) {
                fs::create_directory(folder.path() / entry.substr(7));
            } else {
                folder.put(entry, "theirs");
            }
        }
        const Result<fs::path> created = createNewTextDocument(folder.path());
        ASSERT_TRUE(created) << created.error().message;
        EXPECT_EQ(*created, folder.path() / c.created);
        // symlink_status does not follow links, so this fails if the new name were a link instead
        // of a regular file.
        EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(*created)));
        EXPECT_EQ(fs::file_size(*created), 0u);
        // Exactly one entry more: in the "a gap" case three entries must become four, so nothing
        // was replaced and no temporary name was left behind.
        EXPECT_EQ(namesIn(folder.path()).size(), c.existing.size() + 1);
        for (const std::string& entry : c.existing) {
            // Links and folders have no "theirs" content to compare, so only plain files are read
            // back.
            if (!entry.starts_with("link:") && !entry.starts_with("folder:")) {
                EXPECT_EQ(readFile(folder.path() / entry), "theirs") << entry;
            }
        }
    }
}

TEST(FileNewTextDocumentTest, SuccessiveDocumentsCountUpAndAMissingFolderFails) {
    TempFolder folder;
    for (const char* expected : {"NewTextDocument1.txt", "NewTextDocument2.txt"}) {
        const Result<fs::path> created = createNewTextDocument(folder.path());
        ASSERT_TRUE(created) << created.error().message;
        EXPECT_EQ(created->filename(), expected);
    }
    // The second of two successive calls must take number 2, and a folder that does not exist must
    // fail instead of being created.
    const Result<fs::path> missing = createNewTextDocument(folder.path() / "missing");
    ASSERT_FALSE(missing);
    EXPECT_EQ(missing.error().code, ENOENT);
    EXPECT_NE(missing.error().message.find("Cannot create file"), std::string::npos);
}

} // namespace
} // namespace lumetra
