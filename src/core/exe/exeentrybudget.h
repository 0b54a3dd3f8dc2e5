#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>

namespace lumetra {

// How much of its export and import tables a report lists. A crafted file can claim millions of
// exports or imports, and every line listed costs memory here and again in the view; so listing
// stops at a number of entries (exported functions, imported libraries, imported functions) or
// an amount of their text, whichever comes first, and the table says how many it left out.
class ExeEntryBudget {
public:
    static constexpr std::uint64_t DefaultEntries = 100000;
    // Room for the default entries with names of a few hundred characters, which decorated C++
    // names reach; a file of long names stops sooner.
    static constexpr std::uint64_t DefaultCharacters = std::uint64_t{32} << 20;

    explicit ExeEntryBudget(std::uint64_t entries = DefaultEntries,
                            std::uint64_t characters = DefaultCharacters)
        : m_entries(entries), m_characters(characters) {}

    bool spent() const { return m_entries == 0 || m_characters == 0; }

    // One entry listed, with lines of `characters` in all.
    void take(std::size_t characters) {
        if (m_entries > 0) {
            --m_entries;
        }
        m_characters -= std::min<std::uint64_t>(m_characters, characters);
    }

    // The line that closes a table which left `count` entries out.
    static std::string unlistedLine(std::uint64_t count) {
        return "... " + std::to_string(count) + (count == 1 ? " more entry" : " more entries") +
               " not listed.";
    }

private:
    std::uint64_t m_entries;
    std::uint64_t m_characters;
};

} // namespace lumetra
