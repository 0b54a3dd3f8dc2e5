#pragma once

#include <cstdlib>
#include <filesystem>
#include <system_error>

namespace lumetra {

// A fresh folder on the tmpfs /dev/shm, removed with its contents; its path is empty when
// there is no /dev/shm to make it in.
class SharedMemoryFolder {
public:
    SharedMemoryFolder() {
        char name[] = "/dev/shm/lumetra-test-XXXXXX";
        if (::mkdtemp(name) != nullptr) {
            m_path = name;
        }
    }
    ~SharedMemoryFolder() {
        std::error_code ignored;
        if (!m_path.empty()) {
            std::filesystem::remove_all(m_path, ignored);
        }
    }
    SharedMemoryFolder(const SharedMemoryFolder&) = delete;
    SharedMemoryFolder& operator=(const SharedMemoryFolder&) = delete;

    const std::filesystem::path& path() const { return m_path; }

private:
    std::filesystem::path m_path;
};

} // namespace lumetra
