// Images built by mingw, 32-bit and 64-bit, and read by pefile: every section of the report
// against pefile's reading of the same file.
#include "core/exe/exereport.h"
#include "core/exe/peimage.h"
#include "exereportfixture.h"
#include "pefixture.h"
#include "referencedecoder.h"
#include "tempfolder.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>
#include <map>
#include <memory>
#include <ostream>
#include <string>

namespace fs = std::filesystem;

namespace lumetra {
namespace {

using namespace pefixture;
using namespace exereporttest;

// One mingw target per test parameter. prefix picks the gcc and dlltool commands. The entry names
// go to -e, decorated for the 32-bit stdcall DLL entry. thunkSize, 4 or 8, also picks the PE32 or
// PE32+ expectations.
struct Toolchain {
    const char* name;
    const char* prefix;
    const char* exeEntry;
    const char* dllEntry;
    int thunkSize;
};

// gtest prints a parameter through this overload, so failure messages show the name and not raw
// bytes.
void PrintTo(const Toolchain& tools, std::ostream* out) {
    *out << tools.name;
}

// Uppercase and zero-padded to digits, so hex(0x401000, 8) gives "00401000". The 17-char buffer
// fits the widest use, 16 digits, plus the terminator.
std::string hex(std::uint64_t value, int digits) {
    char text[17];
    std::snprintf(text, sizeof text, "%0*llX", digits, static_cast<unsigned long long>(value));
    return text;
}

// pefile's reading of an image in the report's lines, each section after a line "#" + title.
constexpr const char* PefileReport = R"(import sys, pefile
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
wide = o.Magic == 0x20B
fields('OptionHeaderInfo', [('AddressOfEntryPoint:', o.AddressOfEntryPoint, 8),
    ('ImageBase:          ', o.ImageBase, 16 if wide else 8), ('BaseOfCode:         ', o.BaseOfCode, 8)] +
    ([] if wide else [('BaseOfData:         ', o.BaseOfData, 8)]) +
    [('SizeOfImage:        ', o.SizeOfImage, 8),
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
        line('\t', hx(i.thunk_rva), '\t', hx(i.struct_table.AddressOfData, 16 if wide else 8),
             '\t', hint, '\t', name, '\t')
    line(' ')
)";

// An exe importing by name and, through an import library made from a .def file, by ordinal
// (NONAME) and by name; a DLL with a gap in its exports, one of them without a name, that
// imports by name and by ordinal too.
constexpr const char* AppSource = R"(#include <windows.h>
int func(void);
int named(void);
void start(void) {
    DWORD ticks = GetTickCount();
    MessageBoxA(0, "ticks", "app", (UINT)ticks & 1);
    ExitProcess(func() + named());
}
)";
// With lib.def, alpha, beta, hidden and last take ordinals 1, 2, 3 and 5, hidden without a name
// and 4 left as a gap. hidden imports func from ordlib by ordinal, and beta imports GetTickCount
// by name.
constexpr const char* LibSource = R"(#include <windows.h>
int func(void);
int alpha(void) { return 1; }
int beta(void) { return (int)GetTickCount(); }
int hidden(void) { return func(); }
int last(void) { return 5; }
BOOL WINAPI entry(HINSTANCE module, DWORD reason, LPVOID reserved) { return TRUE; }
)";

// The fixtures of one toolchain, built once for all its tests.
struct Fixtures {
    // Removing the folder removes the built images when the Fixtures is destroyed.
    TempFolder folder;
    // A failed build is recorded rather than retried, so each later test of that toolchain fails
    // fast in SetUp.
    bool built = false;
};

class MingwImages : public testing::TestWithParam<Toolchain> {
protected:
    // Clearing the map destroys each toolchain's Fixtures and so their temporary folders.
    static void TearDownTestSuite() { s_fixtures.clear(); }

    void SetUp() override {
        const Toolchain& tools = GetParam();
        const std::string prefix = tools.prefix;
        // A missing cross compiler, dlltool or pefile module skips the test instead of failing it.
        if (!haveCommand(prefix + "gcc") || !haveCommand(prefix + "dlltool") ||
            std::system("/usr/bin/python3 -c 'import pefile' >/dev/null 2>&1") != 0) {
            GTEST_SKIP() << "needs " << prefix << "gcc, " << prefix << "dlltool and python3-pefile";
        }
        // Fixtures are keyed by toolchain name and built on first use, so all tests of one
        // toolchain share one build.
        auto& fixtures = s_fixtures[tools.name];
        if (!fixtures) {
            fixtures = std::make_unique<Fixtures>();
            fixtures->built = build(tools, fixtures->folder);
        }
        m_fixtures = fixtures.get();
        // m_fixtures is set before this assertion, so file() has a folder even when the build
        // failed.
        ASSERT_TRUE(m_fixtures->built) << "mingw failed to build the fixtures";
    }

