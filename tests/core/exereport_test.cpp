#include "core/exe/exereport.h"
#include "core/exe/imagefile.h"
#include "core/exe/peimage.h"
#include "pefixture.h"
#include "referencedecoder.h"
#include "shrinkingfile.h"
#include "tempfolder.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <gtest/gtest.h>
#include <map>
#include <optional>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace fs = std::filesystem;

namespace lumetra {
namespace {

using namespace pefixture;
using Lines = std::vector<std::string>;

const std::string Separator(89, '-');
const std::string Cut(ExeReportCutLine);

Lines reportOf(std::span<const std::uint8_t> bytes, std::string_view path = "tiny.dll") {
    Lines lines;
    writeExeReportOf(bytes, path, lines);
    return lines;
}

Lines reportOfFile(const fs::path& path) {
    Lines lines;
    WriteExeReport(path, lines);
    return lines;
}

std::string_view asText(const Bytes& bytes) {
    return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

Lines join(std::initializer_list<Lines> parts) {
    Lines all;
    for (const Lines& part : parts) {
        all.insert(all.end(), part.begin(), part.end());
    }
    return all;
}

// The lines of the section titled `title` after its separator, up to the next section.
Lines sectionBody(const Lines& lines, std::string_view title) {
    for (std::size_t i = 0; i + 1 < lines.size(); ++i) {
        if (lines[i] != title || lines[i + 1] != Separator) {
            continue;
        }
        Lines body;
        for (std::size_t k = i + 2; k < lines.size(); ++k) {
            if (k + 2 < lines.size() && lines[k + 2] == Separator) {
                break;
            }
            body.push_back(lines[k]);
        }
        return body;
    }
    ADD_FAILURE() << "no section \"" << title << "\"";
    return {};
}

const Lines ExportDirFields = {
    "Characteristics:      \t00000000", "TimeDateStamp:        \t12345678",
    "Base:                 \t00000005", "Name:                 \t00002100",
    "NumberOfFunctions:    \t00000004", "NumberOfNames:        \t00000003",
    "AddressOfFunctions:   \t00002028", "AddressOfNames:       \t00002038",
    "AddressOfNameOrdinals:\t00002044",
};
const std::string FunctionsColumns = "Ordinal \tRVA     \tFunctionName";
const std::string DescriptorColumns =
    "DllName     \tFirstThunk\tTimeStamp\tForwardChin\tName    \tFirstThunk";
const std::string ThunkColumns = "\tThunkRVA\tThunkValue\tHint\tFunctionName\t";
const std::string SectionColumns = "Name    \tVAddress\tVSize   \tROffset \tRSize   \tFlags\t";
const std::string DirectoryColumns =
    "Name\tExpTable\tImpTable\tResource\tException\tSecurity\tRelotion\tDebug\t\tCopyright\t"
    "Globalptr\tTlsTable\tLoadconfig\tIAT\t\tBoundImport\tCOM\t\tDelayImport\tNoUse\t";
const Lines KernelImports = {
    DescriptorColumns,
    "KERNEL32.dll\t000020A0\t00000000\t00000000\t00002130\t000020C0\t",
    " ",
    ThunkColumns,
    "\t000020A0\t00002150\t0123\tGetTickCount\t",
    "\t000020A4\t80000010\t-\tOrd:00000010\t",
    "\t000020A8\t00401000\t-\tMemAddr:00401000\t",
    "\t000020AC\t80012150\t-\tMemAddr:80012150\t",
    " ",
};

// The report of tinyDll(), written out by hand.
Lines tinyReport(const std::string& path) {
    return join({
        {"PE FORMAT FILE INFOMATION OF " + path, Separator},
        {" ", "FileHeaderInfo", Separator, "Machine:             \t014C",
         "NumberOfSections:    \t0002", "TimeDateStamp:       \t5F5E1000",
         "PointerToSymbolTable:\t00000000", "NumberOfSymbols:     \t00000000",
         "SizeOfOptionalHeader:\t00E0", "Characteristics:     \t2102"},
        {"  ", "OptionHeaderInfo", Separator, "AddressOfEntryPoint:\t00001010",
         "ImageBase:          \t10000000", "BaseOfCode:         \t00001000",
         "BaseOfData:         \t00002000", "SizeOfImage:        \t00003000",
         "SizeOfHeaders:      \t00000200", "SectionAlignment:   \t00001000",
         "FileAlignment:      \t00000200", "Subsystem:          \t00000002",
         "CheckSum:           \t3A2F1", "DllCharacteristics: \t0140"},
        {" ", "Section Table", Separator, SectionColumns,
         ".text\t\t00001000\t00000030\t00000200\t00000200\t60000020\t",
         ".rdata$x\t\t00002000\t00000180\t00000400\t00000200\t40000040\t"},
        {" ", "Data Directory", Separator, DirectoryColumns,
         "RVA\t00002000\t00002060\t00000000\t00000000\t00000000\t00000000\t00000000\t00000000\t"
         "00000000\t00000000\t00000000\t00000000\t000020C0\t00000000\t00000000\t00000000\t",
         "Size\t0000004A\t0000003C\t00000000\t00000000\t00000000\t00000000\t00000000\t00000000\t"
         "00000000\t00000000\t00000000\t00000000\t00000028\t00000000\t00000000\t00000000\t"},
        {" ", "Export Dir Table", Separator},
        ExportDirFields,
        {"DllName:              \ttiny.dll"},
        {" ", "Export Functions Table", Separator, FunctionsColumns, "0005    \t00001000\tbeta\t",
         "", "0007    \t00001010\talpha\t", "0008    \t00001020\t-\t"},
        {" ", "Import Table", Separator},
        KernelImports,
        {DescriptorColumns, "USER32.dll\t00000000\t00000000\t00000000\t00002140\t000020E0\t", " ",
         ThunkColumns, "\t000020E0\t00002170\t01F4\tMessageBoxA\t", " "},
    });
}

TEST(ExeReport, TinyDllGivesTheExactReport) {
    TempFolder folder;
    const fs::path file = folder.put("tiny.dll", asText(tinyDll()));
    EXPECT_EQ(reportOfFile(file), tinyReport(file.string()));
}

struct RefusedFile {
    const char* name;
    std::optional<std::string> bytes; // none: no such file; the folder itself for "Folder"
    const char* line;
};

std::string mzWithNtAt(std::uint32_t nt, std::size_t size) {
    Bytes bytes(size, 0);
    put(bytes, 0, 0x5A4D, 2);
    put(bytes, 60, nt);
    return std::string(asText(bytes));
}

class ExeReportRefuses : public testing::TestWithParam<RefusedFile> {};

TEST_P(ExeReportRefuses, WithOneLine) {
    TempFolder folder;
    fs::path file = folder.path() / "missing.exe";
    if (GetParam().bytes) {
        file = folder.put("file.exe", *GetParam().bytes);
    } else if (std::string_view(GetParam().name) == "Folder") {
        file = folder.path();
    }
    EXPECT_EQ(reportOfFile(file), Lines{GetParam().line});
}

Bytes withNtSignature(std::uint32_t signature) {
    Bytes bytes(0x80, 0);
    put(bytes, 0, 0x5A4D, 2);
    put(bytes, 60, 0x40);
    put(bytes, 0x40, signature);
    return bytes;
}

INSTANTIATE_TEST_SUITE_P(
    ExeReport, ExeReportRefuses,
    testing::Values(
        RefusedFile{"Empty", std::string(), "Failed to load file!"},
        RefusedFile{"Missing", std::nullopt, "Failed to load file!"},
        RefusedFile{"Folder", std::nullopt, "Failed to load file!"},
        RefusedFile{"Text", std::string("MZ is how it starts, but this is a text file\n"),
                    "The file is not a PE file!"},
        RefusedFile{"TwoBytesMz", std::string("MZ"), "The file is not a PE file!"},
        RefusedFile{"MzWithoutPe", mzWithNtAt(0x40, 0x200), "The file is not a PE file!"},
        RefusedFile{"NtPastTheEnd", mzWithNtAt(0x200, 0x200), "The file is not a PE file!"},
        RefusedFile{"SignatureCutAtTheEnd", mzWithNtAt(0x1FE, 0x200) + "PE",
                    "The file is not a PE file!"},
        RefusedFile{"NtAtFourGigabytes", mzWithNtAt(0xFFFFFFFE, 0x200),
                    "The file is not a PE file!"},
        RefusedFile{"NeSignature", std::string(asText(withNtSignature(0x454E))),
                    "The file is not a PE file!"}),
    [](const testing::TestParamInfo<RefusedFile>& info) { return info.param.name; });

// A file cut anywhere gives the report of the whole file up to the point where a section meets
// the cut; that section says so, or that its directory is missing. The last byte the report
// reads is the zero after "MessageBoxA".
TEST(ExeReport, CutFilesReportUpToTheCut) {
    const Bytes image = tinyDll();
    const Lines whole = tinyReport("tiny.dll");
    const std::size_t used = tiny::at(0x2172) + std::string_view("MessageBoxA").size() + 1;
    for (std::size_t size = 0; size <= image.size(); ++size) {
        SCOPED_TRACE("cut at " + std::to_string(size));
        const GuardedBytes bytes(ByteView(image).first(size));
        const Lines lines = reportOf(bytes.view());
        if (size >= used) {
            EXPECT_EQ(lines, whole);
            continue;
        }
        const auto differs = std::mismatch(lines.begin(), lines.end(), whole.begin(), whole.end());
        ASSERT_NE(differs.first, lines.end());
        EXPECT_TRUE(*differs.first == Cut || *differs.first == "Can't get Export Directory!" ||
                    *differs.first == "Can't get ImportDesc!" ||
                    *differs.first == "The file is not a PE file!")
            << *differs.first;
    }
}

TEST(ExeReport, SectionsAfterACutStillOpen) {
    const Bytes image = tinyDll();
    const GuardedBytes bytes(ByteView(image).first(FileHeader + 10));
    EXPECT_EQ(reportOf(bytes.view()), (Lines{"PE FORMAT FILE INFOMATION OF tiny.dll",
                                             Separator,
                                             " ",
                                             "FileHeaderInfo",
                                             Separator,
                                             "Machine:             \t014C",
                                             "NumberOfSections:    \t0002",
                                             "TimeDateStamp:       \t5F5E1000",
                                             Cut,
                                             "  ",
                                             "OptionHeaderInfo",
                                             Separator,
                                             Cut,
                                             " ",
                                             "Section Table",
                                             Separator,
                                             SectionColumns,
                                             Cut,
                                             " ",
                                             "Data Directory",
                                             Separator,
                                             DirectoryColumns,
                                             Cut,
                                             " ",
                                             "Can't get Export Directory!",
                                             Separator,
                                             " ",
                                             "Can't get ImportDesc!",
                                             Separator}));
}

struct Damage {
    const char* name;
    void (*patch)(Bytes&);
    const char* title;
    Lines body;
};

// "abcd" with no zero up to the end of the file.
void putUnterminatedAtTheEnd(Bytes& image) {
    std::memcpy(image.data() + tiny::at(0x21FC), "abcd", 4);
}

Lines exportFieldsWith(std::size_t field, const std::string& value) {
    Lines fields = ExportDirFields;
    fields[field] = fields[field].substr(0, fields[field].find('\t') + 1) + value;
    return fields;
}

class ExeReportDamage : public testing::TestWithParam<Damage> {};

TEST_P(ExeReportDamage, StopsItsSection) {
    Bytes image = tinyDll();
    GetParam().patch(image);
    const GuardedBytes bytes(image);
    EXPECT_EQ(sectionBody(reportOf(bytes.view()), GetParam().title), GetParam().body);
}

INSTANTIATE_TEST_SUITE_P(
    ExeReport, ExeReportDamage,
    testing::Values(
        Damage{"FunctionsRunOutOfTheirSection",
               [](Bytes& image) {
                   put(image, tiny::at(tiny::ExportDirectory) + 28, 0x21F8);
                   put(image, tiny::at(0x21F8), 0x1000);
                   put(image, tiny::at(0x21FC), 0x1010);
               },
               "Export Functions Table",
               {FunctionsColumns, "0005    \t00001000\tbeta\t", "0006    \t00001010\t-\t", Cut}},
        Damage{"NameOrdinalsRunOut",
               [](Bytes& image) {
                   put(image, tiny::at(tiny::ExportDirectory) + 36, 0x21FE);
                   put(image, tiny::at(0x21FE), 2, 2);
               },
               "Export Functions Table",
               {FunctionsColumns, Cut}},
        Damage{"NamesRunOut",
               [](Bytes& image) {
                   put(image, tiny::at(tiny::ExportDirectory) + 32, 0x21FC);
                   put(image, tiny::at(0x21FC), 0x2110);
                   put(image, tiny::at(tiny::NameOrdinals), 0, 2);
                   put(image, tiny::at(tiny::NameOrdinals) + 2, 2, 2);
               },
               "Export Functions Table",
               {FunctionsColumns, "0005    \t00001000\talpha\t", "", Cut}},
        Damage{"UnterminatedFunctionName",
               [](Bytes& image) {
                   put(image, tiny::at(tiny::Names) + 4, 0x21FC);
                   putUnterminatedAtTheEnd(image);
               },
               "Export Functions Table",
               {FunctionsColumns, Cut}},
        Damage{"UnterminatedDllNameAtTheFileEnd",
               [](Bytes& image) {
                   put(image, tiny::at(tiny::ExportDirectory) + 12, 0x21FC);
                   putUnterminatedAtTheEnd(image);
               },
               "Export Dir Table", join({exportFieldsWith(3, "000021FC"), {Cut}})},
        // The file goes on with a zero at 0x400, but that byte belongs to the next section.
        Damage{"DllNameRunsIntoTheNextSection",
               [](Bytes& image) {
                   put(image, tiny::at(tiny::ExportDirectory) + 12, 0x11FE);
                   std::memcpy(image.data() + tiny::at(0x11FE), "ab", 2);
               },
               "Export Dir Table", join({exportFieldsWith(3, "000011FE"), {Cut}})},
        Damage{"ExportDirectoryCutByItsSection",
               [](Bytes& image) { put(image, DataDirectory, 0x21F0); },
               "Export Dir Table",
               {"Characteristics:      \t00000000", "TimeDateStamp:        \t00000000", Cut}},
        Damage{"ThunksWithoutZero",
               [](Bytes& image) {
                   put(image, tiny::at(tiny::ImportDescriptors) + 20 + 16, 0x21F8);
                   put(image, tiny::at(0x21F8), 0x2170);
                   put(image, tiny::at(0x21FC), 0x80000003);
               },
               "Import Table",
               join({KernelImports,
                     {DescriptorColumns,
                      "USER32.dll\t00000000\t00000000\t00000000\t00002140\t000021F8\t", " ",
                      ThunkColumns, "\t000021F8\t00002170\t01F4\tMessageBoxA\t",
                      "\t000021FC\t80000003\t-\tOrd:00000003\t", Cut}})},
        Damage{"ThunksRunIntoTheNextSection",
               [](Bytes& image) {
                   put(image, tiny::at(tiny::ImportDescriptors) + 20 + 16, 0x11FC);
                   put(image, tiny::at(0x11FC), 0x2170);
               },
               "Import Table",
               join({KernelImports,
                     {DescriptorColumns,
                      "USER32.dll\t00000000\t00000000\t00000000\t00002140\t000011FC\t", " ",
                      ThunkColumns, "\t000011FC\t00002170\t01F4\tMessageBoxA\t", Cut}})},
        Damage{"UnterminatedImportName",
               [](Bytes& image) {
                   put(image, tiny::at(tiny::KernelThunks), 0x21FC);
                   putUnterminatedAtTheEnd(image);
               },
               "Import Table",
               {KernelImports[0], KernelImports[1], " ", ThunkColumns, Cut}},
        Damage{"HintCutAtTheEnd",
               [](Bytes& image) { put(image, tiny::at(tiny::KernelThunks), 0x21FF); },
               "Import Table",
               {KernelImports[0], KernelImports[1], " ", ThunkColumns, Cut}},
        Damage{"UnterminatedDllNameOfAnImport",
               [](Bytes& image) {
                   put(image, tiny::at(tiny::ImportDescriptors) + 12, 0x21FC);
                   putUnterminatedAtTheEnd(image);
               },
               "Import Table",
               {DescriptorColumns, Cut}},
        Damage{"DescriptorsWithoutEnd",
               [](Bytes& image) {
                   put(image, DataDirectory + 8, 0x21EC);
                   put(image, tiny::at(0x21EC) + 12, 0x2140);
                   put(image, tiny::at(0x21EC) + 16, tiny::UserThunks);
               },
               "Import Table",
               {DescriptorColumns, "USER32.dll\t00000000\t00000000\t00000000\t00002140\t000020E0\t",
                " ", ThunkColumns, "\t000020E0\t00002170\t01F4\tMessageBoxA\t", " ", Cut}}),
    [](const testing::TestParamInfo<Damage>& info) { return info.param.name; });

TEST(ExeReport, NamesEndWithinTheLengthLimit) {
    Bytes image = tinyDll(0x3000);
    put(image, tiny::at(tiny::Names), 0x2200);     // alpha, function 2
    put(image, tiny::at(tiny::Names) + 4, 0x3400); // beta, function 0
    const std::string longest(MaxExeNameLength, 'b');
    putText(image, tiny::at(0x2200), std::string(MaxExeNameLength + 1, 'a'));
    putText(image, tiny::at(0x3400), longest);
    EXPECT_EQ(sectionBody(reportOf(image), "Export Functions Table"),
              (Lines{FunctionsColumns, "0005    \t00001000\t" + longest + "\t", "", Cut}));
}

TEST(ExeReport, DirectoriesOutsideEverySectionAreMissing) {
    Bytes image = tinyDll();
    put(image, DataDirectory, 0);
    put(image, DataDirectory + 8, 0x3000);
    const Lines lines = reportOf(image);
    EXPECT_EQ(Lines(lines.end() - 6, lines.end()),
              (Lines{" ", "Can't get Export Directory!", Separator, " ", "Can't get ImportDesc!",
                     Separator}));
}

// A section table running past the end shows the headers that are there; the places the first
// sections hold are still found there.
TEST(ExeReport, SectionTablePastTheEnd) {
    Bytes image = tinyDll();
    put(image, FileHeader + 2, 0xFFFF, 2);
    const GuardedBytes bytes(image);
    const Lines lines = reportOf(bytes.view());
    const Lines table = sectionBody(lines, "Section Table");
    const std::size_t readable = (image.size() - SectionTable) / 40;
    ASSERT_EQ(table.size(), 1 + readable + 1);
    const Lines whole = tinyReport("tiny.dll");
    EXPECT_EQ(Lines(table.begin(), table.begin() + 3), sectionBody(whole, "Section Table"));
    // Headers over the zeros before .rdata's raw data.
    for (std::size_t i = 3; i < 3 + 15; ++i) {
        EXPECT_EQ(table[i], "\t\t00000000\t00000000\t00000000\t00000000\t00000000\t");
    }
    EXPECT_EQ(table.back(), Cut);
    // The imports are not compared: the headers made of .rdata's bytes may hold their RVAs.
    for (const char* title : {"Export Dir Table", "Export Functions Table"}) {
        EXPECT_EQ(sectionBody(lines, title), sectionBody(whole, title)) << title;
    }
}

// Descriptors sharing one long thunk array would list it again and again; together they list no
// more thunks than the file has room for.
TEST(ExeReport, SharedThunkArraysCannotBlowUpTheReport) {
    Bytes image = tinyDll(0x8000);
    constexpr std::uint32_t Descriptors = 0x2200;
    constexpr std::uint32_t Thunks = 0x7100;
    constexpr std::size_t DescriptorCount = 1000;
    constexpr std::size_t ThunkCount = 3000;
    put(image, DataDirectory + 8, Descriptors);
    for (std::size_t k = 0; k < DescriptorCount; ++k) {
        put(image, tiny::at(Descriptors) + 20 * k, Thunks);
        put(image, tiny::at(Descriptors) + 20 * k + 12, 0x2140);
        put(image, tiny::at(Descriptors) + 20 * k + 16, tiny::UserThunks);
    }
    for (std::size_t i = 0; i < ThunkCount; ++i) {
        put(image, tiny::at(Thunks) + 4 * i, 0x80000001);
    }
    const Lines lines = reportOf(image);
    const auto thunkRows = std::count_if(lines.begin(), lines.end(), [](const std::string& line) {
        return line.ends_with("\tOrd:00000001\t");
    });
    EXPECT_GE(thunkRows, ThunkCount);
    EXPECT_LE(thunkRows, image.size() / 4);
    EXPECT_EQ(lines.back(), Cut);
}

struct FieldValue {
    const char* name;
    std::size_t at;
    int width;
    std::uint32_t value;
    const char* line;
};

class ExeReportField : public testing::TestWithParam<FieldValue> {};

TEST_P(ExeReportField, ShowsItsDigits) {
    Bytes image = tinyDll();
    put(image, GetParam().at, GetParam().value, GetParam().width);
    const Lines lines = reportOf(image);
    EXPECT_NE(std::find(lines.begin(), lines.end(), GetParam().line), lines.end());
}

INSTANTIATE_TEST_SUITE_P(
    ExeReport, ExeReportField,
    testing::Values(
        FieldValue{"CheckSumZero", OptionalHeader + 64, 4, 0, "CheckSum:           \t0000"},
        FieldValue{"CheckSumSmall", OptionalHeader + 64, 4, 0x1F, "CheckSum:           \t001F"},
        FieldValue{"CheckSumFull", OptionalHeader + 64, 4, 0xFFFFFFFF,
                   "CheckSum:           \tFFFFFFFF"},
        FieldValue{"SubsystemWide", OptionalHeader + 68, 2, 0xFFFF,
                   "Subsystem:          \t0000FFFF"},
        FieldValue{"Machine", FileHeader, 2, 0x8664, "Machine:             \t8664"},
        FieldValue{"ExportBaseWraps", tiny::at(tiny::ExportDirectory) + 16, 4, 0xFFFFFFFF,
                   "FFFFFFFF    \t00001000\tbeta\t"},
        FieldValue{"LongOrdinal", tiny::at(tiny::ExportDirectory) + 16, 4, 0x12345,
                   "12345    \t00001000\tbeta\t"}),
    [](const testing::TestParamInfo<FieldValue>& info) { return info.param.name; });

// The optional header is always read with the PE32 offsets; the Magic itself is not shown.
TEST(ExeReport, Pe32PlusIsReadWithPe32Offsets) {
    Bytes image = tinyDll();
    put(image, OptionalHeader, 0x20B, 2);
    EXPECT_EQ(reportOf(image), tinyReport("tiny.dll"));
}

TEST(ExeReport, SectionWritersCheckTheImageThemselves) {
    const std::string text = "not a PE image at all, just some text to look at";
    const auto view = asBytes(text);
    const Lines none;
    const std::vector<std::pair<void (*)(ByteView, Lines&), Lines>> writers = {
        {WriteFileHeaderInfo, {" ", "Unable to get FileHeaderInfo!", Separator}},
        {WriteOptionHeaderInfo, {" ", "Unable to get OptionHeaderInfo!", Separator}},
        {WriteSectionTable, none},
        {WriteDataDirectory, none},
        {WriteExportDirTable, none},
        {WriteExportFunctionsTable, none},
        {WriteImportTable, none},
    };
    for (const auto& [writer, expected] : writers) {
        Lines lines;
        writer(view, lines);
        EXPECT_EQ(lines, expected);
    }
}

// Overlapping sections: the first one holding an RVA wins; places end with their section's raw
// data or the file, whichever comes first.
TEST(PeImage, RvaToPointerFindsTheFirstSectionWithRawData) {
    const Bytes image = peImage({{"a", 0x1000, 0, 0x400, 0x100, 0},
                                 {"b", 0x1080, 0, 0x600, 0x200, 0},
                                 {"noraw", 0x3000, 0x1000, 0x800, 0, 0},
                                 {"cut", 0x4000, 0, 0xF00, 0x400, 0},
                                 {"outside", 0x5000, 0, 0xFFFFFF00, 0x100, 0},
                                 {"under", 0x0F00, 0, 0x800, 0x1000, 0}},
                                0x1000);
    const GuardedBytes bytes(image);
    const PeImage pe(bytes.view());
    struct Place {
        std::uint32_t rva;
        std::size_t offset; // 0: no place
        std::size_t size;
    };
    for (const Place& expected :
         {Place{0x0EFF, 0, 0}, Place{0x0FFF, 0x8FF, 0x701}, Place{0x1000, 0x400, 0x100},
          Place{0x10FF, 0x4FF, 1}, Place{0x1100, 0x680, 0x180}, Place{0x127F, 0x7FF, 1},
          Place{0x1280, 0xB80, 0x480}, Place{0x1F00, 0, 0}, Place{0x3000, 0, 0},
          Place{0x4000, 0xF00, 0x100}, Place{0x4100, 0, 0}, Place{0x5000, 0, 0},
          Place{0xFFFFFFFF, 0, 0}}) {
        const ByteView place = pe.RvaToPointer(expected.rva);
        EXPECT_EQ(place.empty() ? 0 : place.data() - bytes.view().data(), expected.offset)
            << std::hex << expected.rva;
        EXPECT_EQ(place.size(), expected.size) << std::hex << expected.rva;
    }
}

TEST(ImageFile, ReadsTheWholeRegularFileAndNothingElse) {
    TempFolder folder;
    const std::string bytes = "MZ" + std::string(200000, 'x');
    const auto read = ReadImageFile(folder.put("file.exe", bytes));
    ASSERT_TRUE(read);
    EXPECT_EQ(asText(*read), bytes);

    const fs::path fifo = folder.path() / "fifo.exe";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    EXPECT_FALSE(ReadImageFile(fifo)) << "refused, not waited on for a writer";
    EXPECT_EQ(reportOfFile(fifo), Lines{"Failed to load file!"});
    EXPECT_FALSE(ReadImageFile("/dev/null"));

    // Beyond the limit the file is refused before anything is read (a sparse file costs no disk).
    const fs::path huge = folder.put("huge.exe", bytes);
    fs::resize_file(huge, MaxImageFileSize + 1);
    EXPECT_FALSE(ReadImageFile(huge));
    EXPECT_EQ(reportOfFile(huge), Lines{"Failed to load file!"});
}

TEST(ImageFile, AFileShortenedWhileTheReportReadsItIsNoCrash) {
    TempFolder folder;
    const Bytes dll = tinyDll();
    const std::string bytes(asText(dll));
    const fs::path path = folder.put("tiny.dll", bytes);
    const Lines whole = reportOfFile(path);
    // Read whole, refused, or read as far as it was written back.
    EXPECT_TRUE(survivesShrinking(path, bytes, [&](const fs::path& file) {
        const Lines lines = reportOfFile(file);
        return !lines.empty() && (lines[0] == whole[0] || lines[0] == "Failed to load file!" ||
                                  lines[0] == "The file is not a PE file!");
    }));
    EXPECT_EQ(reportOfFile(path), whole);
}

// Images built by mingw and read by pefile: every section of the report against pefile's
// reading of the same file.
class MingwImages : public testing::Test {
protected:
    static void SetUpTestSuite() {
        if (!haveCommand("i686-w64-mingw32-gcc") || !haveCommand("i686-w64-mingw32-dlltool") ||
            std::system("/usr/bin/python3 -c 'import pefile' >/dev/null 2>&1") != 0) {
            return;
        }
        s_folder = new TempFolder;
        const fs::path& dir = s_folder->path();
        s_folder->put("app.c", R"(#include <windows.h>
int func(void);
int named(void);
void start(void) {
    DWORD ticks = GetTickCount();
    MessageBoxA(0, "ticks", "app", (UINT)ticks & 1);
    ExitProcess(func() + named());
}
)");
        s_folder->put("ordlib.def", "LIBRARY ordlib.dll\nEXPORTS\nfunc @16 NONAME\nnamed @17\n");
        s_folder->put("lib.c", "int alpha(void) { return 1; }\nint beta(void) { return 2; }\n"
                               "int hidden(void) { return 3; }\nint last(void) { return 5; }\n"
                               "int __stdcall entry(void* m, unsigned r, void* x) { return 1; }\n");
        s_folder->put("lib.def",
                      "LIBRARY lib.dll\nEXPORTS\nalpha @1\nbeta @2\nhidden @3 NONAME\nlast @5\n");
        s_folder->put("pe.py", PefileReport);
        const auto run = [&dir](const std::string& command) {
            return std::system(("cd '" + dir.string() + "' && " + command).c_str()) == 0;
        };
        const std::string gcc = "i686-w64-mingw32-gcc -O1 -s -nostdlib -Wl,--no-insert-timestamp ";
        s_built = run("i686-w64-mingw32-dlltool -d ordlib.def -l libordlib.a") &&
                  run(gcc + "-Wl,-e,_start app.c -o app.exe -L. -lordlib -lkernel32 -luser32") &&
                  run(gcc + "-shared -Wl,--disable-auto-image-base -Wl,-e,_entry@12 lib.c lib.def "
                            "-o lib.dll");
    }
    static void TearDownTestSuite() {
        delete s_folder;
        s_folder = nullptr;
    }
    void SetUp() override {
        if (s_folder == nullptr) {
            GTEST_SKIP() << "needs i686-w64-mingw32-gcc, dlltool and python3-pefile";
        }
        ASSERT_TRUE(s_built) << "mingw failed to build the fixtures";
    }

    static fs::path file(const char* name) { return s_folder->path() / name; }

    // pefile's reading of image as the report's section bodies, by title.
    static std::map<std::string, Lines> pefileSections(const fs::path& image) {
        const std::string output =
            commandOutput("/usr/bin/python3 '" + (s_folder->path() / "pe.py").string() + "' '" +
                          image.string() + "'");
        std::map<std::string, Lines> sections;
        Lines* current = nullptr;
        std::size_t start = 0;
        for (std::size_t end; (end = output.find('\n', start)) != std::string::npos;
             start = end + 1) {
            const std::string line = output.substr(start, end - start);
            if (line.starts_with('#')) {
                current = &sections[line.substr(1)];
            } else if (current != nullptr) {
                current->push_back(line);
            }
        }
        return sections;
    }

    static void expectPefileReading(const fs::path& image) {
        const Lines lines = reportOfFile(image);
        const auto sections = pefileSections(image);
        ASSERT_GE(sections.size(), 6u);
        for (const auto& [title, body] : sections) {
            EXPECT_EQ(sectionBody(lines, title), body) << title;
        }
    }

    static constexpr const char* PefileReport = R"(import sys, pefile
pe = pefile.PE(sys.argv[1])
out = sys.stdout.buffer
def line(*parts):
    out.write(b''.join(p if isinstance(p, bytes) else p.encode() for p in parts) + b'\n')
def hx(value, digits=8):
    return b'%0*X' % (digits, value)
def fields(title, rows):
    line('#', title)
    for label, value, digits in rows:
        line(label, '\t', hx(value, digits))
f = pe.FILE_HEADER
fields('FileHeaderInfo', [('Machine:             ', f.Machine, 4),
    ('NumberOfSections:    ', f.NumberOfSections, 4), ('TimeDateStamp:       ', f.TimeDateStamp, 8),
    ('PointerToSymbolTable:', f.PointerToSymbolTable, 8), ('NumberOfSymbols:     ', f.NumberOfSymbols, 8),
    ('SizeOfOptionalHeader:', f.SizeOfOptionalHeader, 4), ('Characteristics:     ', f.Characteristics, 4)])
o = pe.OPTIONAL_HEADER
fields('OptionHeaderInfo', [('AddressOfEntryPoint:', o.AddressOfEntryPoint, 8),
    ('ImageBase:          ', o.ImageBase, 8), ('BaseOfCode:         ', o.BaseOfCode, 8),
    ('BaseOfData:         ', o.BaseOfData, 8), ('SizeOfImage:        ', o.SizeOfImage, 8),
    ('SizeOfHeaders:      ', o.SizeOfHeaders, 8), ('SectionAlignment:   ', o.SectionAlignment, 8),
    ('FileAlignment:      ', o.FileAlignment, 8), ('Subsystem:          ', o.Subsystem, 8),
    ('CheckSum:           ', o.CheckSum, 4), ('DllCharacteristics: ', o.DllCharacteristics, 4)])
line('#Section Table')
line('Name    \tVAddress\tVSize   \tROffset \tRSize   \tFlags\t')
for s in pe.sections:
    line(s.Name.split(b'\0')[0], '\t', *[b'\t' + hx(v) for v in (s.VirtualAddress,
        s.Misc_VirtualSize, s.PointerToRawData, s.SizeOfRawData, s.Characteristics)], '\t')
line('#Data Directory')
line('Name\tExpTable\tImpTable\tResource\tException\tSecurity\tRelotion\tDebug\t\tCopyright\t'
     'Globalptr\tTlsTable\tLoadconfig\tIAT\t\tBoundImport\tCOM\t\tDelayImport\tNoUse\t')
line('RVA\t', *[hx(d.VirtualAddress) + b'\t' for d in o.DATA_DIRECTORY])
line('Size\t', *[hx(d.Size) + b'\t' for d in o.DATA_DIRECTORY])
if hasattr(pe, 'DIRECTORY_ENTRY_EXPORT'):
    e = pe.DIRECTORY_ENTRY_EXPORT
    s = e.struct
    fields('Export Dir Table', [('Characteristics:      ', s.Characteristics, 8),
        ('TimeDateStamp:        ', s.TimeDateStamp, 8), ('Base:                 ', s.Base, 8),
        ('Name:                 ', s.Name, 8), ('NumberOfFunctions:    ', s.NumberOfFunctions, 8),
        ('NumberOfNames:        ', s.NumberOfNames, 8), ('AddressOfFunctions:   ', s.AddressOfFunctions, 8),
        ('AddressOfNames:       ', s.AddressOfNames, 8), ('AddressOfNameOrdinals:', s.AddressOfNameOrdinals, 8)])
    line('DllName:              \t', pe.get_string_at_rva(s.Name))
    line('#Export Functions Table')
    line('Ordinal \tRVA     \tFunctionName')
    for i in range(s.NumberOfFunctions):
        found = [x for x in e.symbols if x.ordinal == s.Base + i]
        if found:
            line(hx(s.Base + i, 4), '    \t', hx(found[0].address), '\t', found[0].name or '-', '\t')
        else:
            line('')
else:
    line("#Can't get Export Directory!")
line('#Import Table')
for d in getattr(pe, 'DIRECTORY_ENTRY_IMPORT', []):
    s = d.struct
    line('DllName     \tFirstThunk\tTimeStamp\tForwardChin\tName    \tFirstThunk')
    line(d.dll, '\t', *[hx(v) + b'\t' for v in (s.OriginalFirstThunk, s.TimeDateStamp,
        s.ForwarderChain, s.Name, s.FirstThunk)])
    line(' ')
    line('\tThunkRVA\tThunkValue\tHint\tFunctionName\t')
    for i in d.imports:
        if i.import_by_ordinal:
            hint, name = '-', b'Ord:' + hx(i.ordinal)
        else:
            hint, name = hx(i.hint, 4), i.name
        line('\t', hx(i.thunk_rva), '\t', hx(i.struct_table.AddressOfData), '\t', hint, '\t', name, '\t')
    line(' ')
)";

    static TempFolder* s_folder;
    static bool s_built;
};

TempFolder* MingwImages::s_folder = nullptr;
bool MingwImages::s_built = false;

TEST_F(MingwImages, ExeImportingByNameAndOrdinalReadsAsPefileReadsIt) {
    expectPefileReading(file("app.exe"));
    const Lines lines = reportOfFile(file("app.exe"));
    const Lines imports = sectionBody(lines, "Import Table");
    EXPECT_NE(std::find_if(imports.begin(), imports.end(),
                           [](const std::string& line) {
                               return line.ends_with("\t80000010\t-\tOrd:00000010\t");
                           }),
              imports.end());
    EXPECT_NE(
        std::find_if(imports.begin(), imports.end(),
                     [](const std::string& line) { return line.ends_with("\tGetTickCount\t"); }),
        imports.end());
}

TEST_F(MingwImages, DllWithUnnamedExportAndGapReadsAsPefileReadsIt) {
    expectPefileReading(file("lib.dll"));
    const Lines functions = sectionBody(reportOfFile(file("lib.dll")), "Export Functions Table");
    ASSERT_EQ(functions.size(), 6u);
    EXPECT_TRUE(functions[1].starts_with("0001    \t") && functions[1].ends_with("\talpha\t"));
    EXPECT_TRUE(functions[3].starts_with("0003    \t") && functions[3].ends_with("\t-\t"));
    EXPECT_EQ(functions[4], "");
    EXPECT_TRUE(functions[5].starts_with("0005    \t") && functions[5].ends_with("\tlast\t"));
}

// OriginalFirstThunk 0, as bound imports of old linkers have: FirstThunk's array is listed; an
// absolute address there, outside every section, shows as such.
TEST_F(MingwImages, DescriptorWithoutOriginalThunksListsTheFirstThunks) {
    Bytes image;
    {
        const std::string bytes = readFile(file("app.exe"));
        image.assign(bytes.begin(), bytes.end());
    }
    const std::string offsets = commandOutput(
        "/usr/bin/python3 -c 'import sys, pefile; pe = pefile.PE(sys.argv[1]); "
        "d = pe.DIRECTORY_ENTRY_IMPORT[0]; "
        "print(d.struct.get_file_offset(), pe.get_offset_from_rva(d.struct.FirstThunk), "
        "d.struct.FirstThunk)' '" +
        file("app.exe").string() + "'");
    std::size_t descriptor = 0, firstThunks = 0;
    std::uint32_t firstThunk = 0;
    ASSERT_EQ(std::sscanf(offsets.c_str(), "%zu %zu %u", &descriptor, &firstThunks, &firstThunk), 3)
        << offsets;
    put(image, descriptor, 0);
    TempFolder folder;
    const fs::path bound = folder.put("bound.exe", asText(image));
    expectPefileReading(bound);

    put(image, firstThunks + 4, 0x00401000);
    const Lines imports = sectionBody(reportOf(image), "Import Table");
    std::string expected = "\t";
    for (const std::uint32_t value : {firstThunk + 4, 0x00401000u}) {
        char digits[9];
        std::snprintf(digits, sizeof digits, "%08X", value);
        expected += std::string(digits) + "\t";
    }
    EXPECT_EQ(imports.at(5), expected + "-\tMemAddr:00401000\t");
}

TEST_F(MingwImages, Pe32PlusMagicChangesNothing) {
    const std::string bytes = readFile(file("app.exe"));
    Bytes image(bytes.begin(), bytes.end());
    const std::size_t nt = *readU32(image, 60);
    ASSERT_EQ(*readU16(image, nt + 24), 0x10B);
    const Lines before = reportOf(image);
    put(image, nt + 24, 0x20B, 2);
    EXPECT_EQ(reportOf(image), before);
}

} // namespace
} // namespace lumetra
