#pragma once

#include "core/archive/archiveentry.h"

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace lumetra {

// The columns of the archive view, in order.
inline constexpr std::array<std::string_view, 13> ArchiveColumnTitles = {
    "Filename", "File Type", "Packed",      "Unpacked",  "Ratio",        "Folder", "Date / Time",
    "Attr",     "CRC",       "File Offset", "Encrypted", "File Comment", "Method"};

// The cells of an entry's row, empty where the entry lacks the field:
// name; "EXT File" (the upper-case extension; "File" without one, "File Folder" for folders);
// packed and unpacked size; ratio "NN%" (the share saved, rounded, never below 0); folder;
// date "MM/DD/YY hh:mm am" in local time; "R___A (33)"; CRC as 8 upper-case hex digits (an LHA
// CRC-16 as 4); offset;
// "Yes"/"No"; comment; method.
std::array<std::string, 13> archiveRowCells(const ArchiveEntry& entry);

// "MM/DD/YY hh:mm am" in local time.
std::string archiveDateText(std::int64_t seconds);

} // namespace lumetra
