#pragma once

#include <string>
#include <vector>

// lumetra-cli exe-report FILE
int runExeReportCommand(const std::vector<std::string>& arguments);