    // Each step runs in the folder and && stops at the first failing command. The import library
    // from ordlib.def must exist before both links, which take func by ordinal 16 (NONAME) and
    // named by name from it. -s, -nostdlib and the fixed timestamp keep the images small and alike
    // from run to run.
    static bool build(const Toolchain& tools, const TempFolder& folder) {
        folder.put("app.c", AppSource);
        folder.put("lib.c", LibSource);
        folder.put("ordlib.def", "LIBRARY ordlib.dll\nEXPORTS\nfunc @16 NONAME\nnamed @17\n");
        folder.put("lib.def",
                   "LIBRARY lib.dll\nEXPORTS\nalpha @1\nbeta @2\nhidden @3 NONAME\nlast @5\n");
        folder.put("pe.py", PefileReport);
        const std::string prefix = tools.prefix;
        const std::string gcc = prefix + "gcc -O1 -s -nostdlib -Wl,--no-insert-timestamp ";
        return runIn(folder.path(), prefix + "dlltool -d ordlib.def -l libordlib.a") &&
               runIn(folder.path(), gcc + "-Wl,-e," + tools.exeEntry +
                                        " app.c -o app.exe -L. -lordlib -lkernel32 -luser32") &&
               runIn(folder.path(), gcc + "-shared -Wl,--disable-auto-image-base -Wl,-e," +
                                        tools.dllEntry +
                                        " lib.c lib.def -o lib.dll -L. -lordlib -lkernel32");
    }

    // Valid only after SetUp has set m_fixtures.
    fs::path file(const char* name) const { return m_fixtures->folder.path() / name; }

