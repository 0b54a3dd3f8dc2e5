#pragma once

#include <string>
#include <vector>

// lumetra-cli psd FILE [OUT.bmp]
int runPsdCommand(const std::vector<std::string>& arguments);
