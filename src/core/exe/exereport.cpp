#include "core/exe/exereport.h"

#include "core/exe/exereportlines.h"
#include "core/exe/imagefile.h"

#include <array>
#include <cstring>

namespace lumetra {

using namespace exereport;

namespace {

constexpr std::array<Field, 7> FileHeaderFields{{
    {"Machine:             \t", 0, 2, 4},
    {"NumberOfSections:    \t", 2, 2, 4},
    {"TimeDateStamp:       \t", 4, 4, 8},
    {"PointerToSymbolTable:\t", 8, 4, 8},
    {"NumberOfSymbols:     \t", 12, 4, 8},
    {"SizeOfOptionalHeader:\t", 16, 2, 4},
    {"Characteristics:     \t", 18, 2, 4},
}};

constexpr std::array<Field, 11> OptionalHeaderFields{{
    {"AddressOfEntryPoint:\t", 16, 4, 8},
    {"ImageBase:          \t", 28, 4, 8},
    {"BaseOfCode:         \t", 20, 4, 8},
    {"BaseOfData:         \t", 24, 4, 8},
    {"SizeOfImage:        \t", 56, 4, 8},
    {"SizeOfHeaders:      \t", 60, 4, 8},
    {"SectionAlignment:   \t", 32, 4, 8},
    {"FileAlignment:      \t", 36, 4, 8},
    {"Subsystem:          \t", 68, 2, 8},
    {"CheckSum:           \t", 64, 4, 4},
    {"DllCharacteristics: \t", 70, 2, 4},
}};

// PE32+: ImageBase is 64-bit where PE32 has BaseOfData and its own ImageBase; a PE32+ image has
// no BaseOfData, so its line is left out rather than shown with bytes of ImageBase.
constexpr std::array<Field, 10> OptionalHeader64Fields{{
    {"AddressOfEntryPoint:\t", 16, 4, 8},
    {"ImageBase:          \t", 24, 8, 16},
    {"BaseOfCode:         \t", 20, 4, 8},
    {"SizeOfImage:        \t", 56, 4, 8},
    {"SizeOfHeaders:      \t", 60, 4, 8},
    {"SectionAlignment:   \t", 32, 4, 8},
    {"FileAlignment:      \t", 36, 4, 8},
    {"Subsystem:          \t", 68, 2, 8},
    {"CheckSum:           \t", 64, 4, 4},
    {"DllCharacteristics: \t", 70, 2, 4},
}};

} // namespace

void WriteFileHeaderInfo(ByteView view, std::vector<std::string>& lines) {
    if (!IsPeImage(view)) {
        failSection(lines, "Unable to get FileHeaderInfo!");
        return;
    }
    openSection(lines, " ", "FileHeaderInfo");
    writeFields(view, NtHeadersOffset(view) + pe::FileHeaderAt, FileHeaderFields, lines);
}

void WriteOptionHeaderInfo(ByteView view, std::vector<std::string>& lines) {
    if (!IsPeImage(view)) {
        failSection(lines, "Unable to get OptionHeaderInfo!");
        return;
    }
    openSection(lines, "  ", "OptionHeaderInfo");
    const std::uint64_t header = NtHeadersOffset(view) + pe::OptionalHeaderAt;
    if (IsPe32Plus(view)) {
        writeFields(view, header, OptionalHeader64Fields, lines);
    } else {
        writeFields(view, header, OptionalHeaderFields, lines);
    }
}

void WriteSectionTable(ByteView view, std::vector<std::string>& lines) {
    if (!IsPeImage(view)) {
        return;
    }
    openSection(lines, " ", "Section Table");
    lines.emplace_back("Name    \tVAddress\tVSize   \tROffset \tRSize   \tFlags\t");
    const std::uint64_t nt = NtHeadersOffset(view);
    const auto count = readU16(view, nt + pe::FileHeaderAt + 2);
    const auto optionalSize = readU16(view, nt + pe::FileHeaderAt + 16);
    if (!count || !optionalSize) {
        cut(lines);
        return;
    }
    const std::uint64_t table = nt + pe::OptionalHeaderAt + *optionalSize;
    for (std::uint64_t i = 0; i < *count; ++i) {
        const std::uint64_t header = table + i * pe::SectionHeaderSize;
        if (header > view.size() || view.size() - header < pe::SectionHeaderSize) {
            cut(lines);
            return;
        }
        const auto* name = reinterpret_cast<const char*>(view.data() + header);
        std::string line(name, strnlen(name, 8));
        line += "\t\t";
        for (const std::uint64_t field : {12, 8, 20, 16, 36}) {
            appendHex(line, *readU32(view, header + field), 8);
            line += '\t';
        }
        lines.push_back(std::move(line));
    }
}

void WriteDataDirectory(ByteView view, std::vector<std::string>& lines) {
    if (!IsPeImage(view)) {
        return;
    }
    openSection(lines, " ", "Data Directory");
    lines.emplace_back("Name\tExpTable\tImpTable\tResource\tException\tSecurity\tRelotion\tDebug\t"
                       "\tCopyright\tGlobalptr\tTlsTable\tLoadconfig\tIAT\t\tBoundImport\tCOM\t"
                       "\tDelayImport\tNoUse\t");
    const std::uint64_t directory = DataDirectoryOffset(view);
    for (const auto& [label, field] : {std::pair{"RVA\t", 0}, std::pair{"Size\t", 4}}) {
        std::string line = label;
        for (int n = 0; n < pe::DataDirectoryCount; ++n) {
            const auto value = readU32(view, directory + 8 * static_cast<std::uint64_t>(n) + field);
            if (!value) {
                cut(lines);
                return;
            }
            appendHex(line, *value, 8);
            line += '\t';
        }
        lines.push_back(std::move(line));
    }
}

void writeExeReportOf(ByteView view, std::string_view displayPath, std::vector<std::string>& lines,
                      ExeEntryBudget budget) {
    if (!IsPeImage(view)) {
        lines.emplace_back("The file is not a PE file!");
        return;
    }
    lines.push_back("PE FORMAT FILE INFOMATION OF " + std::string(displayPath));
    lines.emplace_back(Separator);
    WriteFileHeaderInfo(view, lines);
    WriteOptionHeaderInfo(view, lines);
    WriteSectionTable(view, lines);
    WriteDataDirectory(view, lines);
    WriteExportDirTable(view, lines);
    WriteExportFunctionsTable(view, lines, budget);
    WriteImportTable(view, lines, budget);
}

void WriteExeReport(const std::filesystem::path& path, std::vector<std::string>& lines) {
    const auto bytes = ReadImageFile(path);
    if (!bytes) {
        lines.emplace_back("Failed to load file!");
        return;
    }
    writeExeReportOf(ByteView(*bytes), path.string(), lines);
}

} // namespace lumetra
