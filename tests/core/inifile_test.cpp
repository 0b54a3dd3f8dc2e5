/*
 * Tests IniFile, which parses settings text into sections and keys and looks them up without
 * regard to case. It reads strings and integers with a default, and writes values either in place
 * or by appending. serialize returns the text with CRLF line ends. tryLoad reports failures, while
 * load falls back to an empty file, and save writes the text back. A file whose text cannot be
 * read must never be overwritten by a save.
 */
#include "core/config/inifile.h"
#include "core/io/atomicfile.h"
#include "tempfolder.h"

#include <climits>
#include <filesystem>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace lumetra {
namespace {

// The sample covers blanks around keys and values, commented and case-different repeats of a key,
// matched and unmatched quotes, an empty value, a line with no '=', blanks inside a section's
// brackets, and a second [IniParas] section.
const char* const kSample = "; written by hand\n"
                            "[IniParas]\n"
                            "  IniDir =  /home/u/My Pictures  \n"
                            ";Layout=5\n"
                            "Layout=2\n"
                            "layout=3\n"
                            "Quoted=\" padded \"\n"
                            "Single='x'\n"
                            "Unmatched=\"x'\n"
                            "Lone=\"\n"
                            "Empty=\n"
                            "NoEquals\n"
                            "[ font ]\n"
                            "Name=Arial\n"
                            "[IniParas]\n"
                            "Filter=4\n";

struct LookupCase {
    const char* section;
    const char* key;
    const char* expected;
};

TEST(IniFileRead, Lookup) {
    const IniFile ini = IniFile::parse(kSample);
    // "Font" finds "[ font ]", so blanks inside the brackets are trimmed and case is ignored. A
    // matching pair of double or single quotes is removed while blanks inside the pair are kept.
    // An unmatched or lone quote stays as written.
    const std::vector<LookupCase> cases = {
        {"IniParas", "IniDir", "/home/u/My Pictures"},
        {"INIPARAS", "inidir", "/home/u/My Pictures"},
        {"IniParas", "Layout", "2"}, // first occurrence; the commented one does not count
        {"IniParas", "Quoted", " padded "},
        {"IniParas", "Single", "x"},
        {"IniParas", "Unmatched", "\"x'"},
        {"IniParas", "Lone", "\""},
        {"IniParas", "Empty", ""}, // present but empty is not the default
        {"Font", "Name", "Arial"},
        {"IniParas", "Name", "default"},     // key of another section
        {"IniParas", "NoEquals", "default"}, // not a key line
        {"IniParas", "Filter", "default"},   // only the first [IniParas] is searched
        {"Missing", "Name", "default"},
    };
    for (const LookupCase& c : cases) {
        EXPECT_EQ(ini.readString(c.section, c.key, "default"), c.expected)
            << c.section << "/" << c.key;
    }
}

struct IntCase {
    const char* value;
    int expected;
};

TEST(IniFileRead, IntegersOrDefault) {
    // After trimming blanks and a quote pair, the whole value must be a decimal in int range with
    // at most one leading sign. Overflow, trailing text, hex, fractions and bare or doubled signs
    // all give the default 99.
    const std::vector<IntCase> cases = {
        {"42", 42},
        {"  -7\t", -7},
        {"+3", 3},
        {"0", 0},
        {"\"5\"", 5},
        {"2147483647", INT_MAX},
        {"-2147483648", INT_MIN},
        {"2147483648", 99},
        {"-2147483649", 99},
        {"99999999999999999999", 99},
        {"", 99},
        {"abc", 99},
        {"12abc", 99},
        {"1 2", 99},
        {"0x10", 99},
        {"1.5", 99},
        {"+", 99},
        {"-", 99},
        {"+-1", 99},
        {"--1", 99},
    };
    for (const IntCase& c : cases) {
        const IniFile ini = IniFile::parse(std::string("[S]\nk=") + c.value + "\n");
        EXPECT_EQ(ini.readInt("S", "k", 99), c.expected) << "value: " << c.value;
    }
    // Empty text has no sections, so the default is returned.
    EXPECT_EQ(IniFile::parse("").readInt("S", "k", 99), 99);
}

TEST(IniFileWrite, ChangesOnlyWhatIsWritten) {
    IniFile ini = IniFile::parse("; comment\n"
                                 "[IniParas]\n"
                                 "  LAYOUT = 2\n"
                                 "Unknown=keep me\n"
                                 "layout=3\n"
                                 "\n"
                                 "\n"
                                 "[Other]\n"
                                 "x=1");

    // The first matching key is changed in place and keeps its case, indentation and the blanks
    // around '='. The later duplicate layout=3 is left alone.
    ini.writeInt("iniparas", "Layout", 7);
    ini.writeString("IniParas", "IniDir", "/home/u");
    ini.writeString("Font", "Name", "Arial");
    ini.writeInt("Font", "Size", 12);

    // New keys go after the last key line of their section, before its blank lines. A new section
    // follows a blank line at the end, and the last line gets a CRLF even though the input had
    // none.
    EXPECT_EQ(ini.serialize(), "; comment\r\n"
                               "[IniParas]\r\n"
                               "  LAYOUT = 7\r\n"
                               "Unknown=keep me\r\n"
                               "layout=3\r\n"
                               "IniDir=/home/u\r\n"
                               "\r\n"
                               "\r\n"
                               "[Other]\r\n"
                               "x=1\r\n"
                               "\r\n"
                               "[Font]\r\n"
                               "Name=Arial\r\n"
                               "Size=12\r\n");
}

TEST(IniFileWrite, EmptyFileAndOverwrite) {
    IniFile ini;
    ini.writeString("S", "k", "v");
    // "K" matches "k", so the value is overwritten in place under the first-written name.
    ini.writeString("S", "K", "");
    EXPECT_EQ(ini.serialize(), "[S]\r\nk=\r\n");
    EXPECT_EQ(ini.readString("S", "k", "default"), "");
}

TEST(IniFileWrite, LineBreakInValueCannotAddLines) {
    IniFile ini;
    ini.writeString("S", "dir", "/tmp/a\r\n[S]\nevil=1");

    // The value reads back cut at its first line break, and neither the section nor the key that
    // followed the break exists.
    EXPECT_EQ(ini.readString("S", "dir"), "/tmp/a");
    EXPECT_EQ(ini.readString("S", "evil", "none"), "none");
}

class IniFileTest : public testing::Test {
protected:
    TempFolder m_folder;
};

TEST_F(IniFileTest, MissingFileIsEmpty) {
    // A missing file loads as empty even when its folder does not exist.
    const Result<IniFile> loaded = IniFile::tryLoad(m_folder.path() / "ini" / "config.ini");
    ASSERT_TRUE(loaded.ok());
    EXPECT_EQ(loaded->serialize(), "");
    EXPECT_EQ(
        IniFile::load(m_folder.path() / "ini" / "config.ini").readInt("IniParas", "Layout", 1), 1);
}

TEST_F(IniFileTest, UnreadableFileIsReported) {
    // A folder cannot be read as a file: tryLoad fails, and load falls back to an empty file that
    // returns defaults.
    EXPECT_FALSE(IniFile::tryLoad(m_folder.path()).ok());
    EXPECT_EQ(IniFile::load(m_folder.path()).readInt("IniParas", "Layout", 1), 1);
}

TEST_F(IniFileTest, SaveAndLoadRoundTrip) {
    const fs::path path = m_folder.path() / "ini" / "config.ini";
    ASSERT_TRUE(writeFileAtomically(path, "[IniParas]\nLayout=2\n; note\nOther=x\n").ok());

    IniFile ini = IniFile::load(path);
    ini.writeInt("IniParas", "Layout", 3);
    ASSERT_TRUE(ini.save(path).ok());

    // Saving keeps the comment and the other key, changes only Layout, and turns every LF line end
    // into CRLF.
    EXPECT_EQ(*readWholeFile(path), "[IniParas]\r\nLayout=3\r\n; note\r\nOther=x\r\n");
    const IniFile reloaded = IniFile::load(path);
    EXPECT_EQ(reloaded.readInt("IniParas", "Layout", 1), 3);
    EXPECT_EQ(reloaded.readString("IniParas", "Other"), "x");
}

} // namespace
} // namespace lumetra

