#pragma once

#include <string>
#include <vector>

// A command group built as a module beside lumetra-cli (lumetra-cli-archive.so): it is loaded
// into the running process when one of its commands is asked for, and its entry point gets
// the command line after the program name, the command first.
using CommandModuleMain = int(const std::vector<std::string>& arguments);
constexpr const char* CommandModuleEntry = "lumetraCliModuleMain";

// Runs ARGUMENTS through MODULE from the folder of this executable; a module that cannot be
// loaded is reported with exit status 1.
int runCommandModule(const char* argv0, const char* module,
                     const std::vector<std::string>& arguments);
