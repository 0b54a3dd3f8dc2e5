#pragma once

#include "core/archive/archiveentry.h"
#include "core/io/childprocess.h"

#include <filesystem>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace lumetra {

// lsar and unar (Debian package unar) for what libarchive cannot read: ARC, ARJ, ZOO, ACE and BH;
// 7z (Debian package p7zip-full) for encrypted 7-Zip archives and for 7-Zip listings, whose
// packed sizes, CRCs and methods libarchive does not give. They run as child processes with
// argument lists, "--" before the archive's name. Passwords never go into arguments, which every
// local user can read: 7z reads them from its standard input, unar at its terminal prompt; lsar
// gets none.

struct ExternalEntry {
    int index = 0; // lsar's index, which unar -i takes
    ArchiveEntry entry;
    bool isLink = false;
    std::optional<std::uint64_t> block; // 7z: the solid block holding the entry's data
};

struct ExternalListing {
    std::vector<ExternalEntry> entries;
    std::string comment;
    std::optional<Error> error;
    bool solid = false;         // entries share compressed blocks (7-Zip, RAR)
    bool needsPassword = false; // 7z: the names are encrypted and no or a wrong password was given
};

// Whether lsar and unar are both installed.
bool haveExternalArchiver();

// Whether 7z is installed.
bool have7z();

// The listing lsar -j gives. Archives whose names are encrypted give an error.
ExternalListing listWithLsar(const std::filesystem::path& archive,
                             const std::function<bool()>& cancelled = {});

// Runs unar to write the entries of the given indexes into folder, which should be empty and
// private: unar's names are not trusted, the caller checks what arrives. A password is typed at
// unar's terminal prompt (see runChildOnTerminal).
ChildOutcome runUnar(const std::filesystem::path& archive, const std::filesystem::path& folder,
                     std::span<const int> indexes, const std::string& password,
                     const std::function<bool()>& cancelled);

// The listing 7z l -slt gives of a 7-Zip archive; the password is needed only when the names are
// encrypted. Indexes count the entries from 0.
ExternalListing listWith7z(const std::filesystem::path& archive, const std::string& password = {},
                           const std::function<bool()>& cancelled = {});

// Runs 7z x to write every entry into folder, which should be empty and private, as for runUnar.
ChildOutcome run7z(const std::filesystem::path& archive, const std::filesystem::path& folder,
                   const std::string& password, const std::function<bool()>& cancelled);

} // namespace lumetra
