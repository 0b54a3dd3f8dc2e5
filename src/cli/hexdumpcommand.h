#pragma once

#include <string>
#include <vector>

// lumetra-cli hexdump SOURCE TARGET
int runHexDumpCommand(const std::vector<std::string>& arguments);
