#pragma once

#include "core/result.h"

#include <filesystem>
#include <optional>
#include <string_view>
#include <sys/stat.h>

namespace lumetra {

// The folder an extraction writes into, held open so that checks and writes are relative to it
// and never follow a symbolic link inside it.
class ExtractionTarget {
public:
    // Creates the folder (and its parents) when missing.
    static Result<ExtractionTarget> open(const std::filesystem::path& folder);
    ExtractionTarget(ExtractionTarget&& other) noexcept;
    ExtractionTarget& operator=(ExtractionTarget&&) = delete;
    ~ExtractionTarget();

    int fd() const { return m_fd; }
    const std::filesystem::path& path() const { return m_path; }

    // Whether an existing component of relative is a symbolic link: one of its folders, and with
    // includeLast the last component too.
    bool passesSymlink(std::string_view relative, bool includeLast) const;

    // lstat of relative; nullopt when it does not exist.
    std::optional<struct stat> status(std::string_view relative) const;

    // Creates the missing folders leading to relative (and relative itself with includeLast),
    // failing rather than going through a symbolic link.
    Status makeFolders(std::string_view relative, bool includeLast) const;

    // Removes the file (not a folder) at relative, if any.
    void removeFile(std::string_view relative) const;

private:
    ExtractionTarget(std::filesystem::path path, int fd) : m_path(std::move(path)), m_fd(fd) {}

    std::filesystem::path m_path;
    int m_fd = -1;
};

} // namespace lumetra
