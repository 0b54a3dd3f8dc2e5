#pragma once

#include <string>
#include <vector>

// lumetra-cli archive-extract FILE DIR [--member NAME]... [--overwrite|--skip]
//                             [--password-stdin|--password P]
int runArchiveExtractCommand(const std::vector<std::string>& arguments);
