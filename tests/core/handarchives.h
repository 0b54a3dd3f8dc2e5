#pragma once

#include "core/archive/crc32.h"

#include <cstdint>
#include <span>
#include <string>
#include <vector>

// RAR and LHA archives written byte by byte with stored (uncompressed) entries: no Debian tool
// writes RAR, and none in the default install writes LHA. Each writer notes where each entry's
// header starts.
namespace lumetra::hand {

struct File {
    std::string name; // as stored: '\' separators for DOS hosts, a trailing '/' for folders
    std::string data;
    bool directory = false;
};

struct Archive {
    std::string bytes;
    std::vector<std::size_t> headerAt;
};

inline std::span<const std::uint8_t> bytesOf(const std::string& bytes) {
    return {reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()};
}

inline std::string le(std::uint64_t value, int n) {
    std::string bytes;
    for (int i = 0; i < n; ++i) {
        bytes += static_cast<char>((value >> (8 * i)) & 0xFF);
    }
    return bytes;
}

inline std::uint32_t crc32Of(const std::string& data) {
    return crc32Update(0, bytesOf(data));
}

// 2021-03-04 05:06:06 as a DOS date (high half) and time (low half).
constexpr std::uint32_t DosStamp =
    (std::uint32_t{(2021 - 1980) << 9 | 3 << 5 | 4} << 16) | (5 << 11 | 6 << 5 | 3);

// RAR 4: marker, main header, one file header per entry (host Windows, method "store"), end.
// unicodeNames: names given as UTF-16 code units after the plain name, in RAR's packed form.
inline Archive rar4(const std::vector<File>& files, bool encryptedHeaders = false,
                    const std::vector<std::u16string>& unicodeNames = {}) {
    const auto block = [](std::uint8_t type, std::uint16_t flags, const std::string& rest) {
        const std::string body =
            std::string(1, static_cast<char>(type)) + le(flags, 2) + le(7 + rest.size(), 2) + rest;
        return le(crc32Of(body) & 0xFFFF, 2) + body;
    };
    Archive archive;
    archive.bytes = std::string("Rar!\x1a\x07\x00", 7);
    archive.bytes += block(0x73, encryptedHeaders ? 0x0080 : 0, le(0, 2) + le(0, 4));
    for (std::size_t i = 0; i < files.size(); ++i) {
        const File& file = files[i];
        std::string name = file.name;
        std::uint16_t flags = 0x8000 | (file.directory ? 0x00E0 : 0);
        if (i < unicodeNames.size()) {
            // High byte 0, then every character as two bytes (flag bits 10).
            std::string packed(1, '\0');
            const std::u16string& units = unicodeNames[i];
            for (std::size_t k = 0; k < units.size(); ++k) {
                if (k % 4 == 0) {
                    packed += '\xAA';
                }
                packed += le(units[k], 2);
            }
            name += std::string(1, '\0') + packed;
            flags |= 0x0200;
        }
        const std::string rest = le(file.data.size(), 4) + le(file.data.size(), 4) + le(2, 1) +
                                 le(crc32Of(file.data), 4) + le(DosStamp, 4) + le(29, 1) +
                                 le(0x30, 1) + le(name.size(), 2) +
                                 le(file.directory ? 0x10 : 0x21, 4) + name;
        archive.headerAt.push_back(archive.bytes.size());
        archive.bytes += block(0x74, flags, rest) + file.data;
    }
    archive.bytes += block(0x7B, 0x4000, "");
    return archive;
}

inline std::string vint(std::uint64_t value) {
    std::string bytes;
    do {
        const auto low = static_cast<std::uint8_t>(value & 0x7F);
        value >>= 7;
        bytes += static_cast<char>(low | (value ? 0x80 : 0));
    } while (value);
    return bytes;
}

// RAR 5: signature, main header, one file header per entry (host Unix, stored, Unix time and
// CRC), end; or an archive encryption header in place of everything after the signature.
inline Archive rar5(const std::vector<File>& files, bool encryptedHeaders = false) {
    const auto header = [](const std::string& body) {
        const std::string sized = vint(body.size()) + body;
        return le(crc32Of(sized), 4) + sized;
    };
    Archive archive;
    archive.bytes = std::string("Rar!\x1a\x07\x01\x00", 8);
    if (encryptedHeaders) {
        archive.bytes += header(vint(4) + vint(0) + vint(0) + vint(0) + std::string(1, '\x0F') +
                                std::string(16, 's'));
        return archive;
    }
    archive.bytes += header(vint(1) + vint(0) + vint(0));
    for (const File& file : files) {
        const std::string name = file.name.substr(0, file.name.find_last_not_of('/') + 1);
        const std::uint64_t fileFlags = file.directory ? 0x03 : 0x06;
        std::string body = vint(2) + vint(0x02) + vint(file.data.size()) + vint(fileFlags) +
                           vint(file.data.size()) + vint(file.directory ? 040755 : 0100644) +
                           le(1614834367, 4);
        if (!file.directory) {
            body += le(crc32Of(file.data), 4);
        }
        body += vint(0) + vint(1) + vint(name.size()) + name;
        archive.headerAt.push_back(archive.bytes.size());
        archive.bytes += header(body) + file.data;
    }
    archive.bytes += header(vint(5) + vint(0) + vint(0));
    return archive;
}

// LHA's CRC-16 (reflected polynomial 0xA001).
inline std::uint16_t crc16Of(const std::string& data) {
    std::uint16_t crc = 0;
    for (const char c : data) {
        crc ^= static_cast<std::uint8_t>(c);
        for (int bit = 0; bit < 8; ++bit) {
            crc = static_cast<std::uint16_t>((crc & 1) ? (crc >> 1) ^ 0xA001 : crc >> 1);
        }
    }
    return crc;
}

// LHA with -lh0- (stored) entries at header level 0, 1 or 2, and the end mark.
inline Archive lha(const std::vector<File>& files, int level) {
    Archive archive;
    for (const File& file : files) {
        const std::string method = file.directory ? "-lhd-" : "-lh0-";
        const std::string size = le(file.data.size(), 4);
        const std::uint16_t crc = crc16Of(file.data);
        archive.headerAt.push_back(archive.bytes.size());
        std::string header;
        if (level == 0 || level == 1) {
            // A level 1 header carries a Unix permissions extension, counted in the skip size.
            const std::string extension = level == 1 ? "\x50" + le(0644, 2) + le(0, 2) : "";
            std::string body = method + le(file.data.size() + extension.size(), 4) + size +
                               le(DosStamp, 4) + std::string(1, level == 1 ? '\x20' : '\0') +
                               std::string(1, static_cast<char>(level)) +
                               std::string(1, static_cast<char>(file.name.size())) + file.name +
                               le(crc, 2);
            if (level == 1) {
                body += "U" + le(extension.size(), 2);
            }
            std::uint8_t sum = 0;
            for (const char c : body) {
                sum = static_cast<std::uint8_t>(sum + static_cast<std::uint8_t>(c));
            }
            header = std::string(1, static_cast<char>(body.size())) +
                     std::string(1, static_cast<char>(sum)) + body + extension;
        } else {
            // The header's own CRC-16 in a common extension (taken with that field 0), the name
            // in a filename extension, then the end of the extensions.
            const std::string nameExtension = "\x01" + file.name;
            const std::size_t total = 26 + 5 + nameExtension.size() + 2;
            header = le(total, 2) + method + size + size + le(1614834367, 4) + "\x20" + "\x02" +
                     le(crc, 2) + "U" + le(5, 2) + std::string(1, '\0') + le(0, 2) +
                     le(nameExtension.size() + 2, 2) + nameExtension + le(0, 2);
            header.replace(27, 2, le(crc16Of(header), 2));
        }
        archive.bytes += header + file.data;
    }
    archive.bytes += std::string(1, '\0');
    return archive;
}

} // namespace lumetra::hand
