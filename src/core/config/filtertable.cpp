#include "core/config/filtertable.h"

#include "core/config/linefile.h"

#include <utility>

namespace lumetra {

namespace {
constexpr std::size_t kLinesPerFilter = 2;
}

FilterTable::FilterTable(std::vector<std::string> lines) : m_lines(std::move(lines)) {}

std::size_t FilterTable::entryCount() const {
    return lumetra::entryCount(m_lines, kLinesPerFilter);
}

std::string FilterTable::mask(std::size_t index) const {
    return lineAt(index, 0);
}

std::string FilterTable::description(std::size_t index) const {
    return lineAt(index, 1);
}

std::string FilterTable::displayText(std::size_t index) const {
    return description(index) + "(" + mask(index) + ")";
}

std::string FilterTable::lineAt(std::size_t index, std::size_t offset) const {
    if (index >= entryCount()) {
        return {};
    }
    return m_lines[index * kLinesPerFilter + offset];
}

} // namespace lumetra
