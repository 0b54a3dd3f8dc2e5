#pragma once

#include "core/archive/archiveentry.h"
#include "core/archive/childprocess.h"

#include <filesystem>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace lumetra {

// lsar and unar (Debian package unar) for what libarchive cannot read: ARC, ARJ, ZOO, ACE, and
// 7-Zip or RAR entries that are encrypted. They run as child processes with argument lists, "--"
// before the archive's name.

struct ExternalEntry {
    int index = 0; // lsar's index, which unar -i takes
    ArchiveEntry entry;
    bool isLink = false;
};

struct ExternalListing {
    std::vector<ExternalEntry> entries;
    std::string comment;
    std::optional<Error> error;
    bool solid = false;         // entries share compressed blocks (7-Zip, RAR)
    bool needsPassword = false; // the names are encrypted and no or a wrong password was given
};

// Whether lsar and unar are both installed.
bool haveExternalArchiver();

// The listing lsar -j gives; with a password for archives whose names are encrypted.
ExternalListing listWithLsar(const std::filesystem::path& archive, const std::string& password = {},
                             const std::function<bool()>& cancelled = {});

// Runs unar to write the entries of the given indexes into folder, which should be empty and
// private: unar's names are not trusted, the caller checks what arrives. The password goes on
// unar's command line, where other local users may see it while unar runs.
ChildOutcome runUnar(const std::filesystem::path& archive, const std::filesystem::path& folder,
                     std::span<const int> indexes, const std::string& password,
                     const std::function<bool()>& cancelled);

} // namespace lumetra
