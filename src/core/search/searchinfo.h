#pragma once

#include "core/result.h"

#include <array>
#include <cstddef>
#include <span>
#include <string>
#include <string_view>

namespace lumetra {

// How the keywords combine: every one must be found, or any one.
enum class SearchLogic { And = 0, Or = 1 };

// The most keywords and the most file types a search takes.
inline constexpr std::size_t SearchFieldCount = 5;

// What a search is given when there are keywords but nowhere to look for them.
inline constexpr std::string_view NowhereToSearchMessage =
    "\"Find in file name\" and \"Find in file body\" must be at least one checked!";

// The criteria of a file search, as made from what the user typed by fromFields.
struct SearchInfo {
    bool inName = true;
    bool inBody = false;
    bool caseSensitive = false;
    SearchLogic logic = SearchLogic::And;
    std::array<std::string, SearchFieldCount> keywords; // trimmed, case kept; bytes
    std::array<std::string, SearchFieldCount> types;    // trimmed, A-Z lower-cased; no dot
    bool anyType = true;                                // every type is empty
    bool noKeyword = true;                              // every keyword is empty

    // Keywords and types as typed (missing ones are empty); more than SearchFieldCount of
    // either is refused.
    static Result<SearchInfo> fromFields(bool inName, bool inBody, bool caseSensitive,
                                         SearchLogic logic, std::span<const std::string> keywords,
                                         std::span<const std::string> types);
};

// Without blanks and control characters (bytes up to the space) at either end.
std::string_view trimBlanks(std::string_view text);

// Refuses keywords with neither file names nor file bodies to look in, with
// NowhereToSearchMessage; the search would find nothing.
Status checkSearchable(const SearchInfo& info);

// The folder a search starts in, as typed: with a trailing '/', the root for an empty path.
std::string searchStartFolder(std::string_view typed);

} // namespace lumetra
