// How much of the export and import tables a report lists, and the line that counts the rest.
#include "core/exe/exereport.h"
#include "exereportfixture.h"
#include "pefixture.h"
#include "tempfolder.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <string>

namespace fs = std::filesystem;

namespace lumetra {
namespace {

using namespace pefixture;
using namespace exereporttest;

struct Budgeted {
    const char* name;
    std::uint64_t entries;
    std::uint64_t characters;
    void (*patch)(Bytes&); // damage, or nullptr
    Lines exports;         // the body of "Export Functions Table"
    Lines imports;         // the body of "Import Table"
};

const std::string E0 = "0005    \t00001000\tbeta\t";
const std::string E2 = "0007    \t00001010\talpha\t";
const std::string E3 = "0008    \t00001020\t-\t";
const std::string KernelLine = KernelImports[1];
const std::string UserLine = "USER32.dll\t00000000\t00000000\t00000000\t00002140\t000020E0\t";
const Lines AllExports = {FunctionsColumns, E0, "", E2, E3};
const Lines NoImports = {"... 7 more entries not listed."};

Lines kernelThunks(std::size_t count) {
    return Lines(KernelImports.begin() + 4, KernelImports.begin() + 4 + count);
}

class ExeReportBudget : public testing::TestWithParam<Budgeted> {};

// The tiny DLL lists four export entries (a gap among them), then KERNEL32.dll with four thunks
// and USER32.dll with one.
TEST_P(ExeReportBudget, ListsUpToItAndCountsTheRest) {
    const Budgeted& c = GetParam();
    Bytes image = tinyDll();
    if (c.patch != nullptr) {
        c.patch(image);
    }
    const GuardedBytes bytes(image);
    const Lines lines = reportOf(bytes.view(), "tiny.dll", ExeEntryBudget(c.entries, c.characters));
    EXPECT_EQ(sectionBody(lines, "Export Functions Table"), c.exports);
    EXPECT_EQ(sectionBody(lines, "Import Table"), c.imports);
}

constexpr std::uint64_t Plenty = 1000;

INSTANTIATE_TEST_SUITE_P(
    ExeReport, ExeReportBudget,
    testing::Values(
        Budgeted{"None",
                 0,
                 Plenty,
                 nullptr,
                 {FunctionsColumns, "... 4 more entries not listed."},
                 NoImports},
        Budgeted{"AmongTheExports",
                 2,
                 Plenty,
                 nullptr,
                 {FunctionsColumns, E0, "", "... 2 more entries not listed."},
                 NoImports},
        Budgeted{"AfterTheExports", 4, Plenty, nullptr, AllExports, NoImports},
        Budgeted{"AfterADescriptor",
                 5,
                 Plenty,
                 nullptr,
                 AllExports,
                 {DescriptorColumns, KernelLine, " ", "... 6 more entries not listed."}},
        Budgeted{"AmongTheThunks", 7, Plenty, nullptr, AllExports,
                 join({{DescriptorColumns, KernelLine, " ", ThunkColumns},
                       kernelThunks(2),
                       {"... 4 more entries not listed."}})},
        Budgeted{"OneLeft", 10, Plenty, nullptr, AllExports,
                 join({KernelImports,
                       {DescriptorColumns, UserLine, " ", "... 1 more entry not listed."}})},
        Budgeted{"Enough", 11, Plenty, nullptr, AllExports,
                 sectionBody(tinyReport("tiny.dll"), "Import Table")},
        // 23 and 24 characters of the first and third line spend 30.
        Budgeted{"Characters",
                 Plenty,
                 30,
                 nullptr,
                 {FunctionsColumns, E0, "", E2, "... 1 more entry not listed."},
                 NoImports},
        // The functions the array has room for are counted; the claim beyond them is damage.
        Budgeted{"ExportsClaimingMore",
                 2,
                 Plenty,
                 [](Bytes& image) { put(image, tiny::at(tiny::ExportDirectory) + 20, 0x1000); },
                 {FunctionsColumns, E0, "", "... 116 more entries not listed.", Cut},
                 NoImports},
        // USER32.dll's two thunks run out of the section without a zero.
        Budgeted{"ThunksWithoutZero",
                 5,
                 Plenty,
                 [](Bytes& image) {
                     put(image, tiny::at(tiny::ImportDescriptors) + 20 + 16, 0x21F8);
                     put(image, tiny::at(0x21F8), 0x2170);
                     put(image, tiny::at(0x21FC), 0x80000003);
                 },
                 AllExports,
                 {DescriptorColumns, KernelLine, " ", "... 7 more entries not listed.", Cut}}),
    [](const testing::TestParamInfo<Budgeted>& info) { return info.param.name; });

// A sparse file of 80 MB claims twenty million exports, all of them gaps.
TEST(ExeReportBudget, HugeExportCountIsListedUpToTheDefault) {
    constexpr std::uint32_t Functions = 20000000;
    constexpr std::uint32_t RawSize = 0x5000000;
    Bytes headers = peImage({{".edata", 0x10000, RawSize, 0x1000, RawSize, 0x40000040}}, 0x1100);
    put(headers, DataDirectory, 0x10000);
    put(headers, 0x1000 + 20, Functions);
    put(headers, 0x1000 + 28, 0x10100);
    TempFolder folder;
    const fs::path file = folder.put("huge.dll", asText(headers));
    fs::resize_file(file, 0x1000 + RawSize);

    const Lines lines = reportOfFile(file);
    const Lines functions = sectionBody(lines, "Export Functions Table");
    const std::uint64_t listed = ExeEntryBudget::DefaultEntries;
    ASSERT_EQ(functions.size(), 1 + listed + 1);
    EXPECT_EQ(functions[listed], "");
    EXPECT_EQ(functions.back(), "... 19900000 more entries not listed.");
}

// Two hundred thousand descriptors, each with one thunk: the first half of the default is
// listed, the rest counted.
TEST(ExeReportBudget, HugeImportCountIsListedUpToTheDefault) {
    constexpr std::uint32_t Descriptors = 200000;
    constexpr std::uint32_t RawSize = 0x400000;
    Bytes image =
        peImage({{".idata", 0x10000, RawSize, 0x400, RawSize, 0x40000040}}, 0x400 + RawSize);
    constexpr std::uint32_t Thunks = 0x10000 + 20 * (Descriptors + 1);
    constexpr std::uint32_t Name = Thunks + 8;
    put(image, DataDirectory + 8, 0x10000);
    for (std::size_t k = 0; k < Descriptors; ++k) {
        put(image, 0x400 + 20 * k + 12, Name);
        put(image, 0x400 + 20 * k + 16, Thunks);
    }
    put(image, 0x400 + Thunks - 0x10000, 0x80000001);
    putText(image, 0x400 + Name - 0x10000, "many.dll");

    const Lines imports = sectionBody(reportOf(image), "Import Table");
    const std::uint64_t listed = ExeEntryBudget::DefaultEntries / 2;
    ASSERT_EQ(imports.size(), listed * 6 + 1);
    EXPECT_EQ(imports[imports.size() - 2], " ");
    EXPECT_EQ(imports.back(), "... 300000 more entries not listed.");
}

} // namespace
} // namespace lumetra