namespace lumetra {
namespace {

// A settings file that cannot be read is reported and never replaced by what little a writer
// would know of it.
TEST_F(IniFileTest, FileThatCannotBeReadIsNeverReplaced) {
    static const char withZero[] = "[IniParas]\r\nA=1\0\r\nB=2\r\n";
    static const char utf16[] = "\xFF\xFE[\0I\0n\0i\0P\0a\0r\0a\0s\0]\0\r\0\n\0";
    struct Case {
        const char* name;
        std::string bytes; // empty: a folder stands in the file's place
    };
    const Case cases[] = {
        {"folder in its place", {}},
        {"zero byte", std::string(withZero, sizeof withZero - 1)},
        {"UTF-16", std::string(utf16, sizeof utf16 - 1)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempFolder folder;
        const fs::path path = folder.path() / "config.ini";
        // The folder gets a child, so it cannot be removed and replaced as an empty folder.
        if (c.bytes.empty())
            fs::create_directories(path / "inner");
        else
            folder.put("config.ini", c.bytes);

        EXPECT_FALSE(IniFile::tryLoad(path).ok());
        // load still returns a usable object that gives defaults and accepts writes, but saving it
        // must fail and leave the path exactly as it was.
        IniFile ini = IniFile::load(path);
        EXPECT_EQ(ini.readInt("IniParas", "Layout", 7), 7);
        ini.writeInt("IniParas", "Layout", 3);
        EXPECT_FALSE(ini.save(path).ok());
        if (c.bytes.empty()) {
            EXPECT_TRUE(fs::is_directory(path / "inner"));
        } else {
            EXPECT_EQ(readFile(path), c.bytes);
        }
    }
}

} // namespace
} // namespace lumetra
