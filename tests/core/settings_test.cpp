/*
 * Checks how readSettings fills Settings from an IniFile and how writeRetainedSettings stores the
 * view state back. The cases cover the defaults when the file is absent, each key read from its
 * own section, and switches that count as on only when exactly 1, with non-numbers falling back to
 * the default. They also cover a round trip of the retained state, and that writing it leaves the
 * keys the settings dialog owns untouched.
 */
#include "core/config/inifile.h"
#include "core/config/settings.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace lumetra {
namespace {

TEST(Settings, FirstStartUsesDefaults) {
    // A path that cannot exist gives an empty ini, so every value below is a default.
    const Settings s =
        readSettings(IniFile::load(std::filesystem::path("/nonexistent/lumetra/ini/config.ini")));

    EXPECT_EQ(s.iniDir, "");
    EXPECT_EQ(s.layout, 1);
    EXPECT_EQ(s.viewMode, 0);
    EXPECT_EQ(s.filter, 0);
    EXPECT_EQ(s.showgrid, 1);
    EXPECT_EQ(s.showfolders, 1);
    EXPECT_EQ(s.saverecent, 1);
    EXPECT_EQ(s.retainLastSettings, 1);
    EXPECT_EQ(s.slideShowInterval, 4);
    EXPECT_EQ(s.ansiCodePage, "windows-1252");
    EXPECT_EQ(s.font.name, "MS Sans Serif");
    EXPECT_EQ(s.font.size, 10);
    EXPECT_EQ(s.font.color, 0);
    EXPECT_EQ(s.font.charset, 0);
    // The accessors agree with the raw defaults of 1.
    EXPECT_TRUE(s.showGrid());
    EXPECT_TRUE(s.showFolders());
    EXPECT_TRUE(s.keepHistory());
    EXPECT_TRUE(s.retainSettings());
}

// Every value differs from its default, so a key read from the wrong place shows.
TEST(Settings, ReadsEveryKey) {
    // Sections and keys are spelled here as "[font]", "[iniparas]" and "NAME", unlike the "Font"
    // and "IniParas" read back further down, so the reader must find them whatever their case.
    const Settings s = readSettings(IniFile::parse("[font]\n"
                                                   "NAME=Courier New\n"
                                                   "Size=14\n"
                                                   "Color=255\n"
                                                   "Charset=204\n"
                                                   "[iniparas]\n"
                                                   "IniDir=/home/u/Pictures\n"
                                                   "Layout=3\n"
                                                   "ViewMode=2\n"
                                                   "Filter=5\n"
                                                   "Showgrid=0\n"
                                                   "Showfolders=0\n"
                                                   "Saverecent=0\n"
                                                   "RetainLastSettings=0\n"
                                                   "SlideShowInterval=9\n"
                                                   "AnsiCodePage=windows-1251\n"));

    EXPECT_EQ(s.iniDir, "/home/u/Pictures");
    EXPECT_EQ(s.layout, 3);
    EXPECT_EQ(s.viewMode, 2);
    EXPECT_EQ(s.filter, 5);
    EXPECT_EQ(s.slideShowInterval, 9);
    EXPECT_EQ(s.ansiCodePage, "windows-1251");
    EXPECT_FALSE(s.showGrid());
    EXPECT_FALSE(s.showFolders());
    EXPECT_FALSE(s.keepHistory());
    EXPECT_FALSE(s.retainSettings());
    EXPECT_EQ(s.font.name, "Courier New");
    EXPECT_EQ(s.font.size, 14);
    EXPECT_EQ(s.font.color, 255);
    EXPECT_EQ(s.font.charset, 204);
}

TEST(Settings, SwitchIsOnOnlyWhenOne) {
    // Only 1 turns a switch on; 0, 2, negative and larger values all leave it off.
    for (const int value : {0, 2, -1, 10}) {
        EXPECT_FALSE(Settings::isTrue(value)) << value;
    }
    EXPECT_TRUE(Settings::isTrue(1));

    const Settings s = readSettings(IniFile::parse("[IniParas]\nShowgrid=2\nShowfolders=x\n"));
    // The raw value is kept as read; only the accessor narrows it to on or off.
    EXPECT_EQ(s.showgrid, 2);
    EXPECT_FALSE(s.showGrid());
    EXPECT_TRUE(s.showFolders()); // not a number: the default 1
}

// Every field differs from its default and iniDir holds a space, so a dropped key or a value cut
// at the space would show in the read-back.
RetainedState sampleState() {
    RetainedState state;
    state.iniDir = "/home/u/My Files";
    state.showGrid = false;
    state.viewMode = 3;
    state.layout = 2;
    state.filter = 4;
    state.showFolders = false;
    state.font = FontSettings{"DejaVu Sans", 12, 16711680, 1};
    return state;
}

TEST(Settings, RetainedStateReadsBack) {
    IniFile ini;
    writeRetainedSettings(ini, sampleState());
    const Settings s = readSettings(ini);

    EXPECT_EQ(s.iniDir, "/home/u/My Files");
    // Switches written as false read back as 0.
    EXPECT_EQ(s.showgrid, 0);
    EXPECT_EQ(s.viewMode, 3);
    EXPECT_EQ(s.layout, 2);
    EXPECT_EQ(s.filter, 4);
    EXPECT_EQ(s.showfolders, 0);
    EXPECT_EQ(s.font.name, "DejaVu Sans");
    EXPECT_EQ(s.font.size, 12);
    EXPECT_EQ(s.font.color, 16711680);
    EXPECT_EQ(s.font.charset, 1);
    // Numbers are stored as decimal text in the Font and IniParas sections.
    EXPECT_EQ(ini.readString("Font", "Color"), "16711680");
    EXPECT_EQ(ini.readString("IniParas", "Showgrid"), "0");
}

// writeRetainedSettings owns only the view state: it overwrites Layout, from 1 to 2, but keeps the
// dialog's keys as they were.
TEST(Settings, RetainedStateLeavesDialogKeysAlone) {
    IniFile ini = IniFile::parse("[IniParas]\n"
                                 "Saverecent=0\n"
                                 "RetainLastSettings=0\n"
                                 "SlideShowInterval=9\n"
                                 "Layout=1\n");
    writeRetainedSettings(ini, sampleState());
    EXPECT_EQ(ini.readString("IniParas", "Saverecent"), "0");
    EXPECT_EQ(ini.readString("IniParas", "RetainLastSettings"), "0");
    EXPECT_EQ(ini.readString("IniParas", "SlideShowInterval"), "9");
    EXPECT_EQ(ini.readInt("IniParas", "Layout", 0), 2);

    // On an empty ini it must not create the dialog's keys either; readString returns its third
    // argument when a key is absent.
    IniFile fresh;
    writeRetainedSettings(fresh, sampleState());
    for (const char* key : {"Saverecent", "RetainLastSettings", "SlideShowInterval"}) {
        EXPECT_EQ(fresh.readString("IniParas", key, "absent"), "absent") << key;
    }
}

} // namespace
} // namespace lumetra
