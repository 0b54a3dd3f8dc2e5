#pragma once

#include <filesystem>
#include <string>
#include <vector>

// lumetra-cli text FILE [--utf8]
int runTextCommand(const std::filesystem::path& executableDirectory,
                   const std::vector<std::string>& arguments);
