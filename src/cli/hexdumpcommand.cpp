#include "cli/hexdumpcommand.h"

#include "core/text/hexdump.h"

#include <iostream>

int runHexDumpCommand(const std::vector<std::string>& arguments) {
    if (arguments.size() != 2) {
        std::cerr << "lumetra-cli: hexdump takes a SOURCE and a TARGET file\n";
        return 2;
    }
    const lumetra::Status written = lumetra::writeHexDump(arguments[0], arguments[1]);
    if (!written) {
        std::cerr << "lumetra-cli: " << written.error().message << '\n';
        return 1;
    }
    return 0;
}
