#pragma once

#include "bytefixture.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>
#include <string>
#include <string_view>
#include <sys/mman.h>
#include <unistd.h>
#include <vector>

// Windows PE images made byte by byte for the report tests.
namespace lumetra::pefixture {

// value as width little-endian bytes at out[at].
inline void put(Bytes& out, std::size_t at, std::uint32_t value, int width = 4) {
    for (int i = 0; i < width; ++i, value >>= 8) {
        out[at + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(value);
    }
}

// text and its terminating zero at out[at].
inline void putText(Bytes& out, std::size_t at, std::string_view text) {
    std::memcpy(out.data() + at, text.data(), text.size());
    out[at + text.size()] = 0;
}

struct Section {
    std::string_view name; // up to 8 bytes
    std::uint32_t virtualAddress;
    std::uint32_t virtualSize;
    std::uint32_t rawPointer;
    std::uint32_t rawSize;
    std::uint32_t characteristics;
};

// Where the headers lie: DOS header, NT headers at 0x40, a full optional header of either layout.
constexpr std::size_t Nt = 0x40;
constexpr std::size_t FileHeader = Nt + 4;
constexpr std::size_t OptionalHeader = Nt + 24;
constexpr std::size_t DataDirectory = OptionalHeader + 96;
constexpr std::size_t SectionTable = OptionalHeader + 0xE0;
constexpr std::size_t DataDirectory64 = OptionalHeader + 112;
constexpr std::size_t SectionTable64 = OptionalHeader + 0xF0;

enum class Layout { Pe32, Pe32Plus };

// A DLL's headers with the given sections, zeros up to fileSize, no data directories: 32-bit
// for Pe32, x64 for Pe32Plus.
inline Bytes peImage(const std::vector<Section>& sections, std::size_t fileSize,
                     Layout layout = Layout::Pe32) {
    const bool plus = layout == Layout::Pe32Plus;
    Bytes image(fileSize, 0);
    put(image, 0, 0x5A4D, 2);
    put(image, 60, Nt);
    put(image, Nt, 0x00004550);
    put(image, FileHeader + 0, plus ? 0x8664 : 0x014C, 2);
    put(image, FileHeader + 2, static_cast<std::uint32_t>(sections.size()), 2);
    put(image, FileHeader + 4, 0x5F5E1000);
    put(image, FileHeader + 16, plus ? 0xF0 : 0xE0, 2);
    put(image, FileHeader + 18, plus ? 0x2022 : 0x2102, 2);
    put(image, OptionalHeader + 0, plus ? 0x20B : 0x10B, 2);
    put(image, OptionalHeader + 16, 0x1010); // AddressOfEntryPoint
    put(image, OptionalHeader + 20, 0x1000); // BaseOfCode
    if (plus) {
        put(image, OptionalHeader + 24, 0x80000000); // ImageBase 0x180000000
        put(image, OptionalHeader + 28, 0x1);
    } else {
        put(image, OptionalHeader + 24, 0x2000);     // BaseOfData
        put(image, OptionalHeader + 28, 0x10000000); // ImageBase
    }
    put(image, OptionalHeader + 32, 0x1000);    // SectionAlignment
    put(image, OptionalHeader + 36, 0x200);     // FileAlignment
    put(image, OptionalHeader + 56, 0x3000);    // SizeOfImage
    put(image, OptionalHeader + 60, 0x200);     // SizeOfHeaders
    put(image, OptionalHeader + 64, 0x3A2F1);   // CheckSum
    put(image, OptionalHeader + 68, 2, 2);      // Subsystem
    put(image, OptionalHeader + 70, 0x0140, 2); // DllCharacteristics
    if (plus) {
        // Stack and heap sizes of 64 bits; SizeOfHeapCommit is an RVA inside .text where PE32
        // has the export directory entry.
        put(image, OptionalHeader + 72, 0x200000);
        put(image, OptionalHeader + 80, 0x1000);
        put(image, OptionalHeader + 88, 0x100000);
        put(image, OptionalHeader + 96, 0x1000);
        put(image, OptionalHeader + 108, 16); // NumberOfRvaAndSizes
    } else {
        put(image, OptionalHeader + 92, 16);
    }
    const std::size_t table = plus ? SectionTable64 : SectionTable;
    for (std::size_t i = 0; i < sections.size(); ++i) {
        const Section& section = sections[i];
        const std::size_t header = table + 40 * i;
        std::memcpy(image.data() + header, section.name.data(), section.name.size());
        put(image, header + 8, section.virtualSize);
        put(image, header + 12, section.virtualAddress);
        put(image, header + 16, section.rawSize);
        put(image, header + 20, section.rawPointer);
        put(image, header + 36, section.characteristics);
    }
    return image;
}

// The tiny DLL: .text at RVA 0x1000 (file 0x200, zeros) and ".rdata$x" at RVA 0x2000 (file
// 0x400) with the export directory, the import descriptors, their thunks and the names.
namespace tiny {
constexpr std::uint32_t ExportDirectory = 0x2000;
constexpr std::uint32_t Functions = 0x2028;
constexpr std::uint32_t Names = 0x2038;
constexpr std::uint32_t NameOrdinals = 0x2044;
constexpr std::uint32_t ImportDescriptors = 0x2060;
constexpr std::uint32_t KernelThunks = 0x20A0; // OriginalFirstThunk of KERNEL32.dll
constexpr std::uint32_t KernelIat = 0x20C0;
constexpr std::uint32_t UserThunks = 0x20E0; // FirstThunk of USER32.dll, which has no OFT
constexpr std::uint32_t RdataEnd = 0x2200;   // end of the raw data, the end of the file

// File offset of an RVA of either section.
constexpr std::size_t at(std::uint32_t rva) {
    return rva >= 0x2000 ? rva - 0x2000 + 0x400 : rva - 0x1000 + 0x200;
}
} // namespace tiny

// The export directory of the tiny DLLs and the names their imports use, 0x2000 to 0x217D.
inline void putTinyExportsAndNames(Bytes& image) {
    using namespace tiny;
    // Base 5; function 1 is a hole, function 3 has no name, "beta" and "gamma" both claim
    // function 0.
    const std::size_t exports = at(ExportDirectory);
    put(image, exports + 4, 0x12345678);
    put(image, exports + 12, 0x2100);
    put(image, exports + 16, 5);
    put(image, exports + 20, 4);
    put(image, exports + 24, 3);
    put(image, exports + 28, Functions);
    put(image, exports + 32, Names);
    put(image, exports + 36, NameOrdinals);
    const std::uint32_t functions[] = {0x1000, 0, 0x1010, 0x1020};
    for (std::size_t i = 0; i < 4; ++i) {
        put(image, at(Functions) + 4 * i, functions[i]);
    }
    const std::uint32_t names[] = {0x2110, 0x2118, 0x2120};
    const std::uint16_t ordinals[] = {2, 0, 0};
    for (std::size_t j = 0; j < 3; ++j) {
        put(image, at(Names) + 4 * j, names[j]);
        put(image, at(NameOrdinals) + 2 * j, ordinals[j], 2);
    }
    putText(image, at(0x2100), "tiny.dll");
    putText(image, at(0x2110), "alpha");
    putText(image, at(0x2118), "beta");
    putText(image, at(0x2120), "gamma");

    putText(image, at(0x2130), "KERNEL32.dll");
    putText(image, at(0x2140), "USER32.dll");
    put(image, at(0x2150), 0x0123, 2);
    putText(image, at(0x2152), "GetTickCount");
    put(image, at(0x2170), 0x01F4, 2);
    putText(image, at(0x2172), "MessageBoxA");
}

inline Bytes tinyDll(std::uint32_t rdataRawSize = 0x200) {
    using namespace tiny;
    Bytes image = peImage({{".text", 0x1000, 0x30, 0x200, 0x200, 0x60000020},
                           {".rdata$x", 0x2000, 0x180, 0x400, rdataRawSize, 0x40000040}},
                          0x400 + rdataRawSize);
    put(image, DataDirectory + 0, ExportDirectory);
    put(image, DataDirectory + 4, 0x4A);
    put(image, DataDirectory + 8, ImportDescriptors);
    put(image, DataDirectory + 12, 0x3C);
    put(image, DataDirectory + 8 * 12, KernelIat);
    put(image, DataDirectory + 8 * 12 + 4, 0x28);
    putTinyExportsAndNames(image);

    // KERNEL32.dll by name, by ordinal, an absolute address and a value with the top bit set
    // that is no ordinal; USER32.dll bound-style, listed from its FirstThunk.
    const std::size_t kernel = at(ImportDescriptors);
    put(image, kernel + 0, KernelThunks);
    put(image, kernel + 12, 0x2130);
    put(image, kernel + 16, KernelIat);
    const std::size_t user = kernel + 20;
    put(image, user + 12, 0x2140);
    put(image, user + 16, UserThunks);
    const std::uint32_t thunks[] = {0x2150, 0x80000010, 0x00401000, 0x80012150};
    for (std::size_t i = 0; i < 4; ++i) {
        put(image, at(KernelThunks) + 4 * i, thunks[i]);
        put(image, at(KernelIat) + 4 * i, thunks[i]);
    }
    put(image, at(UserThunks), 0x2170);
    return image;
}

// The tiny DLL as a PE32+ image: the same sections, exports and names, the import descriptors
// and their 64-bit thunks after them.
namespace tiny64 {
constexpr std::uint32_t ImportDescriptors = 0x2200;
constexpr std::uint32_t KernelThunks = 0x2240;
constexpr std::uint32_t KernelIat = 0x2280;
constexpr std::uint32_t UserThunks = 0x22C0; // FirstThunk of USER32.dll, which has no OFT
constexpr std::uint32_t ImportsEnd = 0x22D0; // after the zero that ends UserThunks
// By name, ordinals by bit 63 alone, a bound address, a value PE32 would take for an ordinal,
// and one whose low half is the RVA of a name.
constexpr std::uint64_t KernelThunkValues[] = {0x2150,
                                               0x8000000000000010,
                                               0x8000000100000011,
                                               0x0000000180001000,
                                               0x0000000080002150,
                                               0x0000000100002150};
} // namespace tiny64

inline Bytes tinyDll64() {
    using namespace tiny;
    Bytes image = peImage({{".text", 0x1000, 0x30, 0x200, 0x200, 0x60000020},
                           {".rdata$x", 0x2000, 0x2D0, 0x400, 0x400, 0x40000040}},
                          0x800, Layout::Pe32Plus);
    put(image, DataDirectory64 + 0, ExportDirectory);
    put(image, DataDirectory64 + 4, 0x4A);
    put(image, DataDirectory64 + 8, tiny64::ImportDescriptors);
    put(image, DataDirectory64 + 12, 0x3C);
    put(image, DataDirectory64 + 8 * 12, tiny64::KernelIat);
    put(image, DataDirectory64 + 8 * 12 + 4, 0x38);
    putTinyExportsAndNames(image);

    const std::size_t kernel = at(tiny64::ImportDescriptors);
    put(image, kernel + 0, tiny64::KernelThunks);
    put(image, kernel + 12, 0x2130);
    put(image, kernel + 16, tiny64::KernelIat);
    const std::size_t user = kernel + 20;
    put(image, user + 12, 0x2140);
    put(image, user + 16, tiny64::UserThunks);
    for (std::size_t i = 0; i < std::size(tiny64::KernelThunkValues); ++i) {
        for (const std::uint32_t array : {tiny64::KernelThunks, tiny64::KernelIat}) {
            put(image, at(array) + 8 * i, static_cast<std::uint32_t>(tiny64::KernelThunkValues[i]));
            put(image, at(array) + 8 * i + 4,
                static_cast<std::uint32_t>(tiny64::KernelThunkValues[i] >> 32));
        }
    }
    put(image, at(tiny64::UserThunks), 0x2170);
    return image;
}

// Bytes that end where an unreadable page begins, so a read past their end faults at once
// instead of going unnoticed.
class GuardedBytes {
public:
    explicit GuardedBytes(std::span<const std::uint8_t> bytes) : m_size(bytes.size()) {
        const auto page = static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
        const std::size_t dataPages = (bytes.size() + page - 1) / page;
        m_length = (dataPages + 1) * page;
        m_base = static_cast<std::uint8_t*>(
            ::mmap(nullptr, m_length, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0));
        ::mprotect(m_base + dataPages * page, page, PROT_NONE);
        m_data = m_base + dataPages * page - bytes.size();
        if (!bytes.empty()) {
            std::memcpy(m_data, bytes.data(), bytes.size());
        }
    }
    ~GuardedBytes() { ::munmap(m_base, m_length); }
    GuardedBytes(const GuardedBytes&) = delete;
    GuardedBytes& operator=(const GuardedBytes&) = delete;

    std::span<const std::uint8_t> view() const { return {m_data, m_size}; }

private:
    std::uint8_t* m_base = nullptr;
    std::uint8_t* m_data = nullptr;
    std::size_t m_size = 0;
    std::size_t m_length = 0;
};

} // namespace lumetra::pefixture
