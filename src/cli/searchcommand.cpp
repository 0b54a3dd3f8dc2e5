#include "cli/searchcommand.h"

#include "core/config/inifile.h"
#include "core/config/programpaths.h"
#include "core/config/settings.h"
#include "core/search/filesearch.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <iostream>
#include <optional>

namespace {

struct SearchCommandLine {
    std::string folder;
    bool includeSubfolders = true;
    bool inName = true;
    bool inBody = false;
    bool caseSensitive = false;
    lumetra::SearchLogic logic = lumetra::SearchLogic::And;
    std::vector<std::string> keywords;
    std::vector<std::string> types;
};

// The command line, or nothing after saying what is wrong with it.
std::optional<SearchCommandLine> parse(const std::vector<std::string>& arguments) {
    SearchCommandLine line;
    std::vector<std::string> positional;
    bool optionsEnded = false;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string& argument = arguments[i];
        if (optionsEnded || argument.size() < 2 || argument[0] != '-') {
            positional.push_back(argument);
        } else if (argument == "--") {
            optionsEnded = true;
        } else if (argument == "--no-sub") {
            line.includeSubfolders = false;
        } else if (argument == "--no-name") {
            line.inName = false;
        } else if (argument == "--body") {
            line.inBody = true;
        } else if (argument == "--case") {
            line.caseSensitive = true;
        } else if (argument == "--or") {
            line.logic = lumetra::SearchLogic::Or;
        } else if (argument == "--type" && i + 1 < arguments.size()) {
            line.types.push_back(arguments[++i]);
        } else if (argument == "--type") {
            std::cerr << "lumetra-cli: --type needs a file type\n";
            return std::nullopt;
        } else {
            std::cerr << "lumetra-cli: search does not know the option \"" << argument << "\"\n";
            return std::nullopt;
        }
    }
    if (positional.empty() || positional.front().empty()) {
        std::cerr << "lumetra-cli: search needs a FOLDER (\"/\" for the whole file system)\n";
        return std::nullopt;
    }
    line.folder = positional.front();
    line.keywords.assign(positional.begin() + 1, positional.end());
    return line;
}

bool writeSorted(std::vector<std::string>& paths) {
    std::sort(paths.begin(), paths.end());
    for (const std::string& path : paths) {
        if (std::fwrite(path.data(), 1, path.size(), stdout) != path.size() ||
            std::fputc('\n', stdout) == EOF)
            return false;
    }
    return std::fflush(stdout) == 0;
}

} // namespace

int runSearchCommand(const std::filesystem::path& executableDirectory,
                     const std::vector<std::string>& arguments) {
    const std::optional<SearchCommandLine> line = parse(arguments);
    if (!line)
        return 2;
    const auto info = lumetra::SearchInfo::fromFields(
        line->inName, line->inBody, line->caseSensitive, line->logic, line->keywords, line->types);
    if (!info) {
        std::cerr << "lumetra-cli: " << info.error().message << '\n';
        return 2;
    }
    if (const lumetra::Status searchable = lumetra::checkSearchable(*info); !searchable) {
        std::cerr << "lumetra-cli: " << searchable.error().message << '\n';
        return 2;
    }
    const auto paths =
        lumetra::ProgramPaths::under(lumetra::resolveProgramDirectory(executableDirectory));
    lumetra::SearchOptions options;
    options.fileDetails = false; // paths are all that is printed
    options.codePage = lumetra::readSettings(lumetra::IniFile::load(paths.ConfigPath)).ansiCodePage;

    std::vector<std::string> found;
    std::optional<lumetra::Error> failure;
    lumetra::SearchCallbacks callbacks;
    callbacks.found = [&](std::vector<lumetra::FoundFile>&& files) {
        for (lumetra::FoundFile& file : files)
            found.push_back(std::move(file.path));
    };
    callbacks.finished = [&](const lumetra::SearchSummary& summary) { failure = summary.error; };
    lumetra::FileSearch search(line->folder, line->includeSubfolders, *info, std::move(callbacks),
                               std::move(options));
    if (const lumetra::Status started = search.start(); !started) {
        std::cerr << "lumetra-cli: " << started.error().message << '\n';
        return 1;
    }
    search.wait();
    if (failure) {
        std::cerr << "lumetra-cli: " << failure->message << '\n';
        return failure->code == EAGAIN ? 1 : 2;
    }
    if (!writeSorted(found)) {
        std::cerr << "lumetra-cli: cannot write the found paths\n";
        return 1;
    }
    return 0;
}
