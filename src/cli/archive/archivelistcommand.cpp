#include "cli/archive/archivelistcommand.h"

#include "core/archive/archivecolumns.h"
#include "core/archive/archivelisting.h"

#include <iostream>

namespace {

// One line per entry: tabs and line breaks inside a cell (comments) become spaces.
std::string oneLine(std::string cell) {
    for (char& c : cell) {
        if (c == '\t' || c == '\n' || c == '\r') {
            c = ' ';
        }
    }
    return cell;
}

} // namespace

int runArchiveListCommand(const std::vector<std::string>& arguments) {
    if (arguments.size() != 1) {
        std::cerr << "lumetra-cli: archive-list takes one FILE\n";
        return 2;
    }
    // Rows are printed as they are read, before the listing is complete.
    const lumetra::ArchiveListing listing =
        lumetra::listArchive(arguments[0], [](const lumetra::ArchiveEntry& entry) {
            const auto cells = lumetra::archiveRowCells(entry);
            for (std::size_t i = 0; i < cells.size(); ++i) {
                std::cout << (i == 0 ? "" : "\t") << oneLine(cells[i]);
            }
            std::cout << '\n';
        });
    std::cout.flush();
    if (listing.error) {
        std::cerr << "lumetra-cli: " << listing.error->message << '\n';
        return 1;
    }
    return std::cout ? 0 : 1;
}
