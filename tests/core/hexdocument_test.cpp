/*
 * Tests ByteDocument, a byte editor over a file. Scripted and random edits are checked against
 * Model, a plain string with an undo history: the document must read back the same bytes and the
 * same per-byte edited flags. amendLastEdit folds a second nibble into the last one-byte edit
 * within the same undo step. saveTo writes the edited bytes to the file and keeps a .bak copy when
 * it saves over the document's current path. It follows symbolic links and switches the document
 * to the path it saved to. When any step fails, including reads from a file shortened under the
 * document, files, backups and edits are left unchanged.
 */
#include "core/hex/bytedocument.h"
#include "tempfolder.h"

#include <cerrno>
#include <csignal>
#include <filesystem>
#include <gtest/gtest.h>
#include <random>
#include <string>
#include <sys/resource.h>
#include <vector>

namespace fs = std::filesystem;

namespace lumetra {
namespace {

// Views a string's bytes as an unsigned span without copying, the form the document's edit calls
// take.
std::span<const std::uint8_t> bytesOf(const std::string& text) {
    return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

// Reads the whole document from offset 0; the count must equal the size, so a short read fails the
// test instead of leaving zeros unnoticed.
std::string readAll(const ByteDocument& document) {
    std::string bytes(document.size(), '\0');
    const std::size_t count =
        document.read(0, {reinterpret_cast<std::uint8_t*>(bytes.data()), bytes.size()});
    EXPECT_EQ(count, bytes.size());
    return bytes;
}

// Each test gets its own TempFolder, so saved files, backups and leftovers from one test cannot
// show up in another.
class ByteDocumentTest : public testing::Test {
protected:
    // Writes bytes into the test folder under name, then opens that file as a document; an open
    // failure is reported with its message.
    ByteDocument load(const std::string& bytes, const std::string& name = "f.bin") const {
        Result<ByteDocument> document = ByteDocument::open(m_folder.put(name, bytes));
        EXPECT_TRUE(document.ok()) << document.error().message;
        return std::move(document).value();
    }
    // The sorted names in the test folder, used to show that a save left no temporary file and
    // made only the expected backups.
    std::vector<std::string> folderNames() const {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(m_folder.path()))
            names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }

    TempFolder m_folder;
};

// A plain string with an undo history: what the piece table must always read back.
class Model {
public:
    // The first state holds the original bytes, with every edited flag false.
    explicit Model(std::string bytes) : m_states{{std::move(bytes), {}}} {
        m_states[0].edited.assign(m_states[0].bytes.size(), false);
    }

    // Records a new state. count is cut at the end of the bytes, and a call that removes and
    // inserts nothing records no step at all. The replaced flags are dropped and the inserted
    // bytes are marked edited. offset must be at most the size. Example: on "abc", replace(1, 100,
    // "X") cuts count to 2 and gives "aX" with flags false, true.
    void replace(std::size_t offset, std::size_t count, const std::string& bytes) {
        State next = m_states[m_current];
        count = std::min(count, next.bytes.size() - offset);
        if (count == 0 && bytes.empty())
            return;
        next.bytes.replace(offset, count, bytes);
        next.edited.erase(next.edited.begin() + offset, next.edited.begin() + offset + count);
        next.edited.insert(next.edited.begin() + offset, bytes.size(), true);
        // Dropping every state after the current one matches the document, where a new edit
        // discards what could be redone.
        m_states.resize(m_current + 1);
        m_states.push_back(std::move(next));
        ++m_current;
    }
    // Changes a byte in place without a new state, as amendLastEdit joins the undo step of the
    // edit before it; that byte is already flagged edited.
    void amend(std::size_t offset, char value) { m_states[m_current].bytes[offset] = value; }
    // Undo at the first state and redo at the newest state change nothing.
    void undo() { m_current -= m_current > 0 ? 1 : 0; }
    void redo() { m_current += m_current + 1 < m_states.size() ? 1 : 0; }

