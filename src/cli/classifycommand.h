#pragma once

#include <filesystem>
#include <string>
#include <vector>

// lumetra-cli classify FILE
int runClassifyCommand(const std::filesystem::path& executableDirectory,
                       const std::vector<std::string>& arguments);
