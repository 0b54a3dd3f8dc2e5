#pragma once

#include "core/search/searchinfo.h"

#include <string>
#include <string_view>
#include <vector>

namespace lumetra {

// The extension of a file name as the type filter compares it: from the last '.' on, A-Z
// lower-cased, without the dot unless the dot is all there is; empty when there is no dot.
std::string fileTypeOf(std::string_view name);

// The tests of a search on a file's name alone (never its folder).
class NameTest {
public:
    explicit NameTest(const SearchInfo& info);

    // True without types; otherwise the file's type must be one of them exactly, so a file
    // without extension never passes and a type typed with its dot never matches.
    bool passesTypes(std::string_view name) const;

    // The keywords in the name: every non-empty one (And) or any (Or); without case
    // sensitivity only A-Z fold. False when every keyword is empty.
    bool matches(std::string_view name) const;

private:
    std::vector<std::string> m_types;
    std::vector<std::string> m_keywords; // A-Z lower-cased when case does not count
    bool m_caseSensitive;
    SearchLogic m_logic;
};

} // namespace lumetra
