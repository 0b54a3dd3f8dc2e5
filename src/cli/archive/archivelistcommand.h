#pragma once

#include <string>
#include <vector>

// lumetra-cli archive-list FILE
int runArchiveListCommand(const std::vector<std::string>& arguments);
