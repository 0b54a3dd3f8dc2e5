#pragma once

#include "core/config/fontsettings.h"
#include "core/config/retainedstate.h"

#include <string>

namespace lumetra {

class IniFile;

// The values of config.ini as stored; the member initialisers are the defaults of a first
// start. Switches are kept as the stored integers and read through the accessors.
struct Settings {
    std::string iniDir;
    int layout = 1;
    int viewMode = 0;
    int filter = 0;
    int showgrid = 1;
    int showfolders = 1;
    int saverecent = 1;
    int retainLastSettings = 1;
    int slideShowInterval = 4;
    // Decodes file text and names that are not valid UTF-8; read only, no dialog sets it.
    std::string ansiCodePage = "windows-1252";
    FontSettings font;

    // A switch is on only when it is exactly 1: Showgrid=2 means off.
    static bool isTrue(int value) { return value == 1; }

    bool showGrid() const { return isTrue(showgrid); }
    bool showFolders() const { return isTrue(showfolders); }
    bool keepHistory() const { return isTrue(saverecent); }
    bool retainSettings() const { return isTrue(retainLastSettings); }
};

Settings readSettings(const IniFile& ini);

// Leaves Saverecent, RetainLastSettings and SlideShowInterval alone: those change only in
// the settings dialogs.
void writeRetainedSettings(IniFile& ini, const RetainedState& state);

} // namespace lumetra
