#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace lumetra {

// The file filters of filefilter.txt: pairs of lines, a mask then its description. A mask
// holds wildcard patterns separated by ';'; an empty mask admits every file.
class FilterTable {
public:
    FilterTable() = default;
    explicit FilterTable(std::vector<std::string> lines);

    std::size_t entryCount() const;
    // Out-of-range indexes give empty text, so a stale filter index from config.ini is harmless.
    std::string mask(std::size_t index) const;
    std::string description(std::size_t index) const;
    // "Images(*.jpg;*.gif)": the description and the mask in parentheses, without a blank.
    std::string displayText(std::size_t index) const;

    const std::vector<std::string>& lines() const { return m_lines; }

private:
    std::string lineAt(std::size_t index, std::size_t offset) const;

    std::vector<std::string> m_lines;
};

} // namespace lumetra
