/*
 * Tests the file clipboard in both directions. fileClipboardData builds the mime data Lumetra
 * places for a copy or cut, and filesOnClipboard turns mime data back into local paths and a cut
 * flag. localPaths turns raw byte names into the QStrings both functions take, and foreignData
 * fakes what other programs leave on the clipboard. The cases cover each format's exact bytes,
 * URIs that are not local files, modes that are neither copy nor cut, and a null pointer.
 */
#include "loaders/localpath.h"
#include "widgets/fileclipboard.h"

#include <QMimeData>
#include <gtest/gtest.h>
#include <memory>

namespace {

// Goes through fromLocalPath so names mixing valid UTF-8 with bytes that are not valid UTF-8 can
// be tested.
QStringList localPaths(std::initializer_list<const char*> bytes) {
    QStringList paths;
    for (const char* path : bytes)
        paths.append(fromLocalPath(path));
    return paths;
}

// Clipboard data as another program leaves it: format and bytes.
std::unique_ptr<QMimeData>
foreignData(std::initializer_list<std::pair<const char*, QByteArray>> formats) {
    // Each format is set from raw bytes, as another program would leave it.
    auto data = std::make_unique<QMimeData>();
    for (const auto& [format, bytes] : formats)
        data->setData(format, bytes);
    return data;
}

// What Lumetra puts on the clipboard comes back as it went, for copies and for cuts.
TEST(FileClipboard, RoundTripKeepsNamesAndMode) {
    // Names with spaces, %, # and ? test URI escaping; the last name is not valid UTF-8.
    const QStringList paths = localPaths({"/home/u/plain.txt", "/home/u/caf\xE9 100%.txt",
                                          "/home/u/\xC3\xA9t\xC3\xA9/#1 a?b", "/home/u/\xFF\xFE"});
    for (const bool cut : {false, true}) {
        SCOPED_TRACE(cut ? "cut" : "copy");
        const std::unique_ptr<QMimeData> data(fileClipboardData(paths, cut));
        const ClipboardFiles files = filesOnClipboard(data.get());
        EXPECT_EQ(files.paths, paths);
        EXPECT_EQ(files.cut, cut);
    }
}

// The bytes other file managers read: names escaped from their bytes, each format's layout.
TEST(FileClipboard, WritesEveryDesktopFormat) {
    const QStringList paths = localPaths({"/home/u/caf\xE9 x.txt", "/tmp/a%b"});
    const std::unique_ptr<QMimeData> cut(fileClipboardData(paths, true));
    // Each name is escaped from its bytes, 0xE9 as %E9 and % as %25, and every uri-list line ends
    // in CRLF.
    EXPECT_EQ(cut->data("text/uri-list"), "file:///home/u/caf%E9%20x.txt\r\nfile:///tmp/a%25b\r\n");
    // GNOME's format is the mode line, then one URI per line, with no trailing newline.
    EXPECT_EQ(cut->data("x-special/gnome-copied-files"),
              "cut\nfile:///home/u/caf%E9%20x.txt\nfile:///tmp/a%25b");
    EXPECT_EQ(cut->data("application/x-kde-cutselection"), "1");
    // The plain-text form lists readable paths joined by newlines.
    EXPECT_EQ(cut->text(), readablePath(paths[0]) + "\n/tmp/a%b");

    const std::unique_ptr<QMimeData> copy(fileClipboardData(paths.mid(1), false));
    EXPECT_EQ(copy->data("x-special/gnome-copied-files"), "copy\nfile:///tmp/a%25b");
    // For a copy the KDE marker is absent or not 1.
    EXPECT_FALSE(copy->data("application/x-kde-cutselection").startsWith('1'));
}

// Nautilus's and Thunar's data, Dolphin's, and the URIs that are no local files.
TEST(FileClipboard, ReadsWhatOtherFileManagersWrite) {
    const QStringList twoFiles = localPaths({"/home/u/a b.txt", "/home/u/caf\xE9"});
    // Lowercase escapes such as %e9 must be read as well.
    const QByteArray twoUris = "file:///home/u/a%20b.txt\nfile:///home/u/caf%e9";
    struct Case {
        const char* writer;
        std::unique_ptr<QMimeData> data;
        ClipboardFiles expected;
    };
    Case cases[] = {
        {"Nautilus copy",
         foreignData({{"x-special/gnome-copied-files", "copy\n" + twoUris}}),
         {twoFiles, false}},
        {"Nautilus cut with a trailing newline",
         foreignData({{"x-special/gnome-copied-files", "cut\n" + twoUris + "\n"}}),
         {twoFiles, true}},
        {"GNOME's mode before a URI list without KDE's marker",
         foreignData({{"x-special/gnome-copied-files", "cut\nfile:///x"},
                      {"text/uri-list", "file:///y\r\n"}}),
         {localPaths({"/x"}), true}},
        {"Dolphin cut",
         foreignData({{"text/uri-list", "file:///home/u/a%20b.txt\r\nfile:///home/u/caf%E9\r\n"},
                      {"application/x-kde-cutselection", "1"}}),
         {twoFiles, true}},
        {"Dolphin copy",
         foreignData({{"text/uri-list", "file:///home/u/a%20b.txt\r\n"}}),
         {localPaths({"/home/u/a b.txt"}), false}},
        {"URI list comments and other hosts' files",
         foreignData({{"text/uri-list", "# from a browser\r\nfile://localhost/x\r\nfile:/y\r\n"
                                        "file://elsewhere.example/z\r\n"}}),
         {localPaths({"/x", "/y"}), false}},
        {"web addresses only",
         foreignData({{"text/uri-list", "http://example.com/a.txt\r\nhttps://example.com/b\r\n"},
                      {"application/x-kde-cutselection", "1"}}),
         {}},
        {"web addresses among files",
         foreignData({{"x-special/gnome-copied-files", "copy\nhttp://example.com/a\nfile:///x"}}),
         {localPaths({"/x"}), false}},
        {"a GNOME mode that is neither",
         foreignData({{"x-special/gnome-copied-files", "link\nfile:///x"}}),
         {}},
        {"text only", foreignData({{"text/plain", "/home/u/a.txt"}}), {}},
        {"nothing", foreignData({}), {}},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.writer);
        const ClipboardFiles files = filesOnClipboard(test.data.get());
        EXPECT_EQ(files.paths, test.expected.paths);
        EXPECT_EQ(files.cut, test.expected.cut);
    }
    // A null pointer gives an empty list.
    EXPECT_TRUE(filesOnClipboard(nullptr).paths.isEmpty());
}

} // namespace
