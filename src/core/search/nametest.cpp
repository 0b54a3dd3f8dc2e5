/*
 * Tests file names against the type filter and the name keywords. The constructor drops empty
 * types and keywords, and it lower-cases A-Z in keywords when case does not count, so matching
 * folds only the name. passesTypes compares the extension as written, ignoring case. matches
 * applies And or Or over the keywords.
 */
#include "core/search/nametest.h"

#include "core/text/asciicase.h"

#include <algorithm>

namespace lumetra {

namespace {

// Whether lowerNeedle (A-Z lower-cased) occurs in text with A-Z folded.
bool containsFolded(std::string_view text, std::string_view lowerNeedle) {
    if (lowerNeedle.size() > text.size())
        return false;
    for (std::size_t at = 0; at + lowerNeedle.size() <= text.size(); ++at) {
        // Comparing the first byte before the whole span skips most positions cheaply.
        if (asciiLower(text[at]) == lowerNeedle.front() &&
            equalsIgnoreCase(text.substr(at, lowerNeedle.size()), lowerNeedle))
            return true;
    }
    return false;
}

// The extension as it is written: after the last '.', or the '.' alone; empty without a dot.
std::string_view typeAsWritten(std::string_view name) {
    const std::size_t dot = name.rfind('.');
    if (dot == std::string_view::npos)
        return {};
    std::string_view type = name.substr(dot);
    // "a.txt" gives "txt". "a." gives "." because only the dot is there. "txt" gives an empty
    // type.
    if (type.size() > 1)
        type.remove_prefix(1);
    return type;
}

} // namespace

std::string fileTypeOf(std::string_view name) {
    return lowerAscii(typeAsWritten(name));
}

NameTest::NameTest(const SearchInfo& info)
    : m_caseSensitive(info.caseSensitive), m_logic(info.logic) {
    for (const std::string& type : info.types) {
        if (!type.empty())
            m_types.push_back(type);
    }
    for (const std::string& keyword : info.keywords) {
        // Lower-cased once here, so containsFolded needs to fold only the name.
        if (!keyword.empty())
            m_keywords.push_back(m_caseSensitive ? keyword : lowerAscii(keyword));
    }
}

bool NameTest::passesTypes(std::string_view name) const {
    if (m_types.empty())
        return true;
    const std::string_view type = typeAsWritten(name);
    // Types are compared ignoring case with equalsIgnoreCase, against the extension without its
    // dot, so a wanted ".txt" never equals "txt".
    return std::any_of(m_types.begin(), m_types.end(), [type](const std::string& wanted) {
        return equalsIgnoreCase(type, wanted);
    });
}

bool NameTest::matches(std::string_view name) const {
    // With no keyword left the name never matches, even under And, where all_of over nothing would
    // be true.
    if (m_keywords.empty())
        return false;
    const auto found = [&](const std::string& keyword) {
        return m_caseSensitive ? name.find(keyword) != std::string_view::npos
                               : containsFolded(name, keyword);
    };
    return m_logic == SearchLogic::And ? std::all_of(m_keywords.begin(), m_keywords.end(), found)
                                       : std::any_of(m_keywords.begin(), m_keywords.end(), found);
}

} // namespace lumetra
