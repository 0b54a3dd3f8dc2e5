#include "core/archive/archivelisting.h"
#include "core/archive/uudecode.h"
#include "referencedecoder.h"
#include "tempfolder.h"

#include <cstdlib>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace lumetra {
namespace {

std::string decodedText(const std::string& text) {
    const auto blocks =
        decodeUuBlocks({reinterpret_cast<const std::uint8_t*>(text.data()), text.size()});
    if (blocks.empty()) {
        return "(no block)";
    }
    return {blocks[0].data.begin(), blocks[0].data.end()};
}

// A zip inside a UU file (plain and base64 flavours of uuencode): its name, the decoded bytes,
// and the decoded zip lists.
TEST(UuDecode, ZipInsideUuencodedFile) {
    if (!haveCommand("uuencode") || !haveCommand("zip")) {
        GTEST_SKIP() << "uuencode and zip are needed";
    }
    TempFolder folder;
    std::string payload;
    for (int i = 0; i < 5000; ++i) {
        payload += static_cast<char>((i * 7919) & 0xFF);
    }
    folder.put("data.bin", payload);
    ASSERT_TRUE(runIn(folder.path(), "zip -q pack.zip data.bin && "
                                     "uuencode pack.zip pack.zip > pack.uue && "
                                     "uuencode -m pack.zip pack.zip > pack.b64"));
    for (const char* name : {"pack.uue", "pack.b64"}) {
        SCOPED_TRACE(name);
        const fs::path out = folder.path() / (std::string("out-") + name);
        fs::create_directory(out);
        EXPECT_EQ(uuEncodedName(folder.path() / name), "pack.zip");
        const Result<fs::path> decoded = uuDecodeTo(folder.path() / name, out);
        ASSERT_TRUE(decoded) << decoded.error().message;
        EXPECT_EQ(*decoded, out / "pack.zip");
        EXPECT_EQ(readFile(*decoded), readFile(folder.path() / "pack.zip"));
        const ArchiveListing listing = listArchive(*decoded);
        ASSERT_FALSE(listing.error);
        ASSERT_EQ(listing.entries.size(), 1u);
        EXPECT_EQ(listing.entries[0].path, "data.bin");
        EXPECT_EQ(listing.entries[0].unpackedSize, payload.size());
    }
}

// "Cat" in both alphabets, with the line ends and trailing space losses mail brings.
TEST(UuDecode, AlphabetsAndLineEnds) {
    const struct {
        std::string what;
        std::string text;
        std::string expected;
    } cases[] = {
        {"UU", "begin 644 cat.txt\n#0V%T\n`\nend\n", "Cat"},
        {"UU with CRLF", "begin 644 cat.txt\r\n#0V%T\r\n`\r\nend\r\n", "Cat"},
        {"XX", "begin 644 cat.txt\n1Eq3o\n+\nend\n", "Cat"},
        {"UU, trailing space lost", "begin 644 z.bin\n#     \nend\n", std::string(3, '\0')},
        {"UU, spaces dropped", "begin 644 z.bin\n#\nend\n", std::string(3, '\0')},
        {"base64", "begin-base64 644 cat.txt\nQ2F0\n====\n", "Cat"},
        {"text before", "From: someone\n\nbegin 600 cat.txt\n#0V%T\n`\nend\n", "Cat"},
        {"no begin line", "just text\n", "(no block)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(decodedText(c.text), c.expected);
    }
}

// Mail headers and text may come before the begin line, far more than the first block read.
TEST(UuDecode, ABeginLineFarIntoTheFileIsFound) {
    const std::string block = "begin 644 cat.txt\n#0V%T\n`\nend\n";
    const std::string line = "X-Mailer-Note: a long header line that only fills the mail up\n";
    const std::size_t head = (1 << 20) + 64 * 1024; // what identification reads at first
    const struct {
        const char* what;
        std::size_t prefix;
        bool encoded;
    } cases[] = {{"at the start", 0, true},
                 {"past 64 KiB", 70 * 1024, true},
                 {"across the first block's end", head - 10, true},
                 {"a few blocks in", 3 * (1 << 20) + 17, true},
                 {"text alone", 3 * (1 << 20) + 17, false}};
    TempFolder folder;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::string text;
        while (text.size() + line.size() <= c.prefix) {
            text += line;
        }
        text += std::string(c.prefix - text.size(), 'x') + "\n";
        if (c.encoded) {
            text += block;
        }
        const fs::path file = folder.put("mail.uue", text);
        EXPECT_EQ(identifyArchive(file), c.encoded ? ArchiveType::Uue : ArchiveType::Unknown);
        const ArchiveListing listing = listArchive(file);
        if (c.encoded) {
            ASSERT_EQ(listing.entries.size(), 1u);
            EXPECT_EQ(listing.entries[0].path, "cat.txt");
            EXPECT_EQ(listing.entries[0].offset, text.size() - block.size());
            EXPECT_EQ(uuEncodedName(file), "cat.txt");
        } else {
            EXPECT_TRUE(listing.entries.empty());
        }
    }
}

TEST(UuDecode, NamesAreMadeSafe) {
    TempFolder folder;
    const fs::path out = folder.path() / "out";
    fs::create_directory(out);
    const struct {
        std::string beginLine;
        std::string name;
    } cases[] = {
        {"begin 644 ../../evil.bin", "evil.bin"},
        {"begin 644 /etc/evil.bin", "evil.bin"},
        {"begin 644 C:\\dos\\name.bin", "name.bin"},
        {"begin 644 with space.bin", "with space.bin"},
        {"begin 644 ..", ""},
        {"begin 644 dir/", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.beginLine);
        const fs::path file = folder.put("x.uue", c.beginLine + "\n#0V%T\n`\nend\n");
        EXPECT_EQ(uuEncodedName(file), c.name);
        const Result<fs::path> decoded = uuDecodeTo(file, out);
        EXPECT_EQ(decoded.ok(), !c.name.empty());
        if (decoded) {
            EXPECT_EQ(decoded->parent_path(), out);
            EXPECT_EQ(readFile(*decoded), "Cat");
        }
    }
    EXPECT_EQ(uuEncodedName(folder.path() / "missing.uue"), "");
    EXPECT_FALSE(uuDecodeTo(folder.put("none.uue", "nothing encoded\n"), out));
    // Only files: nothing but the decoded files appeared, nothing above the folder.
    for (const auto& entry : fs::directory_iterator(out)) {
        EXPECT_TRUE(entry.is_regular_file()) << entry.path();
    }
    EXPECT_FALSE(fs::exists(folder.path() / "evil.bin"));
}

} // namespace
} // namespace lumetra
