/*
 * Helpers for search tests: Criteria gathers the dialog's fields through chained setters and turns
 * them into a SearchInfo, searchBelow runs a FileSearch over a folder to its end and collects
 * every found batch and the final summary, and putFile lays out the files to search. The collected
 * paths are made relative and sorted so tests can compare them with fixed lists.
 */
#pragma once

#include "core/search/filesearch.h"
#include "tempfolder.h"

#include <algorithm>
#include <filesystem>
#include <initializer_list>
#include <string>
#include <vector>

namespace lumetra {

// Search criteria as the dialog's fields hold them; by default keywords in names, AND.
struct Criteria {
    std::vector<std::string> keywords;
    std::vector<std::string> types;
    bool inName = true;
    bool inBody = false;
    bool caseSensitive = false;
    SearchLogic logic = SearchLogic::And;

    Criteria& words(std::vector<std::string> list) {
        keywords = std::move(list);
        return *this;
    }
    Criteria& ofTypes(std::vector<std::string> list) {
        types = std::move(list);
        return *this;
    }
    Criteria& bodyOnly() {
        inName = false;
        inBody = true;
        return *this;
    }
    Criteria& alsoBody() {
        inBody = true;
        return *this;
    }
    Criteria& nowhere() {
        inName = false;
        inBody = false;
        return *this;
    }
    Criteria& matchCase() {
        caseSensitive = true;
        return *this;
    }
    Criteria& either() {
        logic = SearchLogic::Or;
        return *this;
    }

    SearchInfo info() const {
        // Unwraps the result of fromFields directly, so only combinations it accepts belong here;
        // a test of rejected fields should call fromFields itself.
        return SearchInfo::fromFields(inName, inBody, caseSensitive, logic, keywords, types)
            .value();
    }
};

// What a search run to its end delivered: paths below the folder searched, sorted.
struct SearchOutcome {
    std::vector<std::string> paths;
    SearchSummary summary;
    std::size_t batches = 0;
};

inline SearchOutcome searchBelow(const std::filesystem::path& folder, const Criteria& criteria,
                                 SearchOptions options = {}, bool includeSubfolders = true) {
    SearchOutcome outcome;
    // Found paths come back absolute: stripping this prefix turns "/tmp/x/a/b.txt" under folder
    // "/tmp/x" into "a/b.txt", while a path outside the folder is kept whole.
    const std::string prefix = folder.string() + "/";
    SearchCallbacks callbacks;
    callbacks.found = [&](std::vector<FoundFile>&& files) {
        // found can fire several times in one search, so batches counts the calls and paths
        // accumulates across them.
        ++outcome.batches;
        for (const FoundFile& file : files) {
            outcome.paths.push_back(
                file.path.rfind(prefix, 0) == 0 ? file.path.substr(prefix.size()) : file.path);
        }
    };
    callbacks.finished = [&](const SearchSummary& summary) { outcome.summary = summary; };
    FileSearch search(folder.string(), includeSubfolders, criteria.info(), std::move(callbacks),
                      std::move(options));
    // When the search does not start, the outcome stays empty, with zero batches and a default
    // summary.
    if (!search.start())
        return outcome;
    search.wait();
    // Sorting makes the result independent of how files were split into batches and in what order
    // the batches arrived.
    std::sort(outcome.paths.begin(), outcome.paths.end());
    return outcome;
}

inline std::vector<std::string> sorted(std::vector<std::string> paths) {
    std::sort(paths.begin(), paths.end());
    return paths;
}

// Creates the file `relative` (folders on the way included) with exactly `bytes`.
inline void putFile(const TempFolder& folder, const std::string& relative, std::string_view bytes) {
    const std::filesystem::path path = folder.path() / relative;
    // Made first so that put can write a nested relative path such as "a/b.txt".
    std::filesystem::create_directories(path.parent_path());
    folder.put(relative, bytes);
}

} // namespace lumetra
