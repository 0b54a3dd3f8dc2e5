#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <fcntl.h>
#include <filesystem>
#include <mutex>
#include <string>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <thread>
#include <unistd.h>

namespace lumetra {

// A FIFO at `path`; false when it cannot be made.
inline bool makeFifo(const std::filesystem::path& path) {
    return ::mkfifo(path.c_str(), 0600) == 0;
}

// A bound Unix socket at `path`, kept open as long as the object lives.
class SocketFile {
public:
    explicit SocketFile(const std::filesystem::path& path) {
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        if (path.native().size() >= sizeof address.sun_path)
            return;
        path.native().copy(address.sun_path, path.native().size());
        m_fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        if (m_fd >= 0 && ::bind(m_fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
            ::close(m_fd);
            m_fd = -1;
        }
    }
    ~SocketFile() {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    SocketFile(const SocketFile&) = delete;
    SocketFile& operator=(const SocketFile&) = delete;
    bool ok() const { return m_fd >= 0; }

private:
    int m_fd = -1;
};

// Keeps a test that reads a FIFO from hanging when the code under test blocks in open() or
// read(): unless disarmed within the deadline, it plays the writer of the FIFO (open and close),
// which lets the blocked reader return, and records that it had to.
class FifoWatchdog {
public:
    FifoWatchdog(std::filesystem::path fifo, std::chrono::milliseconds deadline)
        : m_fifo(std::move(fifo)), m_thread([this, deadline] { watch(deadline); }) {}
    ~FifoWatchdog() { disarm(); }
    FifoWatchdog(const FifoWatchdog&) = delete;
    FifoWatchdog& operator=(const FifoWatchdog&) = delete;

    void disarm() {
        {
            std::lock_guard lock(m_mutex);
            m_disarmed = true;
        }
        m_wake.notify_all();
        if (m_thread.joinable())
            m_thread.join();
    }
    // True when the code under test was blocked and had to be released.
    bool fired() const { return m_fired; }

private:
    void watch(std::chrono::milliseconds deadline) {
        std::unique_lock lock(m_mutex);
        if (m_wake.wait_for(lock, deadline, [this] { return m_disarmed; }))
            return;
        m_fired = true;
        // Keep releasing readers until the test is done with the FIFO: each open of a reader
        // waits for a writer, each read after the writer closed sees the end.
        while (
            !m_wake.wait_for(lock, std::chrono::milliseconds(20), [this] { return m_disarmed; })) {
            const int fd = ::open(m_fifo.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
            if (fd >= 0)
                ::close(fd);
        }
    }

    std::filesystem::path m_fifo;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    bool m_disarmed = false;
    std::atomic<bool> m_fired = false;
    std::thread m_thread;
};

} // namespace lumetra
