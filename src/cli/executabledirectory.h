#pragma once

#include <filesystem>

// The folder of the running executable (ARGV0 only when /proc is not mounted).
std::filesystem::path executableDirectory(const char* argv0);
