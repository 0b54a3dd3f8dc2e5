#include "cli/exereportcommand.h"

#include "core/exe/exereport.h"

#include <iostream>

int runExeReportCommand(const std::vector<std::string>& arguments) {
    if (arguments.size() != 1) {
        std::cerr << "lumetra-cli: exe-report takes one FILE\n";
        return 2;
    }
    std::vector<std::string> lines;
    lumetra::WriteExeReport(arguments[0], lines);
    // A file that cannot be read or is no PE image still gets its one-line report.
    for (const std::string& line : lines) {
        std::cout << line << '\n';
    }
    return std::cout.flush() ? 0 : 1;
}
