/*
 * Runs a program on a new pseudo-terminal and answers its password prompts. openTerminal makes the
 * pair and sets the child's side to pass typed bytes through unchanged. runChildOnTerminal spawns
 * the program in a new session with that side as its standard input, output and error. It then
 * polls the master side every PollMilliseconds, keeping only the unfinished last output line. When
 * asksForPassword matches that line, typeLine sends the answer and a newline. The loop returns
 * when the child exits; on a cancel or too many prompts it breaks, and the child is killed with
 * SIGKILL and reaped.
 */
#include "core/io/terminalchild.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

// The child inherits this process's environment through posix_spawn.
extern char** environ;

namespace lumetra {

namespace {

// Bounds how long an exit or a cancel goes unnoticed while no output arrives.
constexpr int PollMilliseconds = 50;
// At most this many answers are typed; the next prompt stops the child.
constexpr int MaxAnswers = 3;
// Only the last 4096 bytes of an unfinished line are kept, so output with no line breaks cannot
// grow the buffer without limit.
constexpr std::size_t MaxLineKept = 4096;

// A pseudo-terminal pair: the side this process reads and types on, and the path of the side
// the child gets.
struct Terminal {
    int master = -1;
    int slave = -1; // held open here too, so that reading never fails before the child opens it
    std::string slavePath;

    ~Terminal() {
        if (slave >= 0) {
            ::close(slave);
        }
        if (master >= 0) {
            ::close(master);
        }
    }
};

// On any failure the descriptors already opened stay in terminal and are closed by its destructor.
bool openTerminal(Terminal& terminal) {
    terminal.master = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (terminal.master < 0 || ::grantpt(terminal.master) != 0 ||
        ::unlockpt(terminal.master) != 0) {
        return false;
    }
    char name[PATH_MAX];
    if (::ptsname_r(terminal.master, name, sizeof name) != 0) {
        return false;
    }
    terminal.slavePath = name;
    terminal.slave = ::open(name, O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (terminal.slave < 0) {
        return false;
    }
    // The answer is typed as it is: no signal keys, no line editing, no echo.
    termios settings{};
    if (::tcgetattr(terminal.slave, &settings) != 0) {
        return false;
    }
    settings.c_lflag &= ~(ISIG | IEXTEN | ECHO | ECHONL);
    settings.c_iflag &= ~(IXON | IXOFF | ICRNL | INLCR | IGNCR | ISTRIP);
    for (const int key : {VERASE, VKILL, VWERASE, VLNEXT, VREPRINT, VEOF, VSTART, VSTOP}) {
        settings.c_cc[key] = _POSIX_VDISABLE;
    }
    return ::tcsetattr(terminal.slave, TCSANOW, &settings) == 0;
}

// Whether the line the program has not finished asks for a password: "Password: ".
bool asksForPassword(const std::string& line) {
    // Trailing spaces are trimmed first, so "Enter password: " ends in ':' and matches; "Password"
    // and "password" both contain "assword".
    std::size_t end = line.size();
    while (end > 0 && line[end - 1] == ' ') {
        --end;
    }
    return end > 0 && line[end - 1] == ':' && line.find("assword") != std::string::npos;
}

// Writes the text and a newline, going on after partial writes and EINTR; any other error or a
// zero-byte write gives false.
bool typeLine(int fd, const std::string& text) {
    const std::string line = text + "\n";
    std::size_t written = 0;
    while (written < line.size()) {
        const ssize_t put = ::write(fd, line.data() + written, line.size() - written);
        if (put < 0 && errno == EINTR) {
            continue;
        }
        if (put <= 0) {
            return false;
        }
        written += static_cast<std::size_t>(put);
    }
    return true;
}

// A child ended by a signal has no exit status, so it reads as -1.
int exitCodeOf(int status) {
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

} // namespace

ChildOutcome runChildOnTerminal(const std::filesystem::path& program,
                                const std::vector<std::string>& arguments,
                                const std::string& answer, const std::function<bool()>& cancelled) {
    ChildOutcome outcome;
    // A line break inside the answer would end the typed line early and send the rest as further
    // input; outcome.started stays false.
    if (answer.find_first_of("\r\n") != std::string::npos) {
        return outcome;
    }
    Terminal terminal;
    if (!openTerminal(terminal)) {
        return outcome;
    }
    // argv needs writable char pointers, so the program name and the arguments are copied into
    // strings that outlive the spawn.
    std::vector<char*> argv;
    std::string programName = program.string();
    argv.push_back(programName.data());
    std::vector<std::string> copies = arguments;
    for (std::string& argument : copies) {
        argv.push_back(argument.data());
    }
    argv.push_back(nullptr);

    // A session leader without a terminal that opens one gets it as its controlling terminal.
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSID);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // In its new session the child opens the terminal path as descriptor 0 and copies it to 1 and
    // 2, so input, output and error all use the pseudo-terminal.
    posix_spawn_file_actions_addopen(&actions, 0, terminal.slavePath.c_str(), O_RDWR, 0);
    posix_spawn_file_actions_adddup2(&actions, 0, 1);
    posix_spawn_file_actions_adddup2(&actions, 0, 2);
    pid_t child = 0;
    const int spawned =
        ::posix_spawn(&child, programName.c_str(), &actions, &attributes, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    if (spawned != 0) {
        return outcome;
    }
    outcome.started = true;

    std::string line;
    int answers = 0;
    char buffer[4096];
    for (;;) {
        int status = 0;
        // WNOHANG checks for an exit without blocking, so output keeps being read while the child
        // runs.
        const pid_t done = ::waitpid(child, &status, WNOHANG);
        if (done == child) {
            outcome.exitCode = exitCodeOf(status);
            return outcome;
        }
        // On any other waitpid error the outcome is returned with started set and exitCode not set
        // here.
        if (done < 0 && errno != EINTR) {
            return outcome;
        }
        // The cancel callback is asked once a round, so at least every PollMilliseconds.
        if (cancelled && cancelled()) {
            outcome.cancelled = true;
            break;
        }
        pollfd ready{terminal.master, POLLIN, 0};
        if (::poll(&ready, 1, PollMilliseconds) <= 0) {
            continue;
        }
        const ssize_t got = ::read(terminal.master, buffer, sizeof buffer);
        if (got <= 0) {
            continue;
        }
        line.append(buffer, static_cast<std::size_t>(got));
        // Only text after the last CR or LF is kept: "Extracting a\r\nPassword: " leaves
        // "Password: ".
        if (const std::size_t newline = line.find_last_of("\r\n"); newline != std::string::npos) {
            line.erase(0, newline + 1);
        }
        if (line.size() > MaxLineKept) {
            line.erase(0, line.size() - MaxLineKept);
        }
        if (asksForPassword(line)) {
            // Clearing the line keeps one prompt from being answered twice as more output arrives.
            line.clear();
            if (++answers > MaxAnswers || !typeLine(terminal.master, answer)) {
                break;
            }
        }
    }
    ::kill(child, SIGKILL);
    // The child is reaped after SIGKILL, with waitpid retried on EINTR; a cancelled or stopped run
    // reports exit code -1.
    int status = 0;
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    outcome.exitCode = -1;
    return outcome;
}

} // namespace lumetra
