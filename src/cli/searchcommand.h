#pragma once

#include <filesystem>
#include <string>
#include <vector>

// lumetra-cli search FOLDER [--no-sub] [--no-name] [--body] [--case] [--or] [--type T]...
//                          [KEYWORD]...
int runSearchCommand(const std::filesystem::path& executableDirectory,
                     const std::vector<std::string>& arguments);
