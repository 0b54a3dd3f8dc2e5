#pragma once

#include <filesystem>
#include <string>
#include <vector>

// lumetra-cli decode FILE OUT.png [--code N] [--page P]
int runDecodeCommand(const std::filesystem::path& executableDirectory,
                     const std::vector<std::string>& arguments);
