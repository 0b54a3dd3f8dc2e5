#pragma once

#include "core/result.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <limits>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace lumetra {

// One encoded file of a UU file: "begin MODE NAME", data lines, "end". XX encoding (same frame,
// another alphabet) and "begin-base64" blocks (uuencode -m) are read too.
struct UuBlock {
    std::string name; // uuSafeName of the begin line's name; empty when refused
    std::uint32_t mode = 0644;
    std::string encoding; // "UUEncode", "XXEncode" or "Base64"
    std::vector<std::uint8_t> data;
    std::uint64_t offset = 0;      // of the begin line
    std::uint64_t encodedSize = 0; // from the begin line to the end line
    bool damaged = false;          // a line that is no data line came before the end line
};

// Where the first begin line followed by a data line starts, or nullopt.
std::optional<std::size_t> findUuBegin(std::span<const std::uint8_t> text);

// The blocks of a text in order, at most maxBlocks of them.
std::vector<UuBlock>
decodeUuBlocks(std::span<const std::uint8_t> text,
               std::size_t maxBlocks = std::numeric_limits<std::size_t>::max());

// The name a begin line gives, made safe to create in a folder: its last component ('/' or '\'
// separated); empty for ".", ".." and empty names.
std::string uuSafeName(std::string_view name);

// The (safe) name on the begin line of the file's first UU block; empty when there is none or
// the name is refused.
std::string uuEncodedName(const std::filesystem::path& uuFile);

// Decodes the file's first UU block into folder, under its safe name, replacing a file of that
// name; gives the decoded file's path.
Result<std::filesystem::path> uuDecodeTo(const std::filesystem::path& uuFile,
                                         const std::filesystem::path& folder);

} // namespace lumetra
