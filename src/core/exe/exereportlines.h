#pragma once

#include "core/exe/peimage.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

// The pieces the sections of the executable report are made of.
namespace lumetra::exereport {

inline constexpr std::string_view Separator =
    "-----------------------------------------------------------------------------------------";
static_assert(Separator.size() == 89);

// value in upper-case hex, zero-padded to at least minDigits (as printf's %0NlX).
void appendHex(std::string& out, std::uint64_t value, int minDigits);

// The three lines a section starts with: blank, title, separator.
void openSection(std::vector<std::string>& lines, std::string_view blank, std::string_view title);
// A section that is only a message: " ", the message, the separator.
void failSection(std::vector<std::string>& lines, std::string_view message);
// The line that stops a section where the file ends or is damaged.
void cut(std::vector<std::string>& lines);

// The zero-terminated text at place; nullopt when no zero ends it within place and
// MaxExeNameLength bytes.
std::optional<std::string_view> terminatedText(ByteView place);

// The name at rva: empty where no section holds rva; nullopt when the file ends before the name
// or before its zero.
std::optional<std::string_view> nameAt(const PeImage& image, std::uint32_t rva);

struct Field {
    std::string_view label;
    std::uint32_t offset;
    int width; // bytes: 2, 4 or 8
    int digits;
};

// One line per field, label and value, read from bytes at base + offset. Stops with the cut line
// at the first field that lies past the end.
bool writeFields(ByteView bytes, std::uint64_t base, std::span<const Field> fields,
                 std::vector<std::string>& lines);

} // namespace lumetra::exereport
