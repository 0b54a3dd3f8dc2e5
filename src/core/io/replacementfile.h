#pragma once

#include "core/io/savetarget.h"
#include "core/result.h"

#include <cstdint>
#include <filesystem>
#include <span>

namespace lumetra {

// The new content of a file, written to a temporary file beside it and put in its place only
// when complete, so a failed save never leaves a half-written file. A replacement dropped
// without commit() removes its temporary file. Error codes are errno values.
//
// With ExistingEntry::UpdateFile the save goes to the final target of a symbolic link, and the
// file keeps its mode, owner and extended attributes. The temporary file is renamed over it,
// except where a rename would lose something: a file with several hard links, one whose owner
// the user cannot give the new file, or one in a folder the user may not write. Such a file is
// overwritten in place from the complete temporary copy, after room for it is reserved.
class ReplacementFile {
public:
    ReplacementFile(ReplacementFile&& other) noexcept;
    ReplacementFile& operator=(ReplacementFile&&) = delete;
    ReplacementFile(const ReplacementFile&) = delete;
    ReplacementFile& operator=(const ReplacementFile&) = delete;
    ~ReplacementFile();

    // Fails as findSaveTarget() does, and when the target's folder is missing or (for a new
    // file) not writable.
    static Result<ReplacementFile> create(const std::filesystem::path& path,
                                          ExistingEntry entry = ExistingEntry::UpdateFile);

    // The file commit() replaces: the path with its links resolved.
    const std::filesystem::path& target() const { return m_target; }

    Status write(std::span<const std::uint8_t> bytes);

    // Flushes the content to disk and puts it in place of the target. With a backup path the
    // old content is kept there first (replacing an older backup); when the final step fails,
    // the old file is moved back.
    Status commit(const std::filesystem::path& backup = {});

private:
    ReplacementFile(std::filesystem::path target, std::filesystem::path temporary, int fd,
                    bool inPlace);
    Status renameOverTarget(const std::filesystem::path& backup);
    Status overwriteTarget(const std::filesystem::path& backup);
    Status copyTemporaryIntoTarget();
    void discard();

    std::filesystem::path m_target;
    std::filesystem::path m_temporary;
    int m_fd = -1;
    bool m_inPlace = false;
};

} // namespace lumetra
