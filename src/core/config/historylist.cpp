#include "core/config/historylist.h"

#include <algorithm>
#include <utility>

namespace lumetra {

HistoryList::HistoryList(std::vector<std::string> lines) : m_entries(std::move(lines)) {}

void HistoryList::add(const std::string& path) {
    if (const auto found = std::find(m_entries.begin(), m_entries.end(), path);
        found != m_entries.end()) {
        m_entries.erase(found);
    }
    m_entries.insert(m_entries.begin(), path);
    if (m_entries.size() > kMaxEntries) {
        m_entries.erase(m_entries.begin() + kMaxEntries);
    }
}

} // namespace lumetra
