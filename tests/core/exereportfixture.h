/*
 * Helpers shared by the executable report tests. They run the report into a vector of lines, from
 * bytes with a chosen entry budget or from a file. sectionBody slices out one section by its title
 * and separator line so tests compare only that part. tinyReport builds the whole expected report
 * of pefixture's tiny DLL from the column headers and KernelImports with join, and the budget
 * tests reuse slices of it. expectCutsReportUpToTheCut reruns the report on every prefix of an
 * image and checks that the first line that differs is one of the report's stop messages.
 */
#pragma once

#include "core/exe/exereport.h"
#include "pefixture.h"

#include <algorithm>
#include <filesystem>
#include <gtest/gtest.h>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

// The report's lines as the executable report tests compare them, and the report of the tiny
// DLL of pefixture.h written out by hand.
namespace lumetra::exereporttest {

using namespace pefixture;

using Lines = std::vector<std::string>;

// sectionBody finds sections only by this exact line, so its 89 dashes must match what the report
// writes under each title.
inline const std::string Separator(89, '-');
inline const std::string Cut(ExeReportCutLine);

// The defaults give "tiny.dll" as the path and a default-constructed budget; budget tests pass
// their own.
inline Lines reportOf(std::span<const std::uint8_t> bytes, std::string_view path = "tiny.dll",
                      ExeEntryBudget budget = ExeEntryBudget()) {
    Lines lines;
    writeExeReportOf(bytes, path, lines, budget);
    return lines;
}

// Unlike reportOf, the report reads the file itself through WriteExeReport, so a sparse file of
// any size can be passed without loading it here.
inline Lines reportOfFile(const std::filesystem::path& path) {
    Lines lines;
    WriteExeReport(path, lines);
    return lines;
}

// The view points into bytes without copying, so it is valid only while bytes lives and is
// unchanged.
inline std::string_view asText(const Bytes& bytes) {
    return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

inline Lines join(std::initializer_list<Lines> parts) {
    Lines all;
    for (const Lines& part : parts) {
        all.insert(all.end(), part.begin(), part.end());
    }
    return all;
}

// The lines of the section titled `title` after its separator, up to the next section.
inline Lines sectionBody(const Lines& lines, std::string_view title) {
    // The bound i + 1 < size keeps lines[i + 1] in range; a title counts only when the Separator
    // follows it.
    for (std::size_t i = 0; i + 1 < lines.size(); ++i) {
        if (lines[i] != title || lines[i + 1] != Separator) {
            continue;
        }
        Lines body;
        for (std::size_t k = i + 2; k < lines.size(); ++k) {
            // The body stops two lines before the next Separator, which drops the next section's
            // spacer and title. For {"A", sep, "x", " ", "B", sep}, the body of A is {"x"}. The
            // last section runs to the end.
            if (k + 2 < lines.size() && lines[k + 2] == Separator) {
                break;
            }
            body.push_back(lines[k]);
        }
        return body;
    }
    // A missing title is a nonfatal failure; the empty result then also fails the caller's
    // comparison while the test goes on.
    ADD_FAILURE() << "no section \"" << title << "\"";
    return {};
}

inline const Lines ExportDirFields = {
    "Characteristics:      \t00000000", "TimeDateStamp:        \t12345678",
    "Base:                 \t00000005", "Name:                 \t00002100",
    "NumberOfFunctions:    \t00000004", "NumberOfNames:        \t00000003",
    "AddressOfFunctions:   \t00002028", "AddressOfNames:       \t00002038",
    "AddressOfNameOrdinals:\t00002044",
};
inline const std::string FunctionsColumns = "Ordinal \tRVA     \tFunctionName";
inline const std::string DescriptorColumns =
    "DllName     \tFirstThunk\tTimeStamp\tForwardChin\tName    \tFirstThunk";
inline const std::string ThunkColumns = "\tThunkRVA\tThunkValue\tHint\tFunctionName\t";
inline const std::string SectionColumns =
    "Name    \tVAddress\tVSize   \tROffset \tRSize   \tFlags\t";
inline const std::string DirectoryColumns =
    "Name\tExpTable\tImpTable\tResource\tException\tSecurity\tRelotion\tDebug\t\tCopyright\t"
    "Globalptr\tTlsTable\tLoadconfig\tIAT\t\tBoundImport\tCOM\t\tDelayImport\tNoUse\t";
// Layout: column header, descriptor line, spacer, thunk header, four thunk lines at indices 4 to
// 7, spacer. The thunks show a name with its hint, an ordinal by the high bit, and two values with
// no name, shown as MemAddr.
inline const Lines KernelImports = {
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
inline Lines tinyReport(const std::string& path) {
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

// The image cut at every size gives the report of the whole image up to the point where a section
// meets the cut; that section says so, or that its directory is missing. From `used` on (one past
// the last byte the report reads) the report is whole. The bytes end where an unreadable page
// begins, so a read past the cut faults.
inline void expectCutsReportUpToTheCut(const Bytes& image, std::size_t used) {
    // The whole image's report is the reference for every cut.
    const Lines whole = reportOf(image);
    for (std::size_t size = 0; size <= image.size(); ++size) {
        SCOPED_TRACE("cut at " + std::to_string(size));
        // GuardedBytes puts the first size bytes right before an unreadable page, so any read past
        // the cut faults instead of passing.
        const GuardedBytes bytes(ByteView(image).first(size));
        const Lines lines = reportOf(bytes.view());
        if (size >= used) {
            EXPECT_EQ(lines, whole);
            continue;
        }
        // If the cut report were only a shorter prefix of the whole one, mismatch would return
        // lines.end() and the assertion fails: a cut must end with a line that says why.
        const auto differs = std::mismatch(lines.begin(), lines.end(), whole.begin(), whole.end());
        ASSERT_NE(differs.first, lines.end());
        EXPECT_TRUE(*differs.first == Cut || *differs.first == "Can't get Export Directory!" ||
                    *differs.first == "Can't get ImportDesc!" ||
                    *differs.first == "The file is not a PE file!")
            << *differs.first;
    }
}

} // namespace lumetra::exereporttest