    // pefile's reading of image as the report's section bodies, by title.
    std::map<std::string, Lines> pefileSections(const fs::path& image) const {
        // Runs pe.py on the image; paths are single-quoted for the shell.
        const std::string output = commandOutput("/usr/bin/python3 '" + file("pe.py").string() +
                                                 "' '" + image.string() + "'");
        std::map<std::string, Lines> sections;
        Lines* current = nullptr;
        std::size_t start = 0;
        // Output is split on newlines; text after the last newline is dropped. A "#" line starts
        // the section named by the rest, lines before the first one are ignored, and a repeated
        // title appends to the same body.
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

    void expectPefileReading(const fs::path& image) const {
        const Lines lines = reportOfFile(image);
        const auto sections = pefileSections(image);
        // Six titles appear even without exports: the four header sections, the export message and
        // Import Table; an image with exports has seven.
        ASSERT_GE(sections.size(), 6u);
        for (const auto& [title, body] : sections) {
            EXPECT_EQ(sectionBody(lines, title), body) << title;
        }
    }

    // The thunk value of an import by ordinal 10 hex, as the report shows it.
    std::string ordinalThunk() const {
        // The ordinal 0x10 with the import-by-ordinal flag: bit 63 in an 8-byte thunk, bit 31 in a
        // 4-byte one.
        return GetParam().thunkSize == 8 ? "8000000000000010" : "80000010";
    }

    static bool hasLineEndingWith(const Lines& lines, const std::string& end) {
        return std::any_of(lines.begin(), lines.end(),
                           [&](const std::string& line) { return line.ends_with(end); });
    }

    static std::map<std::string, std::unique_ptr<Fixtures>> s_fixtures;
    const Fixtures* m_fixtures = nullptr;
};

std::map<std::string, std::unique_ptr<Fixtures>> MingwImages::s_fixtures;

// app.exe takes func from ordlib by ordinal 16 (0x10), named by name, and GetTickCount by name.
TEST_P(MingwImages, ExeImportingByNameAndOrdinalReadsAsPefileReadsIt) {
    expectPefileReading(file("app.exe"));
    const Lines imports = sectionBody(reportOfFile(file("app.exe")), "Import Table");
    EXPECT_TRUE(hasLineEndingWith(imports, "\t" + ordinalThunk() + "\t-\tOrd:00000010\t"));
    EXPECT_TRUE(hasLineEndingWith(imports, "\tGetTickCount\t"));
    EXPECT_TRUE(hasLineEndingWith(imports, "\tnamed\t"));
}

TEST_P(MingwImages, DllWithUnnamedExportAndGapReadsAsPefileReadsIt) {
    expectPefileReading(file("lib.dll"));
    const Lines lines = reportOfFile(file("lib.dll"));
    const Lines functions = sectionBody(lines, "Export Functions Table");
    // Header plus ordinals 1, 2, 3, an empty line for the gap at 4, and 5: six lines. Ordinal 3
    // has no name and shows "-".
    ASSERT_EQ(functions.size(), 6u);
    EXPECT_TRUE(functions[1].starts_with("0001    \t") && functions[1].ends_with("\talpha\t"));
    EXPECT_TRUE(functions[3].starts_with("0003    \t") && functions[3].ends_with("\t-\t"));
    EXPECT_EQ(functions[4], "");
    EXPECT_TRUE(functions[5].starts_with("0005    \t") && functions[5].ends_with("\tlast\t"));
    const Lines imports = sectionBody(lines, "Import Table");
    EXPECT_TRUE(hasLineEndingWith(imports, "\t" + ordinalThunk() + "\t-\tOrd:00000010\t"));
    EXPECT_TRUE(hasLineEndingWith(imports, "\tGetTickCount\t"));
}

// OriginalFirstThunk 0, as bound imports of old linkers have: FirstThunk's array is listed; an
// absolute address there, outside every section, shows as such, all its digits in a PE32+ image.
TEST_P(MingwImages, DescriptorWithoutOriginalThunksListsTheFirstThunks) {
    // pefile reports the first descriptor's file offset, the file offset of its FirstThunk array
    // and that array's RVA.
    const std::string bytes = readFile(file("app.exe"));
    Bytes image(bytes.begin(), bytes.end());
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
    // OriginalFirstThunk is the descriptor's first field, so writing 0 at its offset clears it;
    // pefile must still read the copy as the report does.
    put(image, descriptor, 0);
    TempFolder folder;
    const fs::path bound = folder.put("bound.exe", asText(image));
    expectPefileReading(bound);

    const int size = GetParam().thunkSize;
    const std::uint64_t address = size == 8 ? 0x0000000140001000 : 0x00401000;
    // The second thunk gets an absolute address. In PE32+ the high dword goes at +4 as well, so
    // the report must show all 16 digits.
    put(image, firstThunks + size, static_cast<std::uint32_t>(address));
    if (size == 8) {
        put(image, firstThunks + size + 4, static_cast<std::uint32_t>(address >> 32));
    }
    const Lines imports = sectionBody(reportOf(image), "Import Table");
    const std::string value = hex(address, 2 * size);
    EXPECT_EQ(imports.at(5),
              "\t" + hex(firstThunk + size, 8) + "\t" + value + "\t-\tMemAddr:" + value + "\t");
}

// What a 64-bit image shows where the 32-bit layout differs.
TEST_P(MingwImages, OptionalHeaderHasTheLayoutOfItsMagic) {
    // PE32+ has no BaseOfData and a 16-digit ImageBase, so its header has 10 lines against 11.
    const Lines header = sectionBody(reportOfFile(file("app.exe")), "OptionHeaderInfo");
    const bool wide = GetParam().thunkSize == 8;
    ASSERT_EQ(header.size(), wide ? 10u : 11u);
    EXPECT_EQ(header[1],
              wide ? "ImageBase:          \t0000000140000000" : "ImageBase:          \t00400000");
    EXPECT_EQ(std::count_if(header.begin(), header.end(),
                            [](const std::string& line) { return line.starts_with("BaseOfData"); }),
              wide ? 0 : 1);
}

// The name lambda makes test names end in Pe32 or Pe32Plus.
INSTANTIATE_TEST_SUITE_P(
    ExeReport, MingwImages,
    testing::Values(Toolchain{"Pe32", "i686-w64-mingw32-", "_start", "_entry@12", 4},
                    Toolchain{"Pe32Plus", "x86_64-w64-mingw32-", "start", "entry", 8}),
    [](const testing::TestParamInfo<Toolchain>& info) { return std::string(info.param.name); });

} // namespace
} // namespace lumetra
