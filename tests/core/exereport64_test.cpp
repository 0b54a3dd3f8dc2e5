// The report of PE32+ (64-bit) images: their optional header, data directory and thunks have a
// layout of their own.
#include "core/exe/exereport.h"
#include "exereportfixture.h"
#include "pefixture.h"

#include <gtest/gtest.h>
#include <string>

namespace lumetra {
namespace {

using namespace pefixture;
using namespace exereporttest;

const Lines Tiny64Imports = {
    DescriptorColumns,
    "KERNEL32.dll\t00002240\t00000000\t00000000\t00002130\t00002280\t",
    " ",
    ThunkColumns,
    "\t00002240\t0000000000002150\t0123\tGetTickCount\t",
    "\t00002248\t8000000000000010\t-\tOrd:00000010\t",
    "\t00002250\t8000000100000011\t-\tOrd:00000011\t",
    "\t00002258\t0000000180001000\t-\tMemAddr:0000000180001000\t",
    "\t00002260\t0000000080002150\t-\tMemAddr:0000000080002150\t",
    "\t00002268\t0000000100002150\t-\tMemAddr:0000000100002150\t",
    " ",
    DescriptorColumns,
    "USER32.dll\t00000000\t00000000\t00000000\t00002140\t000022C0\t",
    " ",
    ThunkColumns,
    "\t000022C0\t0000000000002170\t01F4\tMessageBoxA\t",
    " ",
};

// The PE32 layout would show ImageBase and BaseOfData as the halves of the 64-bit ImageBase,
// find an "export directory" at SizeOfHeapCommit (an RVA in .text) and no imports at
// LoaderFlags (zero), and read every thunk as two.
TEST(ExeReport64, TinyDllGivesTheExactReport) {
    const Lines whole = tinyReport("tiny64.dll");
    EXPECT_EQ(
        reportOf(tinyDll64(), "tiny64.dll"),
        join({
            {"PE FORMAT FILE INFOMATION OF tiny64.dll", Separator},
            {" ", "FileHeaderInfo", Separator, "Machine:             \t8664",
             "NumberOfSections:    \t0002", "TimeDateStamp:       \t5F5E1000",
             "PointerToSymbolTable:\t00000000", "NumberOfSymbols:     \t00000000",
             "SizeOfOptionalHeader:\t00F0", "Characteristics:     \t2022"},
            {"  ", "OptionHeaderInfo", Separator, "AddressOfEntryPoint:\t00001010",
             "ImageBase:          \t0000000180000000", "BaseOfCode:         \t00001000",
             "SizeOfImage:        \t00003000", "SizeOfHeaders:      \t00000200",
             "SectionAlignment:   \t00001000", "FileAlignment:      \t00000200",
             "Subsystem:          \t00000002", "CheckSum:           \t3A2F1",
             "DllCharacteristics: \t0140"},
            {" ", "Section Table", Separator, SectionColumns,
             ".text\t\t00001000\t00000030\t00000200\t00000200\t60000020\t",
             ".rdata$x\t\t00002000\t000002D0\t00000400\t00000400\t40000040\t"},
            {" ", "Data Directory", Separator, DirectoryColumns,
             "RVA\t00002000\t00002200\t00000000\t00000000\t00000000\t00000000\t00000000\t"
             "00000000\t00000000\t00000000\t00000000\t00000000\t00002280\t00000000\t00000000\t"
             "00000000\t",
             "Size\t0000004A\t0000003C\t00000000\t00000000\t00000000\t00000000\t00000000\t"
             "00000000\t00000000\t00000000\t00000000\t00000000\t00000038\t00000000\t00000000\t"
             "00000000\t"},
            {" ", "Export Dir Table", Separator},
            sectionBody(whole, "Export Dir Table"),
            {" ", "Export Functions Table", Separator},
            sectionBody(whole, "Export Functions Table"),
            {" ", "Import Table", Separator},
            Tiny64Imports,
        }));
}

// The last bytes the report reads are the zero thunk that ends USER32.dll's array.
TEST(ExeReport64, CutFilesReportUpToTheCut) {
    expectCutsReportUpToTheCut(tinyDll64(), tiny::at(tiny64::ImportsEnd));
}

// Only the PE32+ Magic has the PE32+ layout; any other is read as PE32.
TEST(ExeReport64, OtherMagicsAreReadAsPe32) {
    for (const std::uint32_t magic : {0x10B, 0x107, 0x0, 0x20C, 0x30B}) {
        Bytes image = tinyDll();
        put(image, OptionalHeader, magic, 2);
        EXPECT_EQ(reportOf(image), tinyReport("tiny.dll")) << std::hex << magic;
    }
}

TEST(ExeReport64, BudgetSpentAmongTheThunksCountsTheRest) {
    // The four exports, KERNEL32.dll and its first thunk; left out are five thunks, USER32.dll
    // and its thunk.
    const Lines imports =
        sectionBody(reportOf(tinyDll64(), "tiny64.dll", ExeEntryBudget(6)), "Import Table");
    EXPECT_EQ(imports, join({Lines(Tiny64Imports.begin(), Tiny64Imports.begin() + 5),
                             {"... 7 more entries not listed."}}));
}

} // namespace
} // namespace lumetra
