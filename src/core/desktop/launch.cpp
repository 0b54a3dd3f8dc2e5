#include "core/desktop/launch.h"

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <linux/close_range.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace lumetra {

namespace {

Status launchError(const CommandLine& command, int code) {
    return Error{code, "Cannot start \"" + command.front() + "\". " + std::strerror(code)};
}

// Runs in the child of a forked, threaded program: system calls only, no allocation.
[[noreturn]] void runDetached(char* const* argv, const char* folder, int report) {
    ::setsid();
    if (::fork() != 0) {
        ::_exit(0); // the middle process ends at once, so the program belongs to init
    }
    sigset_t none;
    sigemptyset(&none);
    ::sigprocmask(SIG_SETMASK, &none, nullptr);
    // Descriptors this program forgot to mark stay out of the program started.
    ::syscall(SYS_close_range, 3U, ~0U, CLOSE_RANGE_CLOEXEC);
    if (::chdir(folder) == 0) {
        ::execvp(argv[0], argv);
    }
    const int code = errno;
    [[maybe_unused]] const ssize_t told = ::write(report, &code, sizeof code);
    ::_exit(127);
}

} // namespace

Status launchDetached(const CommandLine& command, const std::filesystem::path& folder) {
    if (command.empty()) {
        return Error{EINVAL, "Cannot start an empty command."};
    }
    std::vector<char*> argv;
    for (const std::string& argument : command) {
        argv.push_back(const_cast<char*>(argument.c_str()));
    }
    argv.push_back(nullptr);
    int report[2];
    if (::pipe2(report, O_CLOEXEC) != 0) {
        return launchError(command, errno);
    }
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(report[0]);
        runDetached(argv.data(), folder.c_str(), report[1]);
    }
    const int forkError = errno;
    ::close(report[1]);
    if (child < 0) {
        ::close(report[0]);
        return launchError(command, forkError);
    }
    ::waitpid(child, nullptr, 0);
    // The pipe closes without a word when the program has started.
    int code = 0;
    ssize_t got = 0;
    do {
        got = ::read(report[0], &code, sizeof code);
    } while (got < 0 && errno == EINTR);
    ::close(report[0]);
    return got == sizeof code ? launchError(command, code) : success();
}

} // namespace lumetra
