#include "cli/archive/archiveextractcommand.h"

#include "cli/archive/passwordline.h"
#include "core/archive/archiveextractor.h"

#include <iostream>
#include <optional>

int runArchiveExtractCommand(const std::vector<std::string>& arguments) {
    lumetra::ExtractOptions options;
    // Nobody can be asked: existing files are kept unless --overwrite says otherwise.
    options.confirmOverwrites = false;
    options.overwriteMode = lumetra::OverwriteMode::Skip;
    std::optional<std::string> password;
    bool passwordFromInput = false;
    std::vector<std::string> files;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string& argument = arguments[i];
        const bool hasValue = i + 1 < arguments.size();
        if (argument == "--member" && hasValue) {
            options.members.push_back(arguments[++i]);
        } else if (argument == "--password-stdin") {
            passwordFromInput = true;
        } else if (argument == "--password" && hasValue) {
            password = arguments[++i];
        } else if (argument == "--overwrite") {
            options.overwriteMode = lumetra::OverwriteMode::Overwrite;
        } else if (argument == "--skip") {
            options.overwriteMode = lumetra::OverwriteMode::Skip;
        } else if (argument.starts_with("--")) {
            std::cerr << "lumetra-cli: archive-extract: unknown option \"" << argument << "\"\n";
            return 2;
        } else {
            files.push_back(argument);
        }
    }
    if (files.size() != 2) {
        std::cerr << "lumetra-cli: archive-extract takes FILE and DIR\n";
        return 2;
    }
    if (passwordFromInput && password) {
        std::cerr << "lumetra-cli: archive-extract takes --password-stdin or --password, not "
                     "both\n";
        return 2;
    }
    if (passwordFromInput) {
        auto line = readPasswordLine(std::cin);
        if (!line) {
            std::cerr << "lumetra-cli: archive-extract: " << line.error().message << '\n';
            return 2;
        }
        password = std::move(line).value();
    }
    options.targetFolder = files[1];

    lumetra::ExtractEvents events;
    // The one password given is offered once; libarchive keeps trying it for later entries.
    bool passwordOffered = false;
    events.password = [&](const std::string&) -> std::optional<std::string> {
        if (!password || passwordOffered) {
            return std::nullopt;
        }
        passwordOffered = true;
        return password;
    };
    events.entryDone = [&](const std::string& entry, bool crcFailed, const std::string& error) {
        if (error.empty() || error.starts_with("Refused")) {
            return;
        }
        std::cerr << entry << ": " << (crcFailed ? "CRC error: " : "") << error << '\n';
    };

    const lumetra::ExtractResult result = lumetra::extractArchive(files[0], options, events);
    if (result.unsupported) {
        std::cerr << "Extract not supported for this filetype\n";
        return 1;
    }
    for (const std::string& name : result.refused) {
        std::cerr << "refused: " << name << '\n';
    }
    if (result.error) {
        std::cerr << "lumetra-cli: " << result.error->message << '\n';
    }
    std::cout << "extracted=" << result.extracted << " skipped=" << result.skipped
              << " failed=" << result.failed << " refused=" << result.refused.size() << '\n';
    const bool clean = !result.error && result.failed == 0 && result.refused.empty();
    return clean && std::cout.flush() ? 0 : 1;
}
