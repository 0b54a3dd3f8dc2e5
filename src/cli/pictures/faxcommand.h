#pragma once

#include <string>
#include <vector>

// lumetra-cli fax FILE OUT.png [--page P]
int runFaxCommand(const std::vector<std::string>& arguments);
