// The export directory and the exported functions of the executable report.
#include "core/exe/exereport.h"
#include "core/exe/exereportlines.h"

#include <algorithm>
#include <array>

namespace lumetra {

using namespace exereport;

namespace {

// The export directory, in the order the report shows it.
constexpr std::uint32_t ExportNameField = 12;
constexpr std::uint32_t ExportFunctionsField = 28;
constexpr std::uint64_t ExportDirectorySize = 40;
constexpr std::array<Field, 9> ExportDirectoryFields{{
    {"Characteristics:      \t", 0, 4, 8},
    {"TimeDateStamp:        \t", 4, 4, 8},
    {"Base:                 \t", 16, 4, 8},
    {"Name:                 \t", ExportNameField, 4, 8},
    {"NumberOfFunctions:    \t", 20, 4, 8},
    {"NumberOfNames:        \t", 24, 4, 8},
    {"AddressOfFunctions:   \t", ExportFunctionsField, 4, 8},
    {"AddressOfNames:       \t", 32, 4, 8},
    {"AddressOfNameOrdinals:\t", 36, 4, 8},
}};

} // namespace

void WriteExportDirTable(ByteView view, std::vector<std::string>& lines) {
    if (!IsPeImage(view)) {
        return;
    }
    const PeImage image(view);
    const ByteView directory = image.DirectoryData(0);
    if (directory.empty()) {
        failSection(lines, "Can't get Export Directory!");
        return;
    }
    openSection(lines, " ", "Export Dir Table");
    if (!writeFields(directory, 0, ExportDirectoryFields, lines)) {
        return;
    }
    const auto name = nameAt(image, *readU32(directory, ExportNameField));
    if (!name) {
        cut(lines);
        return;
    }
    lines.push_back("DllName:              \t" + std::string(*name));
}

void WriteExportFunctionsTable(ByteView view, std::vector<std::string>& lines,
                               ExeEntryBudget& budget) {
    if (!IsPeImage(view)) {
        return;
    }
    const PeImage image(view);
    const ByteView directory = image.DirectoryData(0);
    const auto functionsRva = readU32(directory, ExportFunctionsField);
    const RvaPlace array = functionsRva ? image.Locate(*functionsRva) : RvaPlace();
    const ByteView functions = array.bytes;
    if (functions.empty() && !array.pastTheEnd) {
        return;
    }
    openSection(lines, " ", "Export Functions Table");
    lines.emplace_back("Ordinal \tRVA     \tFunctionName");
    if (array.pastTheEnd || directory.size() < ExportDirectorySize) {
        cut(lines);
        return;
    }
    const std::uint32_t base = *readU32(directory, 16);
    const std::uint32_t functionCount = *readU32(directory, 20);
    const std::uint32_t nameCount = *readU32(directory, 24);
    const ByteView names = image.RvaToPointer(*readU32(directory, 32));
    const ByteView nameOrdinals = image.RvaToPointer(*readU32(directory, 36));

    // The first name of each function, found once: searching the name ordinals for every
    // function would be quadratic in the number of exports. Ordinals are 16-bit, so functions
    // from 65536 on have no name.
    constexpr std::uint32_t NoName = 0xFFFFFFFF;
    std::vector<std::uint32_t> firstName(std::min<std::uint32_t>(functionCount, 0x10000), NoName);
    const std::uint64_t readableNames = std::min<std::uint64_t>(nameCount, nameOrdinals.size() / 2);
    for (std::uint32_t j = 0; j < readableNames; ++j) {
        const std::uint16_t ordinal = *readU16(nameOrdinals, 2 * std::uint64_t{j});
        if (ordinal < firstName.size() && firstName[ordinal] == NoName) {
            firstName[ordinal] = j;
        }
    }
    // A function not among the readable name ordinals could be among the rest.
    const bool ordinalsCut = readableNames < nameCount;
    // The function RVAs the array has room for; a longer count runs out of it.
    const std::uint64_t readableFunctions =
        std::min<std::uint64_t>(functionCount, functions.size() / 4);

    for (std::uint32_t i = 0; i < functionCount; ++i) {
        if (budget.spent()) {
            // What is left is counted, not read: its names could cost as much as listing them.
            if (readableFunctions > i) {
                lines.push_back(ExeEntryBudget::unlistedLine(readableFunctions - i));
            }
            if (readableFunctions < functionCount) {
                cut(lines);
            }
            return;
        }
        const auto rva = readU32(functions, 4 * std::uint64_t{i});
        if (!rva) {
            cut(lines);
            return;
        }
        if (*rva == 0) {
            budget.take(0);
            lines.emplace_back();
            continue;
        }
        std::string_view name = "-";
        const std::uint32_t j = i < firstName.size() ? firstName[i] : NoName;
        if (j != NoName) {
            const auto nameRva = readU32(names, 4 * std::uint64_t{j});
            const auto text = nameRva ? nameAt(image, *nameRva) : std::nullopt;
            if (!text) {
                cut(lines);
                return;
            }
            name = *text;
        } else if (ordinalsCut) {
            cut(lines);
            return;
        }
        std::string line;
        line.reserve(24 + name.size());
        appendHex(line, base + i, 4);
        line += "    \t";
        appendHex(line, *rva, 8);
        line += '\t';
        line += name;
        line += '\t';
        budget.take(line.size());
        lines.push_back(std::move(line));
    }
}

} // namespace lumetra
