// lumetra-cli-archive.so: the archive commands, loaded by lumetra-cli only when one of them is
// asked for, so that libarchive and the libraries it needs (compression, XML, ICU) are not
// loaded for the other commands.
#include "cli/archive/archiveextractcommand.h"
#include "cli/archive/archivelistcommand.h"
#include "cli/commandmodule.h"

#include <string>
#include <type_traits>
#include <vector>

extern "C" __attribute__((visibility("default"))) int
lumetraCliModuleMain(const std::vector<std::string>& arguments) {
    const std::vector<std::string> rest(arguments.begin() + 1, arguments.end());
    return arguments[0] == "archive-list" ? runArchiveListCommand(rest)
                                          : runArchiveExtractCommand(rest);
}

static_assert(std::is_same_v<decltype(lumetraCliModuleMain), CommandModuleMain>);
