/*
 * Turns what the user typed into a SearchInfo: keywords and types are trimmed, types are
 * lower-cased in A-Z only, and two flags record whether every type or every keyword ended up
 * empty. The other functions check that keywords have somewhere to be looked for and make the
 * start folder end in '/'.
 */
#include "core/search/searchinfo.h"

#include "core/text/asciicase.h"

#include <algorithm>
#include <cerrno>

namespace lumetra {

namespace {

bool allEmpty(const std::array<std::string, SearchFieldCount>& fields) {
    return std::all_of(fields.begin(), fields.end(),
                       [](const std::string& field) { return field.empty(); });
}

} // namespace

std::string_view trimBlanks(std::string_view text) {
    // Bytes are compared as unsigned, so bytes above 0x7F (UTF-8 or code-page letters) are never
    // taken for blanks.
    const auto isBlank = [](char c) { return static_cast<unsigned char>(c) <= ' '; };
    while (!text.empty() && isBlank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && isBlank(text.back()))
        text.remove_suffix(1);
    return text;
}

Result<SearchInfo> SearchInfo::fromFields(bool inName, bool inBody, bool caseSensitive,
                                          SearchLogic logic, std::span<const std::string> keywords,
                                          std::span<const std::string> types) {
    // Too many fields fail before anything is copied; fewer leave the remaining array entries
    // empty.
    if (keywords.size() > SearchFieldCount)
        return Error{EINVAL, "At most 5 keywords can be searched for."};
    if (types.size() > SearchFieldCount)
        return Error{EINVAL, "At most 5 file types can be given."};
    SearchInfo info;
    info.inName = inName;
    info.inBody = inBody;
    info.caseSensitive = caseSensitive;
    info.logic = logic;
    for (std::size_t i = 0; i < keywords.size(); ++i)
        info.keywords[i] = trimBlanks(keywords[i]);
    for (std::size_t i = 0; i < types.size(); ++i)
        info.types[i] = lowerAscii(trimBlanks(types[i]));
    // Computed after trimming, so a field typed as spaces only counts as empty.
    info.anyType = allEmpty(info.types);
    info.noKeyword = allEmpty(info.keywords);
    return info;
}

Status checkSearchable(const SearchInfo& info) {
    // With no keyword the flags do not matter, since files are then listed by type alone.
    if (info.noKeyword || info.inName || info.inBody)
        return success();
    return Error{EINVAL, std::string(NowhereToSearchMessage)};
}

std::string searchStartFolder(std::string_view typed) {
    std::string folder(typed);
    // For example, "" becomes "/", "/home" becomes "/home/", and "/home/" stays as it is.
    if (folder.empty() || folder.back() != '/')
        folder += '/';
    return folder;
}

} // namespace lumetra
