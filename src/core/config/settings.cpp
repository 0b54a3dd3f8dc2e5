#include "core/config/settings.h"

#include "core/config/inifile.h"
#include "core/config/settingskeys.h"

namespace lumetra {

using namespace settingskeys;

Settings readSettings(const IniFile& ini) {
    Settings s;
    s.iniDir = ini.readString(kIniParas, kIniDir, s.iniDir);
    s.layout = ini.readInt(kIniParas, kLayout, s.layout);
    s.viewMode = ini.readInt(kIniParas, kViewMode, s.viewMode);
    s.filter = ini.readInt(kIniParas, kFilter, s.filter);
    s.showgrid = ini.readInt(kIniParas, kShowgrid, s.showgrid);
    s.showfolders = ini.readInt(kIniParas, kShowfolders, s.showfolders);
    s.saverecent = ini.readInt(kIniParas, kSaverecent, s.saverecent);
    s.retainLastSettings = ini.readInt(kIniParas, kRetainLastSettings, s.retainLastSettings);
    s.slideShowInterval = ini.readInt(kIniParas, kSlideShowInterval, s.slideShowInterval);
    s.ansiCodePage = ini.readString(kIniParas, kAnsiCodePage, s.ansiCodePage);
    s.font.name = ini.readString(kFont, kFontName, s.font.name);
    s.font.size = ini.readInt(kFont, kFontSize, s.font.size);
    s.font.color = ini.readInt(kFont, kFontColor, s.font.color);
    s.font.charset = ini.readInt(kFont, kFontCharset, s.font.charset);
    return s;
}

void writeRetainedSettings(IniFile& ini, const RetainedState& state) {
    ini.writeString(kIniParas, kIniDir, state.iniDir);
    ini.writeInt(kIniParas, kShowgrid, state.showGrid ? 1 : 0);
    ini.writeInt(kIniParas, kViewMode, state.viewMode);
    ini.writeInt(kIniParas, kLayout, state.layout);
    ini.writeInt(kIniParas, kFilter, state.filter);
    ini.writeInt(kIniParas, kShowfolders, state.showFolders ? 1 : 0);
    ini.writeString(kFont, kFontName, state.font.name);
    ini.writeInt(kFont, kFontSize, state.font.size);
    ini.writeInt(kFont, kFontColor, state.font.color);
    ini.writeInt(kFont, kFontCharset, state.font.charset);
}

} // namespace lumetra
