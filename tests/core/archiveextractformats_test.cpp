#include "archiveextractfixture.h"
#include "core/archive/archivelisting.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <iostream>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace fs = std::filesystem;

namespace lumetra {
namespace {

using ArchiveExtractFormatsTest = ArchiveExtractFixture;

struct Format {
    std::string archive;
    std::string command; // run in the fixture's folder
    std::string tool;
    std::vector<std::pair<std::string, std::string>> files; // expected path and content
};

// Every kind the listing shows extracts through libarchive, with the same checks as tar and zip.
TEST_F(ArchiveExtractFormatsTest, EveryListedKindExtracts) {
    const std::vector<std::pair<std::string, std::string>> tree = {
        {"a.txt", "hello\n"}, {"docs/readme.txt", "read me\n"}};
    const std::vector<Format> formats = {
        {"pack.tar.xz", "tar cJf pack.tar.xz a.txt docs", "xz", tree},
        {"pack.txz", "tar cJf pack.txz a.txt docs", "xz", tree},
        {"pack.tar.bz2", "tar cjf pack.tar.bz2 a.txt docs", "bzip2", tree},
        {"pack.tbz", "tar cjf pack.tbz a.txt docs", "bzip2", tree},
        {"pack.iso", "bsdtar --format iso9660 -cf pack.iso a.txt docs", "bsdtar", tree},
        {"pack.cpio", "bsdtar --format cpio -cf pack.cpio a.txt docs", "bsdtar", tree},
        {"newc.cpio", "bsdtar --format newc -cf newc.cpio a.txt docs", "bsdtar", tree},
        {"pack.cab", "gcab -c pack.cab a.txt docs/readme.txt", "gcab", tree},
        // A .deb is an ar archive of a version file and tars.
        {"pack.deb",
         "printf '2.0\\n' > debian-binary && tar cJf data.tar.xz docs && "
         "bsdtar --format ar -cf pack.deb debian-binary data.tar.xz",
         "bsdtar",
         {{"debian-binary", "2.0\n"}}},
        // One compressed file: named after the archive without its suffix.
        {"a.txt.bz2", "bzip2 -k a.txt", "bzip2", {{"a.txt", "hello\n"}}},
        {"a.txt.xz", "xz -k a.txt", "xz", {{"a.txt", "hello\n"}}},
        {"renamed.xz", "xz -c locked.txt > renamed.xz", "xz", {{"renamed", "plain\n"}}},
    };
    for (const Format& format : formats) {
        SCOPED_TRACE(format.archive);
        if (!haveCommand(format.tool)) {
            std::cout << "[ SKIPPED  ] " << format.archive << ": " << format.tool << " missing\n";
            continue;
        }
        ASSERT_TRUE(runIn(path(), format.command));
        const fs::path out = path() / ("out-" + format.archive);
        ExtractOptions options;
        options.targetFolder = out;
        ExtractRecorder recorder;
        const ExtractResult result = extract(format.archive, options, recorder.events());
        ASSERT_FALSE(result.unsupported);
        ASSERT_FALSE(result.error) << result.error->message;
        EXPECT_EQ(result.failed, 0);
        EXPECT_TRUE(result.refused.empty());
        EXPECT_TRUE(recorder.errors.empty()) << recorder.errors.begin()->second;
        for (const auto& [file, content] : format.files) {
            EXPECT_EQ(readFile(out / file), content) << file;
        }
        // The root folder some formats list (".") is the target itself, not an entry.
        EXPECT_EQ(std::count(recorder.done.begin(), recorder.done.end(), "./"), 0);
    }
}

// The row the listing shows for a single compressed file finds its entry again as a member,
// and the existing file of that name is asked about like any other.
TEST_F(ArchiveExtractFormatsTest, SingleCompressedFileByItsListedRow) {
    if (!haveCommand("bzip2")) {
        GTEST_SKIP() << "bzip2 is not installed";
    }
    ASSERT_TRUE(runIn(path(), "bzip2 -k a.txt"));
    const ArchiveListing listing = listArchive(path() / "a.txt.bz2");
    ASSERT_EQ(listing.entries.size(), 1u);
    ExtractOptions options;
    options.members = {listing.entries[0].path};
    ASSERT_FALSE(extract("a.txt.bz2", options).error);
    EXPECT_EQ(readFile(target() / "a.txt"), "hello\n");

    std::vector<std::string> asked;
    ExtractEvents events;
    events.fileExists = [&](const std::string& file, bool&) {
        asked.push_back(file);
        return OverwriteAnswer::No;
    };
    const ExtractResult again = extract("a.txt.bz2", options, events);
    EXPECT_EQ(asked, std::vector<std::string>{(target() / "a.txt").string()});
    EXPECT_EQ(again.skipped, 1);
}

// Hard links inside the archive are made; one to a path outside the target is refused and links
// to nothing of the user's.
TEST_F(ArchiveExtractFormatsTest, TarHardLinks) {
    if (!haveCommand("python3")) {
        GTEST_SKIP() << "python3 is not installed";
    }
    const fs::path victim = path() / "victim.txt";
    m_folder.put("victim.txt", "mine");
    python("import io, tarfile\n"
           "with tarfile.open('links.tar', 'w') as t:\n"
           "    info = tarfile.TarInfo('a.txt')\n"
           "    info.size = 4\n"
           "    t.addfile(info, io.BytesIO(b'data'))\n"
           "    for name, target in (('inside', 'a.txt'), ('climbing', '../victim.txt'),\n"
           "                         ('absolute', '" +
           victim.string() +
           "')):\n"
           "        link = tarfile.TarInfo(name)\n"
           "        link.type = tarfile.LNKTYPE\n"
           "        link.linkname = target\n"
           "        t.addfile(link)\n");
    ExtractRecorder recorder;
    const ExtractResult result = extract("links.tar", {}, recorder.events());
    EXPECT_EQ(result.refused, (std::vector<std::string>{"climbing", "absolute"}));
    EXPECT_FALSE(recorder.errors["climbing"].empty());
    struct stat inside {};
    struct stat original {};
    ASSERT_EQ(::stat((target() / "inside").c_str(), &inside), 0);
    ASSERT_EQ(::stat((target() / "a.txt").c_str(), &original), 0);
    EXPECT_EQ(inside.st_ino, original.st_ino);
    EXPECT_FALSE(fs::exists(target() / "climbing"));
    EXPECT_FALSE(fs::exists(target() / "absolute"));
    struct stat mine {};
    ASSERT_EQ(::stat(victim.c_str(), &mine), 0);
    EXPECT_EQ(mine.st_nlink, 1u);
    EXPECT_EQ(readFile(victim), "mine");
}

// An mtree file names files of this computer ("contents=") instead of holding them: extracting
// one as mtree would copy them into the target. A plain one is only text (it extracts as
// itself); one dressed as a .tar.gz is not extracted at all.
TEST_F(ArchiveExtractFormatsTest, MtreeNeverCopiesTheFilesItNames) {
    if (!haveCommand("gzip")) {
        GTEST_SKIP() << "gzip is not installed";
    }
    m_folder.put("secret.txt", "my secret");
    m_folder.put("spec.mtree",
                 "#mtree\n./copy type=file contents=" + (path() / "secret.txt").string() + "\n");
    ASSERT_TRUE(runIn(path(), "gzip -c spec.mtree > evil.tar.gz"));

    const ExtractResult plain = extract("spec.mtree");
    ASSERT_FALSE(plain.error) << plain.error->message;
    EXPECT_EQ(readFile(target() / "spec"), readFile(path() / "spec.mtree"));

    const ExtractResult dressed = extract("evil.tar.gz");
    EXPECT_TRUE(dressed.unsupported);
    for (const auto& item : fs::recursive_directory_iterator(target())) {
        EXPECT_NE(readFile(item.path()), "my secret") << item.path();
    }
    EXPECT_FALSE(fs::exists(target() / "copy"));
}

} // namespace
} // namespace lumetra
