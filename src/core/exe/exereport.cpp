#include "core/exe/exereport.h"

#include "core/exe/imagefile.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <optional>

namespace lumetra {

namespace {

constexpr std::string_view Separator =
    "-----------------------------------------------------------------------------------------";
static_assert(Separator.size() == 89);

// value in upper-case hex, zero-padded to at least minDigits (as printf's %0NlX).
void appendHex(std::string& out, std::uint32_t value, int minDigits) {
    char digits[8];
    int count = 0;
    do {
        digits[count++] = "0123456789ABCDEF"[value & 0xF];
        value >>= 4;
    } while (value != 0);
    for (int i = count; i < minDigits; ++i) {
        out += '0';
    }
    while (count > 0) {
        out += digits[--count];
    }
}

void openSection(std::vector<std::string>& lines, std::string_view blank, std::string_view title) {
    lines.emplace_back(blank);
    lines.emplace_back(title);
    lines.emplace_back(Separator);
}

void failSection(std::vector<std::string>& lines, std::string_view message) {
    openSection(lines, " ", message);
}

void cut(std::vector<std::string>& lines) {
    lines.emplace_back(ExeReportCutLine);
}

// The zero-terminated text at place; nullopt when no zero ends it within place and
// MaxExeNameLength bytes.
std::optional<std::string_view> terminatedText(ByteView place) {
    if (place.empty()) {
        return std::nullopt;
    }
    const std::size_t limit = std::min(place.size(), MaxExeNameLength + 1);
    const void* zero = std::memchr(place.data(), 0, limit);
    if (zero == nullptr) {
        return std::nullopt;
    }
    return std::string_view(reinterpret_cast<const char*>(place.data()),
                            static_cast<const std::uint8_t*>(zero) - place.data());
}

// The name at rva: empty where no section holds rva; nullopt when the file ends before the name
// or before its zero.
std::optional<std::string_view> nameAt(const PeImage& image, std::uint32_t rva) {
    const RvaPlace place = image.Locate(rva);
    if (place.pastTheEnd) {
        return std::nullopt;
    }
    if (place.bytes.empty()) {
        return std::string_view();
    }
    return terminatedText(place.bytes);
}

struct Field {
    std::string_view label;
    std::uint32_t offset;
    int width; // bytes: 2 or 4
    int digits;
};

// One line per field, label and value, read from bytes at base + offset. Stops with the cut line
// at the first field that lies past the end.
bool writeFields(ByteView bytes, std::uint64_t base, std::span<const Field> fields,
                 std::vector<std::string>& lines) {
    for (const Field& field : fields) {
        const std::optional<std::uint32_t> value =
            field.width == 2 ? std::optional<std::uint32_t>(readU16(bytes, base + field.offset))
                             : readU32(bytes, base + field.offset);
        if (!value) {
            cut(lines);
            return false;
        }
        std::string line(field.label);
        appendHex(line, *value, field.digits);
        lines.push_back(std::move(line));
    }
    return true;
}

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

constexpr std::uint64_t ImportDescriptorSize = 20;
constexpr std::uint32_t OrdinalThunk = 0x8000;

// The hint and name columns of a thunk: an ordinal, a hint/name entry or, where no section holds
// the value, an address. False when the file ends before the entry or its name ends.
bool appendThunkTarget(const PeImage& image, std::uint32_t value, std::string& line) {
    if (value >> 16 == OrdinalThunk) {
        line += "-\tOrd:";
        appendHex(line, value & 0xFFFF, 8);
        return true;
    }
    const RvaPlace entry = image.Locate(value);
    if (entry.pastTheEnd) {
        return false;
    }
    if (entry.bytes.empty()) {
        line += "-\tMemAddr:";
        appendHex(line, value, 8);
        return true;
    }
    const auto hint = readU16(entry.bytes, 0);
    const auto name = hint ? terminatedText(entry.bytes.subspan(2)) : std::nullopt;
    if (!name) {
        return false;
    }
    appendHex(line, *hint, 4);
    line += '\t';
    line += *name;
    return true;
}

// Lists the thunk array at rva. thunksLeft is shared by all descriptors: valid descriptors have
// arrays of their own, so all of them together hold no more thunks than the file has room for;
// beyond that, descriptors share arrays to blow the report up. False when the table stops.
bool WriteImportThunks(const PeImage& image, std::uint32_t rva, std::uint64_t& thunksLeft,
                       std::vector<std::string>& lines) {
    const RvaPlace array = image.Locate(rva);
    if (array.pastTheEnd) {
        cut(lines);
        return false;
    }
    const ByteView thunks = array.bytes;
    if (thunks.empty()) {
        return true;
    }
    lines.emplace_back("\tThunkRVA\tThunkValue\tHint\tFunctionName\t");
    for (std::uint64_t at = 0;; at += 4, rva += 4) {
        const auto value = readU32(thunks, at);
        if (!value || (*value != 0 && thunksLeft == 0)) {
            cut(lines);
            return false;
        }
        if (*value == 0) {
            return true;
        }
        --thunksLeft;
        std::string line = "\t";
        appendHex(line, rva, 8);
        line += '\t';
        appendHex(line, *value, 8);
        line += '\t';
        if (!appendThunkTarget(image, *value, line)) {
            cut(lines);
            return false;
        }
        line += '\t';
        lines.push_back(std::move(line));
    }
}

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
    writeFields(view, NtHeadersOffset(view) + pe::OptionalHeaderAt, OptionalHeaderFields, lines);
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
    const std::uint64_t directory =
        NtHeadersOffset(view) + pe::OptionalHeaderAt + pe::DataDirectoryAt;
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

void WriteExportFunctionsTable(ByteView view, std::vector<std::string>& lines) {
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

    for (std::uint32_t i = 0; i < functionCount; ++i) {
        const auto rva = readU32(functions, 4 * std::uint64_t{i});
        if (!rva) {
            cut(lines);
            return;
        }
        if (*rva == 0) {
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
        lines.push_back(std::move(line));
    }
}

void WriteImportTable(ByteView view, std::vector<std::string>& lines) {
    if (!IsPeImage(view)) {
        return;
    }
    const PeImage image(view);
    const ByteView descriptors = image.DirectoryData(1);
    if (descriptors.empty()) {
        failSection(lines, "Can't get ImportDesc!");
        return;
    }
    openSection(lines, " ", "Import Table");
    std::uint64_t thunksLeft = view.size() / 4;
    for (std::uint64_t at = 0;; at += ImportDescriptorSize) {
        if (descriptors.size() - at < ImportDescriptorSize) {
            cut(lines);
            return;
        }
        const std::uint32_t originalFirstThunk = *readU32(descriptors, at);
        const std::uint32_t firstThunk = *readU32(descriptors, at + 16);
        if (firstThunk == 0) {
            return;
        }
        lines.emplace_back(
            "DllName     \tFirstThunk\tTimeStamp\tForwardChin\tName    \tFirstThunk");
        const std::uint32_t nameRva = *readU32(descriptors, at + 12);
        const auto name = nameAt(image, nameRva);
        if (!name) {
            cut(lines);
            return;
        }
        std::string line(*name);
        line += '\t';
        for (const std::uint32_t value : {originalFirstThunk, *readU32(descriptors, at + 4),
                                          *readU32(descriptors, at + 8), nameRva, firstThunk}) {
            appendHex(line, value, 8);
            line += '\t';
        }
        lines.push_back(std::move(line));
        lines.emplace_back(" ");
        if (!WriteImportThunks(image, originalFirstThunk != 0 ? originalFirstThunk : firstThunk,
                               thunksLeft, lines)) {
            return;
        }
        lines.emplace_back(" ");
    }
}

void writeExeReportOf(ByteView view, std::string_view displayPath,
                      std::vector<std::string>& lines) {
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
    WriteExportFunctionsTable(view, lines);
    WriteImportTable(view, lines);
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
