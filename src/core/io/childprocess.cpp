/*
 * Finds programs along PATH and runs them through posix_spawn without a shell. Standard input
 * comes from /dev/null or a pipe already filled, standard error goes to /dev/null, and standard
 * output goes to /dev/null or a pipe the parent reads. While reading, or while waiting when only
 * cancellation is wanted, the parent wakes every PollMilliseconds and asks cancelled(). It kills
 * the child with SIGKILL when cancelled() says true or the output passes its limit, and the exit
 * status is collected with waitpid afterwards.
 */
#include "core/io/childprocess.h"

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace lumetra {

namespace {

constexpr int PollMilliseconds = 50;

void stopChild(pid_t child) {
    ::kill(child, SIGKILL);
}

int waitFor(pid_t child) {
    int status = 0;
    while (::waitpid(child, &status, 0) < 0) {
        if (errno != EINTR) {
            return -1;
        }
    }
    // A child ended by a signal, SIGKILL from stopChild among them, reports -1.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// A pipe already holding text and closed for writing, so that the child reads the text, then
// end of file. Written before the child starts: no blocking and no SIGPIPE when the child
// exits without reading. Returns the read end, or -1.
int pipeHolding(const std::string& text) {
    int fds[2] = {-1, -1};
    // Non-blocking, so a text larger than the pipe's capacity makes write fail with EAGAIN instead
    // of hanging while no reader exists yet.
    if (::pipe2(fds, O_CLOEXEC | O_NONBLOCK) != 0) {
        return -1;
    }
    std::size_t written = 0;
    while (written < text.size()) {
        const ssize_t put = ::write(fds[1], text.data() + written, text.size() - written);
        if (put < 0 && errno == EINTR) {
            continue;
        }
        if (put <= 0) {
            break; // longer than the pipe holds
        }
        written += static_cast<std::size_t>(put);
    }
    ::close(fds[1]);
    // The child expects an ordinary blocking standard input.
    if (written < text.size() || ::fcntl(fds[0], F_SETFL, 0) != 0) {
        ::close(fds[0]);
        return -1;
    }
    return fds[0];
}

} // namespace

std::optional<std::filesystem::path> findProgram(std::string_view name) {
    const char* path = std::getenv("PATH");
    std::string_view folders = path ? path : "/usr/local/bin:/usr/bin:/bin";
    // Empty entries, as in "a::b", are skipped; the first folder in order that holds an executable
    // of that name wins.
    while (!folders.empty()) {
        const std::size_t colon = folders.find(':');
        const std::string_view folder = folders.substr(0, colon);
        folders = colon == std::string_view::npos ? std::string_view() : folders.substr(colon + 1);
        if (folder.empty()) {
            continue;
        }
        std::filesystem::path candidate = std::filesystem::path(folder) / name;
        if (::access(candidate.c_str(), X_OK) == 0) {
            return candidate;
        }
    }
    return std::nullopt;
}

ChildOutcome runChild(const std::filesystem::path& program,
                      const std::vector<std::string>& arguments, bool captureOutput,
                      const std::function<bool()>& cancelled, std::size_t outputLimit,
                      const std::optional<std::string>& input) {
    ChildOutcome outcome;
    std::vector<char*> argv;
    std::string programName = program.string();
    argv.push_back(programName.data());
    // posix_spawn takes non-const char pointers; these copies, and programName, keep them valid
    // until the call returns.
    std::vector<std::string> copies = arguments;
    for (std::string& argument : copies) {
        argv.push_back(argument.data());
    }
    argv.push_back(nullptr);

    const int inputFd = input ? pipeHolding(*input) : -1;
    if (input && inputFd < 0) {
        return outcome;
    }
    int pipeFds[2] = {-1, -1};
    // Both pipe ends carry O_CLOEXEC; the dup2 onto descriptor 1 yields a copy without it, so in
    // the child only standard output survives exec.
    if (captureOutput && ::pipe2(pipeFds, O_CLOEXEC) != 0) {
        if (inputFd >= 0) {
            ::close(inputFd);
        }
        return outcome;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (inputFd >= 0) {
        posix_spawn_file_actions_adddup2(&actions, inputFd, 0);
    } else {
        posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    }
    if (captureOutput) {
        posix_spawn_file_actions_adddup2(&actions, pipeFds[1], 1);
    } else {
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    }
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t child = 0;
    const int spawned =
        ::posix_spawn(&child, programName.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (inputFd >= 0) {
        ::close(inputFd);
    }
    // The parent drops its write end so that read sees end of file once every copy in the child
    // has closed.
    if (captureOutput) {
        ::close(pipeFds[1]);
    }
    if (spawned != 0) {
        if (captureOutput) {
            ::close(pipeFds[0]);
        }
        return outcome;
    }
    outcome.started = true;

    if (captureOutput) {
        char buffer[65536];
        for (;;) {
            if (cancelled && cancelled()) {
                outcome.cancelled = true;
                stopChild(child);
                break;
            }
            pollfd ready{pipeFds[0], POLLIN, 0};
            const int polled = ::poll(&ready, 1, PollMilliseconds);
            if (polled < 0 && errno != EINTR) {
                break;
            }
            // Timeouts and EINTR loop back, so cancelled() is asked again at least every
            // PollMilliseconds.
            if (polled <= 0) {
                continue;
            }
            const ssize_t got = ::read(pipeFds[0], buffer, sizeof buffer);
            if (got < 0 && errno == EINTR) {
                continue;
            }
            if (got <= 0) {
                break;
            }
            // The chunk that crosses the limit is dropped, not appended: with limit 100, 80 bytes
            // held and 30 read, 110 > 100, so the output stays at 80 bytes.
            if (outcome.output.size() + static_cast<std::size_t>(got) > outputLimit) {
                outcome.outputCut = true;
                stopChild(child);
                break;
            }
            outcome.output.append(buffer, static_cast<std::size_t>(got));
        }
        ::close(pipeFds[0]);
    } else if (cancelled) {
        for (;;) {
            int status = 0;
            // WNOHANG lets the loop alternate between checking for exit and checking for
            // cancellation; the poll without descriptors below serves as the sleep between checks.
            const pid_t done = ::waitpid(child, &status, WNOHANG);
            if (done == child) {
                outcome.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
                return outcome;
            }
            if (done < 0 && errno != EINTR) {
                return outcome;
            }
            if (cancelled()) {
                outcome.cancelled = true;
                stopChild(child);
                break;
            }
            ::poll(nullptr, 0, PollMilliseconds);
        }
    }
    outcome.exitCode = waitFor(child);
    // After a cancel or a cut, whatever waitFor reported is replaced by -1.
    if (outcome.cancelled || outcome.outputCut) {
        outcome.exitCode = -1;
    }
    return outcome;
}

} // namespace lumetra
