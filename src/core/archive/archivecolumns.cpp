#include "core/archive/archivecolumns.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <ctime>

namespace lumetra {

namespace {

std::string typeText(const ArchiveEntry& entry) {
    if (entry.isDirectory) {
        return "File Folder";
    }
    const std::size_t dot = entry.name.rfind('.');
    if (dot == std::string::npos || dot == 0 || dot + 1 == entry.name.size()) {
        return "File";
    }
    std::string extension = entry.name.substr(dot + 1);
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    return extension + " File";
}

std::string ratioText(const ArchiveEntry& entry) {
    if (!entry.packedSize || !entry.unpackedSize) {
        return {};
    }
    const double packed = static_cast<double>(*entry.packedSize);
    const double unpacked = static_cast<double>(*entry.unpackedSize);
    const double saved = unpacked > 0 ? 100.0 * (1.0 - packed / unpacked) : 0.0;
    return std::to_string(static_cast<int>(std::max(0.0, saved) + 0.5)) + "%";
}

} // namespace

std::string archiveDateText(std::int64_t seconds) {
    const std::time_t time = static_cast<std::time_t>(seconds);
    std::tm local{};
    if (localtime_r(&time, &local) == nullptr) {
        return {};
    }
    const int hour = local.tm_hour % 12 == 0 ? 12 : local.tm_hour % 12;
    char text[32];
    std::snprintf(text, sizeof text, "%02d/%02d/%02d %02d:%02d %s", local.tm_mon + 1, local.tm_mday,
                  local.tm_year % 100, hour, local.tm_min, local.tm_hour < 12 ? "am" : "pm");
    return text;
}

std::array<std::string, 13> archiveRowCells(const ArchiveEntry& entry) {
    const auto number = [](const auto& value) {
        return value ? std::to_string(*value) : std::string();
    };
    std::string crc;
    char hex[9];
    if (entry.crc32) {
        std::snprintf(hex, sizeof hex, "%08X", static_cast<unsigned>(*entry.crc32));
        crc = hex;
    } else if (entry.crc16) {
        std::snprintf(hex, sizeof hex, "%04X", static_cast<unsigned>(*entry.crc16));
        crc = hex;
    }
    return {entry.name,
            typeText(entry),
            number(entry.packedSize),
            number(entry.unpackedSize),
            ratioText(entry),
            entry.folder,
            entry.modified ? archiveDateText(*entry.modified) : std::string(),
            entry.attributes ? entry.attributeText + " (" + std::to_string(*entry.attributes) + ")"
                             : std::string(),
            crc,
            number(entry.offset),
            entry.encrypted ? "Yes" : "No",
            entry.comment,
            entry.method};
}

} // namespace lumetra
