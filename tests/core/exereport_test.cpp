/*
 * Checks the PE report end to end. It covers the exact report of the tiny DLL fixture, the
 * one-line refusals, reports of truncated or damaged images, field formatting, section writers
 * called on their own, PeImage's RVA-to-file mapping and ReadImageFile's limits. tiny::at maps an
 * RVA of the fixture to its file offset, and put patches little values into the image before
 * reporting. sectionBody picks one section's lines out of a report. A section that cannot be read
 * further ends with the Cut line, while the sections after it are still written.
 */
#include "core/exe/exereport.h"
#include "core/exe/imagefile.h"
#include "core/exe/peimage.h"
#include "exereportfixture.h"
#include "pefixture.h"
#include "shrinkingfile.h"
#include "tempfolder.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <gtest/gtest.h>
#include <optional>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace fs = std::filesystem;

namespace lumetra {
namespace {

using namespace pefixture;
using namespace exereporttest;

TEST(ExeReport, TinyDllGivesTheExactReport) {
    TempFolder folder;
    // Goes the whole way from a file on disk, so the report's title carries the file's path.
    const fs::path file = folder.put("tiny.dll", asText(tinyDll()));
    EXPECT_EQ(reportOfFile(file), tinyReport(file.string()));
}

struct RefusedFile {
    const char* name;
    std::optional<std::string> bytes; // none: no such file; the folder itself for "Folder"
    const char* line;
};

// Writes the 0x5A4D MZ magic at offset 0 and the NT header offset at 60, in a buffer of zeros of
// the given size.
std::string mzWithNtAt(std::uint32_t nt, std::size_t size) {
    Bytes bytes(size, 0);
    put(bytes, 0, 0x5A4D, 2);
    put(bytes, 60, nt);
    return std::string(asText(bytes));
}

class ExeReportRefuses : public testing::TestWithParam<RefusedFile> {};

// With bytes, a file is written. The Folder case reports on the temporary folder itself, and
// otherwise the path is never created.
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
    // An MZ image whose NT headers start at 0x40 with the chosen signature, so only the signature
    // decides.
    Bytes bytes(0x80, 0);
    put(bytes, 0, 0x5A4D, 2);
    put(bytes, 60, 0x40);
    put(bytes, 0x40, signature);
    return bytes;
}

// Empty, missing and folder inputs fail to load. Every other case loads but is not PE. In
// MzWithoutPe the offset points at zeros. In NtPastTheEnd the offset equals the file size 0x200.
// NtAtFourGigabytes holds an offset where adding the signature's length passes 32 bits, and it
// must be refused rather than wrap.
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

// The last byte the report of the tiny DLL reads is the zero after "MessageBoxA".
TEST(ExeReport, CutFilesReportUpToTheCut) {
    // The hint at 0x2170 takes two bytes, so the name starts at 0x2172. Its 11 characters and the
    // zero end the read 12 bytes later.
    expectCutsReportUpToTheCut(tinyDll(),
                               tiny::at(0x2172) + std::string_view("MessageBoxA").size() + 1);
}

TEST(ExeReport, SectionsAfterACutStillOpen) {
    const Bytes image = tinyDll();
    // Ten bytes of file header hold Machine, NumberOfSections and TimeDateStamp, but only two
    // bytes of PointerToSymbolTable, so a Cut follows TimeDateStamp.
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

// Each case patches a fresh tiny DLL, and only the body of the section named by title is compared.
struct Damage {
    const char* name;
    void (*patch)(Bytes&);
    const char* title;
    Lines body;
};

// "abcd" with no zero up to the end of the file.
void putUnterminatedAtTheEnd(Bytes& image) {
    // Every case that points a name or hint at RVA 0x21FC relies on these being the last bytes of
    // the file.
    std::memcpy(image.data() + tiny::at(0x21FC), "abcd", 4);
}

Lines exportFieldsWith(std::size_t field, const std::string& value) {
    Lines fields = ExportDirFields;
    // Keeps the label and padding up to the first tab and replaces only the value.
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
                   // Offset 28 is the functions array. At 0x21F8 it holds two entries before the
                   // section ends, so two rows are shown and then a Cut.
                   put(image, tiny::at(tiny::ExportDirectory) + 28, 0x21F8);
                   put(image, tiny::at(0x21F8), 0x1000);
                   put(image, tiny::at(0x21FC), 0x1010);
               },
               "Export Functions Table",
               {FunctionsColumns, "0005    \t00001000\tbeta\t", "0006    \t00001010\t-\t", Cut}},
        Damage{"NameOrdinalsRunOut",
               [](Bytes& image) {
                   // Offset 36 is the name ordinals array. At 0x21FE it leaves room for only one
                   // two-byte ordinal, and the table shows no row before its Cut.
                   put(image, tiny::at(tiny::ExportDirectory) + 36, 0x21FE);
                   put(image, tiny::at(0x21FE), 2, 2);
               },
               "Export Functions Table",
               {FunctionsColumns, Cut}},
        Damage{"NamesRunOut",
               [](Bytes& image) {
                   // Offset 32 is the names array. At 0x21FC only its first entry fits, so only
                   // the first name can be read before the Cut.
                   put(image, tiny::at(tiny::ExportDirectory) + 32, 0x21FC);
                   put(image, tiny::at(0x21FC), 0x2110);
                   put(image, tiny::at(tiny::NameOrdinals), 0, 2);
                   put(image, tiny::at(tiny::NameOrdinals) + 2, 2, 2);
               },
               "Export Functions Table",
               {FunctionsColumns, "0005    \t00001000\talpha\t", "", Cut}},
        Damage{"UnterminatedFunctionName",
               [](Bytes& image) {
                   // The second name's RVA is moved onto the bytes with no terminating zero.
                   put(image, tiny::at(tiny::Names) + 4, 0x21FC);
                   putUnterminatedAtTheEnd(image);
               },
               "Export Functions Table",
               {FunctionsColumns, Cut}},
        Damage{"UnterminatedDllNameAtTheFileEnd",
               [](Bytes& image) {
                   // Offset 12 is the DLL name, moved onto the unterminated bytes. The other
                   // export fields still print before the Cut.
                   put(image, tiny::at(tiny::ExportDirectory) + 12, 0x21FC);
                   putUnterminatedAtTheEnd(image);
               },
               "Export Dir Table", join({exportFieldsWith(3, "000021FC"), {Cut}})},
        // The file goes on with a zero at 0x400, but that byte belongs to the next section.
        Damage{"DllNameRunsIntoTheNextSection",
               [](Bytes& image) {
                   // 0x11FE is in .text, whose raw data ends at 0x1200, so "ab" fills its last two
                   // bytes.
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
                   // The second descriptor's thunk array, at offset 16, now fills the last eight
                   // bytes of .rdata: a name thunk and an ordinal thunk with no zero after them.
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
                   // Only one thunk fits before .text's raw data ends. The following bytes belong
                   // to .rdata and must not be read as thunks.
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
                   // KERNEL32's first thunk points at 0x21FC, so the hint takes "ab" and the name
                   // "cd" has no end. The table stops after the column line.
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
                   // The descriptor's DLL name cannot be read, so not even its row is written.
                   put(image, tiny::at(tiny::ImportDescriptors) + 12, 0x21FC);
                   putUnterminatedAtTheEnd(image);
               },
               "Import Table",
               {DescriptorColumns, Cut}},
        Damage{"DescriptorsWithoutEnd",
               [](Bytes& image) {
                   // One descriptor at 0x21EC takes 20 bytes and ends exactly at 0x2200. No zero
                   // descriptor follows, so after its thunks the table ends in a Cut.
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
    // A name of exactly MaxExeNameLength characters is shown whole. The name one character longer
    // is treated as unterminated, so function 2's row is never written and the table ends in a
    // Cut.
    EXPECT_EQ(sectionBody(reportOf(image), "Export Functions Table"),
              (Lines{FunctionsColumns, "0005    \t00001000\t" + longest + "\t", "", Cut}));
}

TEST(ExeReport, DirectoriesOutsideEverySectionAreMissing) {
    Bytes image = tinyDll();
    // RVA 0 and 0x3000 lie in no section's raw data, so both directories are reported as
    // unavailable.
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
    // NumberOfSections is set to 0xFFFF, so the table runs past the end. The body is the column
    // line, one line per whole 40-byte header left in the file, and a Cut.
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
    // All 1000 descriptors share one array of 3000 ordinal thunks. Listed once per descriptor,
    // that would make three million rows. The descriptors span 20000 bytes from 0x2200 to 0x7020,
    // below the thunks at 0x7100.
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
    // At least the array is listed once, and no more rows appear than the file has four-byte
    // words. The budget running out shows as a final Cut.
    EXPECT_GE(thunkRows, ThunkCount);
    EXPECT_LE(thunkRows, image.size() / 4);
    EXPECT_EQ(lines.back(), Cut);
}

// One patch of width bytes at offset at, and a line that must then appear somewhere in the report.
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

// CheckSum shows at least four hex digits and grows to eight. The two-byte Subsystem is always
// shown with eight. Offsets 64 and 68 are CheckSum and Subsystem in the PE32 optional header.
// Ordinals take the export Base at offset 16 and show as many digits as needed, as 12345 does.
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

TEST(ExeReport, SectionWritersCheckTheImageThemselves) {
    const std::string text = "not a PE image at all, just some text to look at";
    const auto view = asBytes(text);
    const Lines none;
    // Each writer is called directly on plain text. The two header writers emit their own failure
    // block, and the others write nothing, so none relies on reportOf checking the image first.
    const std::vector<std::pair<void (*)(ByteView, Lines&), Lines>> writers = {
        {WriteFileHeaderInfo, {" ", "Unable to get FileHeaderInfo!", Separator}},
        {WriteOptionHeaderInfo, {" ", "Unable to get OptionHeaderInfo!", Separator}},
        {WriteSectionTable, none},
        {WriteDataDirectory, none},
        {WriteExportDirTable, none},
        {[](ByteView bytes, Lines& out) {
             ExeEntryBudget budget;
             WriteExportFunctionsTable(bytes, out, budget);
         },
         none},
        {[](ByteView bytes, Lines& out) {
             ExeEntryBudget budget;
             WriteImportTable(bytes, out, budget);
         },
         none},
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
    // Each section is given name, RVA, virtual size, raw offset, raw size and a last zero, and the
    // file is 0x1000 bytes. "under" overlaps "a" and "b" but is listed last, so it only answers
    // where they do not.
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
    // 0x1100 maps through b to 0x600+0x80=0x680 with 0x200-0x80=0x180 bytes left. 0x1280 falls
    // through to under at 0x800+0x380=0xB80, cut by the file end to 0x480 bytes. noraw has no raw
    // data, and the raw offset of outside lies beyond the file.
    for (const Place& expected :
         {Place{0x0EFF, 0, 0}, Place{0x0FFF, 0x8FF, 0x701}, Place{0x1000, 0x400, 0x100},
          Place{0x10FF, 0x4FF, 1}, Place{0x1100, 0x680, 0x180}, Place{0x127F, 0x7FF, 1},
          Place{0x1280, 0xB80, 0x480}, Place{0x1F00, 0, 0}, Place{0x3000, 0, 0},
          Place{0x4000, 0xF00, 0x100}, Place{0x4100, 0, 0}, Place{0x5000, 0, 0},
          Place{0xFFFFFFFF, 0, 0}}) {
        const ByteView place = pe.RvaToPointer(expected.rva);
        // An empty place counts as offset 0. No real place here starts at offset 0.
        EXPECT_EQ(place.empty() ? 0 : place.data() - bytes.view().data(), expected.offset)
            << std::hex << expected.rva;
        EXPECT_EQ(place.size(), expected.size) << std::hex << expected.rva;
    }
}

TEST(ImageFile, ReadsTheWholeRegularFileAndNothingElse) {
    TempFolder folder;
    const std::string bytes = "MZ" + std::string(200000, 'x');
    // 200000 bytes are read back whole.
    const auto read = ReadImageFile(folder.put("file.exe", bytes));
    ASSERT_TRUE(read);
    EXPECT_EQ(asText(*read), bytes);

    const fs::path fifo = folder.path() / "fifo.exe";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    // A FIFO is not a regular file. It must be refused at once, because opening it for reading
    // would block until a writer came.
    EXPECT_FALSE(ReadImageFile(fifo)) << "refused, not waited on for a writer";
    EXPECT_EQ(reportOfFile(fifo), Lines{"Failed to load file!"});
    EXPECT_FALSE(ReadImageFile("/dev/null"));

    // Beyond the limit the file is refused before anything is read (a sparse file costs no disk).
    const fs::path huge = folder.put("huge.exe", bytes);
    // The file grows to one byte past MaxImageFileSize.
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
    // Afterwards the file at this path gives the same full report again.
    EXPECT_EQ(reportOfFile(path), whole);
}

} // namespace
} // namespace lumetra
