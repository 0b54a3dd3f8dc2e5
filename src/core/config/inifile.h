#pragma once

#include "core/result.h"

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace lumetra {

// An INI settings file that reads and writes like the Windows private-profile functions.
// Section and key names compare case-insensitively (ASCII) and the first occurrence wins.
// Writing changes only the line of the key written (or adds one); comments, blank lines and
// entries the program does not know survive a save unchanged.
class IniFile {
public:
    IniFile() = default;

    // A missing or unreadable file gives an empty INI, so every read returns its default. One
    // that could not be read refuses to be saved: the settings it holds stay on the disk.
    static IniFile load(const std::filesystem::path& path);
    // As load, but a failure other than a missing file is reported. A file with a zero byte
    // (UTF-16, binary) is such a failure: what would be read of it is not what it holds.
    static Result<IniFile> tryLoad(const std::filesystem::path& path);
    static IniFile parse(std::string_view text);

    // Blanks around the value are dropped, then one pair of enclosing quotes (" or ').
    std::string readString(std::string_view section, std::string_view key,
                           std::string_view defaultValue = {}) const;
    // A decimal integer with an optional sign; anything else, or a value out of int range,
    // gives the default.
    int readInt(std::string_view section, std::string_view key, int defaultValue) const;

    // Replaces the value of the first matching key, or appends the key to its section, or
    // appends the section to the file. A value is cut at a line break, which the file cannot
    // hold.
    void writeString(std::string_view section, std::string_view key, std::string_view value);
    void writeInt(std::string_view section, std::string_view key, int value);

    // Lines end with CR LF.
    std::string serialize() const;
    // Fails, writing nothing, for an INI that load() could not read.
    Status save(const std::filesystem::path& path) const;

private:
    explicit IniFile(std::vector<std::string> lines) : m_lines(std::move(lines)) {}

    // Index of the section header and one past the last line of the section.
    std::optional<std::pair<std::size_t, std::size_t>> findSection(std::string_view name) const;
    std::optional<std::size_t> findKey(std::string_view section, std::string_view key) const;

    std::vector<std::string> m_lines;
    std::optional<Error> m_loadError;
};

} // namespace lumetra
