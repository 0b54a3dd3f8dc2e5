#pragma once

#include <atomic>
#include <chrono>
#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace lumetra {

// Runs `read` on the file again and again in a forked child while a thread of the child cuts the
// file to nothing and writes it back, as another program might. True when the child ends
// normally and every read returned true: a reader that maps the file dies of SIGBUS once it
// touches a page the cut took away.
inline bool
survivesShrinking(const std::filesystem::path& file, const std::string& bytes,
                  const std::function<bool(const std::filesystem::path&)>& read,
                  std::chrono::milliseconds duration = std::chrono::milliseconds(1000)) {
    const pid_t child = ::fork();
    if (child == 0) {
        std::atomic<bool> done{false};
        std::thread cutter([&] {
            const int fd = ::open(file.c_str(), O_WRONLY | O_CLOEXEC);
            while (!done) {
                (void)!::ftruncate(fd, 0);
                std::this_thread::sleep_for(std::chrono::microseconds(50));
                (void)!::pwrite(fd, bytes.data(), bytes.size(), 0);
                std::this_thread::sleep_for(std::chrono::microseconds(50));
            }
            ::close(fd);
        });
        bool allRead = true;
        const auto end = std::chrono::steady_clock::now() + duration;
        while (allRead && std::chrono::steady_clock::now() < end) {
            allRead = read(file);
        }
        done = true;
        cutter.join();
        ::_exit(allRead ? 0 : 1);
    }
    int status = 0;
    return child > 0 && ::waitpid(child, &status, 0) == child && WIFEXITED(status) &&
           WEXITSTATUS(status) == 0;
}

} // namespace lumetra
