#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace lumetra {

// The files shown lately, most recent first, as kept in recent.txt.
class HistoryList {
public:
    static constexpr std::size_t kMaxEntries = 10;

    HistoryList() = default;
    // A longer list (a file edited by hand) is kept whole; only add() trims it.
    explicit HistoryList(std::vector<std::string> lines);

    // Moves the path to the top, dropping its first earlier occurrence (exact, case-sensitive
    // match). When the list then exceeds kMaxEntries, the one entry just past the cap goes.
    void add(const std::string& path);

    const std::vector<std::string>& entries() const { return m_entries; }

private:
    std::vector<std::string> m_entries;
};

} // namespace lumetra