    const std::string& bytes() const { return m_states[m_current].bytes; }
    const std::vector<bool>& edited() const { return m_states[m_current].edited; }

private:
    struct State {
        std::string bytes;
        std::vector<bool> edited;
    };
    std::vector<State> m_states;
    std::size_t m_current = 0;
};

// One edit for both sides: count is used only by Remove and Replace, and bytes by every kind but
// Remove.
struct Step {
    enum Kind { Overwrite, Insert, Remove, Replace } kind;
    std::uint64_t offset = 0;
    std::uint64_t count = 0;
    std::string bytes;
};

// Applies the same edit to the document and to the model. size is taken before the edit because
// Overwrite needs the length as it was.
void apply(ByteDocument& document, Model& model, const Step& step) {
    const std::size_t size = model.bytes().size();
    switch (step.kind) {
    case Step::Overwrite:
        document.overwrite(step.offset, bytesOf(step.bytes));
        // Overwrite replaces up to the bytes left from offset and appends the rest. Example: "XYZ"
        // at 2 on "abc" replaces 1 byte and inserts 2, giving "abXYZ".
        model.replace(step.offset, std::min(step.bytes.size(), size - step.offset), step.bytes);
        break;
    case Step::Insert:
        document.insert(step.offset, bytesOf(step.bytes));
        model.replace(step.offset, 0, step.bytes);
        break;
    case Step::Remove:
        document.remove(step.offset, step.count);
        model.replace(step.offset, step.count, {});
        break;
    case Step::Replace:
        document.replace(step.offset, step.count, bytesOf(step.bytes));
        model.replace(step.offset, step.count, step.bytes);
        break;
    }
}

TEST_F(ByteDocumentTest, EditScriptsReadBackAsPlainStringEdits) {
    struct Script {
        const char* name;
        std::string original;
        std::vector<Step> steps;
        std::string expected;
    };
    // Every expected string must match both the document and the model, so a wrong expectation
    // fails on the model too. Example for "remove across edited pieces": "abcdefgh" becomes
    // "aXcdefgh", then "aXcdYYefgh", and removing 5 bytes at 2 takes out "cdYYe", leaving "aXfgh".
    const Script scripts[] = {
        {"overwrite inside", "abcdef", {{Step::Overwrite, 2, 0, "XY"}}, "abXYef"},
        {"overwrite reaching past the end appends",
         "abc",
         {{Step::Overwrite, 2, 0, "XYZ"}},
         "abXYZ"},
        {"overwrite at the end appends", "abc", {{Step::Overwrite, 3, 0, "d"}}, "abcd"},
        {"insert at start, middle and end",
         "abc",
         {{Step::Insert, 0, 0, "<"}, {Step::Insert, 2, 0, "|"}, {Step::Insert, 5, 0, ">"}},
         "<a|bc>"},
        {"remove across edited pieces",
         "abcdefgh",
         {{Step::Overwrite, 1, 0, "X"}, {Step::Insert, 4, 0, "YY"}, {Step::Remove, 2, 5, ""}},
         "aXfgh"},
        {"remove reaching past the end is cut there", "abc", {{Step::Remove, 1, 100, ""}}, "a"},
        {"remove everything then type",
         "abc",
         {{Step::Remove, 0, 3, ""}, {Step::Overwrite, 0, 0, "z"}},
         "z"},
        {"replace with more and with fewer bytes",
         "abcdef",
         {{Step::Replace, 1, 2, "1234"}, {Step::Replace, 4, 3, "!"}},
         "a123!f"},
        {"typing byte after byte",
         "abcdef",
         {{Step::Overwrite, 1, 0, "1"}, {Step::Overwrite, 2, 0, "2"}, {Step::Overwrite, 3, 0, "3"}},
         "a123ef"},
        {"edits on an empty file",
         "",
         {{Step::Insert, 0, 0, "ab"}, {Step::Overwrite, 1, 0, "c"}, {Step::Insert, 1, 0, "-"}},
         "a-c"},
    };
    for (const Script& script : scripts) {
        SCOPED_TRACE(script.name);
        ByteDocument document = load(script.original);
        Model model(script.original);
        for (const Step& step : script.steps)
            apply(document, model, step);
        EXPECT_EQ(readAll(document), script.expected);
        EXPECT_EQ(model.bytes(), script.expected);
    }
}

// Random edits, undos, redos and nibble amendments against the model, reading the whole
// document and a random window after every step.
TEST_F(ByteDocumentTest, RandomEditsMatchModel) {
    // A fixed seed makes every run draw the same edits, so a failing round can be repeated.
    std::mt19937 random(20240613);
    auto number = [&](std::size_t low, std::size_t high) {
        return std::uniform_int_distribution<std::size_t>(low, high)(random);
    };
    auto text = [&](std::size_t length) {
        std::string bytes(length, '\0');
        for (char& c : bytes)
            c = static_cast<char>(number(0, 255));
        return bytes;
    };

    const std::string original = text(300);
    ByteDocument document = load(original);
    Model model(original);
    // The offset of the last one-byte edit that amendLastEdit may still change. It is cleared by
    // any later edit that changed something, and by an undo or redo that took effect.
    std::optional<std::size_t> amendable;
    for (int round = 0; round < 3000; ++round) {
        SCOPED_TRACE(round);
        const std::size_t size = model.bytes().size();
        // The offset may equal the size, so appending at the end is drawn too.
        const std::size_t offset = number(0, size);
        // 0 undoes, 1 redoes and 2 amends. 3 to 9 pick an edit kind by action % 4: 3 and 7 give
        // Replace, 4 and 8 Overwrite, 5 and 9 Insert, 6 Remove.
        const std::size_t action = number(0, 9);
        if (action == 0) {
            if (document.undo())
                amendable.reset();
            model.undo();
        } else if (action == 1) {
            if (document.redo())
                amendable.reset();
            model.redo();
        } else if (action == 2) {
            // Half the time the amendable offset is targeted, otherwise a random one. The call
            // must succeed exactly when the target equals that offset, and an empty optional never
            // compares equal.
            const std::size_t target = amendable && number(0, 1) ? *amendable : offset;
            const char value = static_cast<char>(number(0, 255));
            const bool expected = amendable == target;
            ASSERT_EQ(document.amendLastEdit(target, static_cast<std::uint8_t>(value)), expected);
            if (expected)
                model.amend(target, value);
        } else {
            const Step step{static_cast<Step::Kind>(action % 4), offset, number(0, 12),
                            text(number(0, 6))};
            apply(document, model, step);
            // How many bytes the edit took out: none for Insert, the overlap with existing bytes
            // for Overwrite, and the count cut at the end for Remove and Replace.
            const std::size_t removed = step.kind == Step::Insert ? 0
                                        : step.kind == Step::Overwrite
                                            ? std::min(step.bytes.size(), size - offset)
                                            : std::min<std::size_t>(step.count, size - offset);
            // An edit that removed and inserted nothing records no step in the model, so it also
            // leaves the amendable offset as it was.
            if (removed > 0 || !step.bytes.empty()) {
                amendable.reset();
                // Only an edit that puts in one byte and takes out at most one counts as typing
                // that can be amended, e.g. a one-byte Insert or a one-byte Overwrite.
                if (step.bytes.size() == 1 && removed <= 1)
                    amendable = offset;
            }
        }

        ASSERT_EQ(document.size(), model.bytes().size());
        ASSERT_EQ(readAll(document), model.bytes());
        // Windows may start up to two bytes past the end, where the read must return 0 bytes.
        const std::size_t from = number(0, model.bytes().size() + 2);
        std::string window(number(0, 40), '\0');
        // 40 flags cover the longest window drawn.
        bool edited[40] = {};
        // The third argument receives one edited flag for each byte read.
        const std::size_t count =
            document.read(from, {reinterpret_cast<std::uint8_t*>(window.data()), window.size()},
                          {edited, window.size()});
        const std::string expected =
            from < model.bytes().size() ? model.bytes().substr(from, window.size()) : "";
        ASSERT_EQ(window.substr(0, count), expected);
        // Each byte read must carry the model's edited flag: true where an edit put the byte,
        // false where it comes from the file.
        for (std::size_t i = 0; i < count; ++i)
            ASSERT_EQ(edited[i], model.edited()[from + i]) << "at " << from + i;
    }
}

TEST_F(ByteDocumentTest, UndoAllRestoresOriginalAndRedoReapplies) {
    ByteDocument document = load("0123456789");
    document.overwrite(2, bytesOf("ab"));
    document.insert(0, bytesOf("<<"));
    document.remove(5, 3);
    const std::string edited = readAll(document);
    EXPECT_TRUE(document.isModified());

    // Each undo yields the offset of the edit it took back, newest first: the remove at 5, the
    // insert at 0, then the overwrite at 2. A fourth undo finds nothing.
    EXPECT_EQ(document.undo(), 5u);
    EXPECT_EQ(document.undo(), 0u);
    EXPECT_EQ(document.undo(), 2u);
    EXPECT_FALSE(document.undo());
    EXPECT_EQ(readAll(document), "0123456789");
    // Undoing every step clears the modified state, and redoing all of them sets it again.
    EXPECT_FALSE(document.isModified());

    while (document.redo()) {
    }
    EXPECT_EQ(readAll(document), edited);
    EXPECT_TRUE(document.isModified());

    document.undo();
    document.overwrite(0, bytesOf("!"));
    EXPECT_FALSE(document.canRedo()) << "a new edit drops what could be redone";
}

// 0xA0 is typed at offset 1. An amend aimed at offset 0 is refused, while 0xAB at offset 1
// replaces it in the same step, so one undo restores the zeros and clears the modified state.
TEST_F(ByteDocumentTest, SecondNibbleJoinsTheUndoStepOfTheFirst) {
    ByteDocument document = load(std::string(3, '\0'));
    document.overwrite(1, std::vector<std::uint8_t>{0xA0});
    EXPECT_FALSE(document.amendLastEdit(0, 0xAB)) << "another byte";
    EXPECT_TRUE(document.amendLastEdit(1, 0xAB));
    EXPECT_EQ(readAll(document), std::string("\x00\xAB\x00", 3));

    document.undo();
    EXPECT_EQ(readAll(document), std::string(3, '\0'));
    EXPECT_FALSE(document.isModified());
    EXPECT_FALSE(document.amendLastEdit(1, 0xCD)) << "undo closes the step";
    document.redo();
    EXPECT_EQ(readAll(document), std::string("\x00\xAB\x00", 3));

    // Appending at the end is typing too.
    document.overwrite(3, std::vector<std::uint8_t>{0x10});
    // The byte appended at the end can be amended like one typed inside the file.
    EXPECT_TRUE(document.amendLastEdit(3, 0x1F));
    EXPECT_EQ(readAll(document), std::string("\x00\xAB\x00\x1F", 4));
}

// Offsets beyond 32 bits on a sparse file; nothing of it is read but the touched blocks.
TEST_F(ByteDocumentTest, EditsBeyondFourGigabytes) {
    // The file is 5 GiB plus 3 bytes, and "ABCD" goes at 4 GiB minus 2, across the 4 GiB mark.
    const fs::path path = m_folder.put("sparse.bin", "");
    const std::uint64_t size = (std::uint64_t{5} << 30) + 3;
    std::error_code ec;
    // Extending the file may fail where the file system cannot hold it, so the test is skipped
    // instead of failing.
    fs::resize_file(path, size, ec);
    if (ec)
        GTEST_SKIP() << "no sparse file: " << ec.message();
    Result<ByteDocument> opened = ByteDocument::open(path);
    ASSERT_TRUE(opened.ok()) << opened.error().message;
    ByteDocument document = std::move(opened).value();
    ASSERT_EQ(document.size(), size);

    const std::uint64_t at = (std::uint64_t{4} << 30) - 2;
    document.overwrite(at, bytesOf("ABCD"));
    document.insert(0, bytesOf("<"));
    document.overwrite(size + 1, bytesOf(">"));
    std::string window(8, '?');
    // After "<" is inserted at 0 every byte moves up by one. Reading 8 bytes from at - 1 gives two
    // zero bytes, then ABCD, then two zero bytes.
    ASSERT_EQ(document.read(at - 1, {reinterpret_cast<std::uint8_t*>(window.data()), 8}), 8u);
    EXPECT_EQ(window, std::string("\0\0ABCD\0\0", 8));
    // The size is now size + 1, so ">" at size + 1 is appended. Reading from size - 1 returns only
    // 3 bytes: two zero bytes and ">".
    ASSERT_EQ(document.read(size - 1, {reinterpret_cast<std::uint8_t*>(window.data()), 8}), 3u);
    EXPECT_EQ(window.substr(0, 3), std::string("\0\0>", 3));
}

// Another program shortens the file under the open document (a log rotated). With the file
// memory-mapped, reading past the new end raised SIGBUS.
TEST_F(ByteDocumentTest, FileShortenedUnderTheDocumentReadsWhatIsLeft) {
    // Bytes that vary with their position, so a read from the wrong place shows.
    std::string original(200000, '\0');
    for (std::size_t i = 0; i < original.size(); ++i)
        original[i] = static_cast<char>(i * 31 % 251);
    ByteDocument document = load(original);
    document.insert(0, bytesOf("<<"));
    document.overwrite(150000, bytesOf("EDIT"));
    // Not read back from the document, which would cache blocks of the original.
    std::string before = "<<" + original;
    before.replace(150000, 4, "EDIT");
    // The file is cut to 100000 bytes. With "<<" inserted at the front, original byte k sits at
    // document offset k + 2, so the first lost byte is at 100002.
    const std::uint64_t end = 100000;
    fs::resize_file(m_folder.path() / "f.bin", end);

    struct Case {
        const char* name;
        std::uint64_t offset;
        std::size_t length;
        std::size_t expected; // stops at the first byte the file no longer has
    };
    const std::uint64_t lost = end + 2; // document offset of the first lost byte
    // "an edit in the lost part" reads all 4 bytes because the document holds "EDIT" itself.
    // Reading from 149998 starts on original byte 149996, which is lost, so it returns nothing
    // before reaching the edit.
    const Case cases[] = {
        {"before the cut", 0, 1000, 1000},
        {"across the cut", lost - 10, 4000, 10},
        {"in the lost part", lost + 20000, 16, 0},
        {"an edit in the lost part", 150000, 4, 4},
        {"into an edit from the lost part", 149998, 6, 0},
        {"past the end", before.size(), 16, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string window(c.length, '?');
        bool edited[4000] = {};
        const std::size_t count =
            document.read(c.offset, {reinterpret_cast<std::uint8_t*>(window.data()), c.length},
                          {edited, c.length});
        ASSERT_EQ(count, c.expected);
        EXPECT_EQ(window.substr(0, count), before.substr(c.offset, count));
    }
    // The document keeps its size from before the cut, even though the bytes past the cut can no
    // longer be read.
    EXPECT_EQ(document.size(), before.size());

    // Saving would write zeros for the lost bytes as if the user had typed them.
    for (const fs::path& target : {m_folder.path() / "f.bin", m_folder.path() / "copy.bin"}) {
        SCOPED_TRACE(target.string());
        // Both the own path and another path must fail with EIO and name the shortened file.
        // Neither may leave a new file behind, change the file's length, or clear the modified
        // state.
        const Status saved = document.saveTo(target);
        ASSERT_FALSE(saved.ok());
        EXPECT_EQ(saved.error().code, EIO);
        EXPECT_NE(saved.error().message.find((m_folder.path() / "f.bin").string()),
                  std::string::npos)
            << saved.error().message;
        EXPECT_EQ(folderNames(), std::vector<std::string>{"f.bin"});
        EXPECT_EQ(fs::file_size(m_folder.path() / "f.bin"), end);
        EXPECT_TRUE(document.isModified());
    }
}

// The file is limited to owner read and write, and an older backup already exists; the save must
// keep those permissions and replace that backup with the content as it was before.
TEST_F(ByteDocumentTest, SaveOverOwnFileKeepsBackupAndGoesOnEditing) {
    ByteDocument document = load("original");
    const fs::path path = m_folder.path() / "f.bin";
    fs::permissions(path, fs::perms::owner_read | fs::perms::owner_write);
    m_folder.put("f.bin.bak", "an older backup");
    document.overwrite(0, bytesOf("O"));
    document.insert(8, bytesOf("!"));

    const Status saved = document.saveTo(path);
    ASSERT_TRUE(saved.ok()) << saved.error().message;
    EXPECT_EQ(readFile(path), "Original!");
    EXPECT_EQ(readFile(m_folder.path() / "f.bin.bak"), "original");
    EXPECT_EQ(fs::status(path).permissions(), fs::perms::owner_read | fs::perms::owner_write);
    EXPECT_EQ(folderNames(), (std::vector<std::string>{"f.bin", "f.bin.bak"}));
    // A save clears the modified state and the undo history, but the document stays open on the
    // same path for further edits.
    EXPECT_FALSE(document.isModified());
    EXPECT_FALSE(document.canUndo());
    EXPECT_EQ(document.path(), path);
    EXPECT_EQ(readAll(document), "Original!");

    document.remove(0, 1);
    document.overwrite(7, bytesOf("?"));
    EXPECT_EQ(readAll(document), "riginal?");
    // A second save over the same path takes a new backup, so the .bak now holds the content from
    // the first save.
    ASSERT_TRUE(document.saveTo(path).ok());
    EXPECT_EQ(readFile(path), "riginal?");
    EXPECT_EQ(readFile(m_folder.path() / "f.bin.bak"), "Original!");
}

// Saving to another existing file replaces it without a backup and moves the document to that
// path. A later save to the same path then counts as saving over its own file, so it makes
// copy.bin.bak.
TEST_F(ByteDocumentTest, SaveToAnotherPathSwitchesToThatFile) {
    ByteDocument document = load("abc");
    document.overwrite(1, bytesOf("B"));
    const fs::path other = m_folder.put("copy.bin", "to be replaced");

    ASSERT_TRUE(document.saveTo(other).ok());
    EXPECT_EQ(readFile(other), "aBc");
    EXPECT_EQ(readFile(m_folder.path() / "f.bin"), "abc");
    EXPECT_EQ(folderNames(), (std::vector<std::string>{"copy.bin", "f.bin"})) << "no backup";
    EXPECT_EQ(document.path(), other);
    EXPECT_FALSE(document.isModified());

    document.overwrite(0, bytesOf("A"));
    ASSERT_TRUE(document.saveTo(other).ok());
    EXPECT_EQ(readFile(other), "ABc");
    EXPECT_EQ(readFile(m_folder.path() / "copy.bin.bak"), "aBc");
}

// The link stays a link. The file it names gets the new content, and the backup is placed next to
// that file as f.bin.bak.
TEST_F(ByteDocumentTest, SaveThroughSymbolicLinkUpdatesTheFileItNames) {
    ByteDocument document = load("abc");
    fs::create_symlink(m_folder.path() / "f.bin", m_folder.path() / "link");
    document.overwrite(0, bytesOf("X"));

    ASSERT_TRUE(document.saveTo(m_folder.path() / "link").ok());
    EXPECT_TRUE(fs::is_symlink(m_folder.path() / "link"));
    EXPECT_EQ(readFile(m_folder.path() / "f.bin"), "Xbc");
    EXPECT_EQ(readFile(m_folder.path() / "f.bin.bak"), "abc");
}

// A missing parent folder and a target that is a folder must both fail with a message naming the
// target. The original file, the document's edits and the folder's entries must stay as they were.
TEST_F(ByteDocumentTest, FailedSavesLeaveFilesAndEditsAlone) {
    struct Case {
        const char* name;
        fs::path target;
    };
    fs::create_directories(m_folder.path() / "folder");
    const Case cases[] = {
        {"folder missing", m_folder.path() / "missing" / "f.bin"},
        {"target is a folder", m_folder.path() / "folder"},
    };
    ByteDocument document = load("abc");
    document.overwrite(0, bytesOf("X"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Status saved = document.saveTo(c.target);
        EXPECT_FALSE(saved.ok());
        EXPECT_NE(saved.error().message.find(c.target.string()), std::string::npos)
            << saved.error().message;
        EXPECT_EQ(readFile(m_folder.path() / "f.bin"), "abc");
        EXPECT_EQ(readAll(document), "Xbc");
        EXPECT_TRUE(document.isModified());
        EXPECT_EQ(folderNames(), (std::vector<std::string>{"f.bin", "folder"}));
    }
}

// A non-empty folder holds the backup name, so no backup can be made. The save must stop before
// the file is touched and keep the edits and their undo history.
TEST_F(ByteDocumentTest, BackupThatCannotBeMadeStopsTheSave) {
    ByteDocument document = load("abc");
    fs::create_directories(m_folder.path() / "f.bin.bak" / "inside");
    document.overwrite(0, bytesOf("X"));

    EXPECT_FALSE(document.saveTo(m_folder.path() / "f.bin").ok());
    EXPECT_EQ(readFile(m_folder.path() / "f.bin"), "abc");
    EXPECT_TRUE(fs::is_directory(m_folder.path() / "f.bin.bak" / "inside"));
    EXPECT_EQ(folderNames(), (std::vector<std::string>{"f.bin", "f.bin.bak"}));
    EXPECT_EQ(readAll(document), "Xbc");
    EXPECT_TRUE(document.canUndo());
}

// A file size limit makes the write fail part way, after the temporary file exists.
TEST_F(ByteDocumentTest, FailedWriteKeepsOriginalAndOldBackup) {
    // 8000 inserted bytes plus 3000 original bytes give 11000 bytes, past the 4096-byte limit set
    // below.
    ByteDocument document = load(std::string(3000, 'a'));
    m_folder.put("f.bin.bak", "older");
    document.insert(0, bytesOf(std::string(8000, 'b')));

    rlimit saved{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    rlimit small = saved;
    small.rlim_cur = 4096;
    // With SIGXFSZ ignored, the write past the limit fails with EFBIG instead of ending the test
    // process.
    const auto savedHandler = std::signal(SIGXFSZ, SIG_IGN);
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    const Status written = document.saveTo(m_folder.path() / "f.bin");
    // The limit and the handler are restored before any assertion, because a failing ASSERT
    // returns early and would otherwise leave them lowered.
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, savedHandler);

    ASSERT_FALSE(written.ok());
    EXPECT_EQ(written.error().code, EFBIG);
    EXPECT_EQ(readFile(m_folder.path() / "f.bin"), std::string(3000, 'a'));
    EXPECT_EQ(readFile(m_folder.path() / "f.bin.bak"), "older");
    EXPECT_EQ(folderNames(), (std::vector<std::string>{"f.bin", "f.bin.bak"}));
    EXPECT_TRUE(document.isModified());
}

TEST_F(ByteDocumentTest, EmptyFileOpensEditsAndSaves) {
    ByteDocument document = load("");
    EXPECT_EQ(document.size(), 0u);
    std::uint8_t byte = 0;
    // At offset 0 of an empty document there is nothing to read, so the count is 0.
    EXPECT_EQ(document.read(0, {&byte, 1}), 0u);

    // An overwrite at the end of an empty document appends, and saving over the file backs up its
    // empty content as an empty .bak.
    document.overwrite(0, bytesOf("hi"));
    ASSERT_TRUE(document.saveTo(m_folder.path() / "f.bin").ok());
    EXPECT_EQ(readFile(m_folder.path() / "f.bin"), "hi");
    EXPECT_EQ(readFile(m_folder.path() / "f.bin.bak"), "");
}

// A document made without a file has an empty path until its first save, which sets the path it
// saved to.
TEST_F(ByteDocumentTest, NewDocumentSavesToItsFirstPath) {
    ByteDocument document;
    EXPECT_TRUE(document.path().empty());
    document.insert(0, bytesOf("new"));
    ASSERT_TRUE(document.saveTo(m_folder.path() / "new.bin").ok());
    EXPECT_EQ(readFile(m_folder.path() / "new.bin"), "new");
    EXPECT_EQ(document.path(), m_folder.path() / "new.bin");
}

// Opening a file that does not exist fails with ENOENT instead of yielding an empty document.
TEST_F(ByteDocumentTest, UnopenableFileIsAnError) {
    const Result<ByteDocument> missing = ByteDocument::open(m_folder.path() / "missing.bin");
    ASSERT_FALSE(missing.ok());
    EXPECT_EQ(missing.error().code, ENOENT);
}

} // namespace
} // namespace lumetra
