#pragma once

#include "core/exe/exeentrybudget.h"
#include "core/exe/peimage.h"

#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

// The "executable information" report: a Windows PE file's headers, sections, data
// directory, exports and imports as lines of text. Numbers are upper-case hex; names are the
// file's bytes as they are.
namespace lumetra {

// Where the file ends, or a table or name runs out of the raw data of its section, before a
// section of the report is complete, that section stops with this line and the next one starts
// as usual. So do names longer than MaxExeNameLength, and import thunks beyond the number the
// file has room for (descriptors sharing one array). A table that stops at the ExeEntryBudget
// instead ends with the budget's line that counts what it left out.
inline constexpr std::string_view ExeReportCutLine =
    "... the file ends here (truncated or damaged).";

// Names longer than this are taken for damage: real export and import names, decorated C++ ones
// included, stay well below it, and it keeps a hostile file from making many lines huge.
inline constexpr std::size_t MaxExeNameLength = 4096;

// Appends the report of the file at path to lines: "Failed to load file!" when it cannot be
// read whole (see ReadImageFile), "The file is not a PE file!" when it is no PE image. A PE32+
// (64-bit) image is read with its own layout: ImageBase and thunks of 16 digits, no BaseOfData.
void WriteExeReport(const std::filesystem::path& path, std::vector<std::string>& lines);

// The report of bytes already in memory, titled with displayPath; its export and import tables
// share the budget.
void writeExeReportOf(ByteView view, std::string_view displayPath, std::vector<std::string>& lines,
                      ExeEntryBudget budget = ExeEntryBudget());

// The sections of the report, each read afresh from view.
void WriteFileHeaderInfo(ByteView view, std::vector<std::string>& lines);
void WriteOptionHeaderInfo(ByteView view, std::vector<std::string>& lines);
void WriteSectionTable(ByteView view, std::vector<std::string>& lines);
void WriteDataDirectory(ByteView view, std::vector<std::string>& lines);
void WriteExportDirTable(ByteView view, std::vector<std::string>& lines);
void WriteExportFunctionsTable(ByteView view, std::vector<std::string>& lines,
                               ExeEntryBudget& budget);
void WriteImportTable(ByteView view, std::vector<std::string>& lines, ExeEntryBudget& budget);

} // namespace lumetra
