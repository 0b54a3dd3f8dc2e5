#pragma once

#include <string_view>

// Section and key names of config.ini, shared by the readers and the settings dialogs.
namespace lumetra::settingskeys {

inline constexpr std::string_view kIniParas = "IniParas";
inline constexpr std::string_view kIniDir = "IniDir";
inline constexpr std::string_view kLayout = "Layout";
inline constexpr std::string_view kViewMode = "ViewMode";
inline constexpr std::string_view kFilter = "Filter";
inline constexpr std::string_view kShowgrid = "Showgrid";
inline constexpr std::string_view kShowfolders = "Showfolders";
inline constexpr std::string_view kSaverecent = "Saverecent";
inline constexpr std::string_view kRetainLastSettings = "RetainLastSettings";
inline constexpr std::string_view kSlideShowInterval = "SlideShowInterval";
inline constexpr std::string_view kAnsiCodePage = "AnsiCodePage";

inline constexpr std::string_view kFont = "Font";
inline constexpr std::string_view kFontName = "Name";
inline constexpr std::string_view kFontSize = "Size";
inline constexpr std::string_view kFontColor = "Color";
inline constexpr std::string_view kFontCharset = "Charset";

} // namespace lumetra::settingskeys
