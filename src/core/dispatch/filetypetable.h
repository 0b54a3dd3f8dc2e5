#pragma once

#include "core/result.h"

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace lumetra {

// The previewable file types: triples of lines (extension, enabled flag, type code).
class FileTypeTable {
public:
    static constexpr std::size_t LinesPerEntry = 3;

    struct Match {
        int flag = 0;
        int code = 0;
    };

    FileTypeTable() = default;
    explicit FileTypeTable(std::vector<std::string> lines);

    const std::vector<std::string>& lines() const { return m_lines; }
    std::size_t entryCount() const { return m_lines.size() / LinesPerEntry; }
    const std::string& extension(std::size_t entry) const { return m_lines[entry * 3]; }
    bool isEnabled(std::size_t entry) const { return m_lines[entry * 3 + 1] == "1"; }
    void setEnabled(std::size_t entry, bool enabled);

    // Flag and code of the last entry whose extension equals `extension` byte for byte, or
    // flag 0 and code 0 when none does. A matching entry whose flag or code is no decimal
    // number is an error, as it would be for the user who wrote it.
    Result<Match> lookup(std::string_view extension) const;

private:
    std::vector<std::string> m_lines;
};

} // namespace lumetra
