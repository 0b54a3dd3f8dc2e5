#pragma once

#include "core/result.h"

#include <cstdint>
#include <filesystem>
#include <span>

namespace lumetra {

// The new content of a file, written to a temporary file beside it and renamed over it only
// when complete, so a failed save never leaves a half-written file. A replacement dropped
// without commit() removes its temporary file. Error codes are errno values.
class ReplacementFile {
public:
    ReplacementFile(ReplacementFile&& other) noexcept;
    ReplacementFile& operator=(ReplacementFile&&) = delete;
    ReplacementFile(const ReplacementFile&) = delete;
    ReplacementFile& operator=(const ReplacementFile&) = delete;
    ~ReplacementFile();

    // Fails when the target's folder is missing or not writable, or the target is a folder.
    static Result<ReplacementFile> create(const std::filesystem::path& target);

    Status write(std::span<const std::uint8_t> bytes);

    // Flushes the content to disk and renames it over the target. With a backup path the old
    // target is first renamed there (replacing an older backup) and moved back when the final
    // rename fails. The file takes the permissions of the target it replaces.
    Status commit(const std::filesystem::path& backup = {});

private:
    ReplacementFile(std::filesystem::path target, std::filesystem::path temporary, int fd);
    void discard();

    std::filesystem::path m_target;
    std::filesystem::path m_temporary;
    int m_fd = -1;
};

} // namespace lumetra
