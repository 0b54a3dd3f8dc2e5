#pragma once

#include "core/archive/archivetype.h"
#include "core/result.h"

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace lumetra {

// The modification time extracted files get: the entry's own, the time of extraction, or the
// later of the two (an entry dated in the future keeps its date).
enum class DateAttribute { FileDate, SystemDate, MaxFileDate };

enum class OverwriteMode { Ask, Overwrite, Skip };
enum class OverwriteAnswer { Yes, No, Cancel };

struct ExtractOptions {
    std::filesystem::path targetFolder; // created when missing
    // Full entry paths to extract; a folder path ("docs/") takes everything below it. Empty:
    // all entries.
    std::vector<std::string> members;
    bool useStoredDirs = true; // false: every file lands in targetFolder by its name alone
    DateAttribute dateAttribute = DateAttribute::FileDate;
    // true: each existing file is put to events.fileExists (skipped when that is not set);
    // false: overwriteMode decides for all (Ask then asks too).
    bool confirmOverwrites = true;
    OverwriteMode overwriteMode = OverwriteMode::Overwrite;
};

// All may be empty; they are called on the thread that called extractArchive. While libarchive
// writes, that thread's working folder is the target folder (see ThreadWorkingFolder).
struct ExtractEvents {
    // 0..100 over the whole archive, never going back, 100 at the end: by bytes of the entries
    // for zips, by the position in the archive file for the rest.
    std::function<void(int percent)> progress;
    // path of the existing file; set dontAskAgain to apply the answer to the rest. Cancel stops
    // the extraction.
    std::function<OverwriteAnswer(const std::string& path, bool& dontAskAgain)> fileExists;
    // nullopt: the user cancelled, the entry fails and the others go on. Asked again after a
    // wrong password (the same wrong one given again ends the attempts, as a cancel does); a
    // right one is kept for the following entries.
    std::function<std::optional<std::string>(const std::string& entry)> password;
    // One call per entry attempted (extracted, failed or refused; not for skipped ones). error
    // is empty on success.
    std::function<void(const std::string& entry, bool crcFailed, const std::string& error)>
        entryDone;
    // Polled between blocks and entries; true stops the extraction, whose result then carries an
    // ECANCELED error. A file cut short by it is removed.
    std::function<bool()> cancelled;
};

struct ExtractResult {
    int extracted = 0; // entries written, folders included
    int skipped = 0;   // existing files kept
    // Entries that could not be written: damage, wrong password, CRC, a file where a folder
    // belongs, the disk. Each one is reported through entryDone with its reason.
    int failed = 0;
    // Entries refused because they could end up outside the target folder: absolute names,
    // ".." components, paths through a symbolic link, hard links leaving it, links an external
    // tool would make. None of them is written.
    std::vector<std::string> refused;
    std::optional<Error> error; // what stopped the extraction early, or could not start it
    bool unsupported = false;   // this type cannot be extracted: nothing was done
};

// Extracts the archive into options.targetFolder. Nothing is ever written outside it: entry
// names are checked before libarchive's own checks (ARCHIVE_EXTRACT_SECURE_NODOTDOT,
// _SECURE_SYMLINKS, _SECURE_NOABSOLUTEPATHS) run on relative names inside it. Permissions keep
// no setuid or setgid bits. Entries that fail leave no file behind.
ExtractResult extractArchive(const std::filesystem::path& archive, const ExtractOptions& options,
                             const ExtractEvents& events);

// Whether extractArchive can extract the type: ZIP (also self-extracting and JAR), RAR, CAB, LHA
// and LZH (also self-extracting), TAR, TAR.GZ, gzip, 7-Zip and Other (bzip2, xz and the like,
// their tars, ISO 9660, cpio, ar and .deb, RPM, xar; not mtree, which names files of this
// computer) through libarchive; UU files itself; ARC, ARJ and ZOO (also self-extracting) through
// unar when it is installed. Encrypted entries libarchive cannot decrypt go to 7z (7-Zip) or unar
// (RAR). Not BH (no tool reads it on Linux), ACE or Unknown.
bool canExtract(ArchiveType type);

} // namespace lumetra
