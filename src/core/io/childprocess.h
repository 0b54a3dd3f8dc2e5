#pragma once

#include <cstddef>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace lumetra {

struct ChildOutcome {
    bool started = false;
    bool cancelled = false; // stopped because cancelled() said so
    int exitCode = -1;      // -1 when it did not exit normally
    std::string output;     // standard output, when asked for
    bool outputCut = false; // the output went past the limit and the child was stopped
};

// Where a program is found in $PATH, or nullopt.
std::optional<std::filesystem::path> findProgram(std::string_view name);

// Runs program with the arguments as they are (no shell), standard input from /dev/null and
// standard error discarded. With captureOutput its standard output is collected (up to
// outputLimit bytes). cancelled, when set, is polled about every 50 ms; once it says true the
// child is killed. input, when set, is the child's whole standard input (at most 64 KiB): the
// way to hand over secrets, which other users could read in the arguments or the environment.
ChildOutcome runChild(const std::filesystem::path& program,
                      const std::vector<std::string>& arguments, bool captureOutput,
                      const std::function<bool()>& cancelled = {},
                      std::size_t outputLimit = 256u << 20,
                      const std::optional<std::string>& input = std::nullopt);

} // namespace lumetra
