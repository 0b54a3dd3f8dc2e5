#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

// Reading a Windows PE image straight from its file bytes. Every read is checked against the
// end of the bytes; nothing here trusts a count or an offset found in the file.
namespace lumetra {

using ByteView = std::span<const std::uint8_t>;

// Little-endian fields; nullopt when the field does not lie whole inside bytes.
std::optional<std::uint16_t> readU16(ByteView bytes, std::uint64_t at);
std::optional<std::uint32_t> readU32(ByteView bytes, std::uint64_t at);
std::optional<std::uint64_t> readU64(ByteView bytes, std::uint64_t at);

// Layout of the headers.
namespace pe {
constexpr std::uint64_t NtOffsetField = 60;    // e_lfanew in the DOS header
constexpr std::uint64_t FileHeaderAt = 4;      // from the NT headers
constexpr std::uint64_t OptionalHeaderAt = 24; // from the NT headers
constexpr std::uint16_t Pe32PlusMagic = 0x20B; // optional header Magic of 64-bit images
// From the optional header: PE32+ has 64-bit ImageBase and stack and heap sizes, and no
// BaseOfData, so its data directory lies 16 bytes further on.
constexpr std::uint64_t DataDirectoryAt = 96;
constexpr std::uint64_t DataDirectoryAt64 = 112;
constexpr std::uint64_t SectionHeaderSize = 40;
constexpr int DataDirectoryCount = 16;
} // namespace pe

// e_magic "MZ" and the "PE\0\0" signature at e_lfanew.
bool IsPeImage(ByteView view);

// e_lfanew of an image IsPeImage accepts.
std::uint64_t NtHeadersOffset(ByteView view);

// Whether the optional header of an image IsPeImage accepts has the PE32+ Magic. Any other
// Magic, or none readable, is read with the PE32 layout.
bool IsPe32Plus(ByteView view);

// File offset of the data directory of an image IsPeImage accepts, for its layout.
std::uint64_t DataDirectoryOffset(ByteView view);

// Where an RVA lies in the file: the bytes from there up to the end of its section's raw data,
// cut at the end of the file. pastTheEnd: a section holds the RVA, but the file ends before it.
struct RvaPlace {
    ByteView bytes;
    bool pastTheEnd = false;
};

// The headers of an image and where its RVAs lie in the file. A place is handed out as the
// bytes from it up to the end of its section's raw data (cut at the end of the file): a table
// or a name running past that end is damaged, even where the file goes on, because the bytes
// after it belong to something else. An empty view means there is no such place.
class PeImage {
public:
    // An image that is not PE, or whose section table cannot be read, has no places at all.
    explicit PeImage(ByteView view);

    bool isPe() const { return m_isPe; }

    // The section i with VirtualAddress <= rva < VirtualAddress + SizeOfRawData, the first
    // one when sections overlap, and only sections whose header lies inside the file. The raw
    // range, not VirtualSize, because only it has bytes in the file: a section without raw data
    // holds no place, and the tail of VirtualSize beyond the raw data is zeros the loader makes.
    RvaPlace Locate(std::uint32_t rva) const;
    ByteView RvaToPointer(std::uint32_t rva) const { return Locate(rva).bytes; }

    // Data directory entry n: none when its RVA is 0 or cannot be read; its Size is not used.
    ByteView DirectoryData(int n) const;

private:
    struct Section {
        std::uint32_t virtualAddress;
        std::uint32_t rawSize;
        std::uint32_t rawPointer;
    };
    // From start on (up to the next piece's start) RVAs belong to section `section`.
    struct Piece {
        std::uint64_t start;
        std::uint32_t section;
    };
    static constexpr std::uint32_t NoSection = 0xFFFFFFFF;

    void indexSections();

    ByteView m_view;
    bool m_isPe = false;
    std::vector<Section> m_sections;
    std::vector<Piece> m_pieces;
};

} // namespace lumetra
