#include "cli/classifycommand.h"
#include "cli/commandmodule.h"
#include "cli/executabledirectory.h"
#include "cli/exereportcommand.h"
#include "cli/hexdumpcommand.h"
#include "cli/picturesprogram.h"
#include "cli/psdcommand.h"
#include "cli/searchcommand.h"
#include "cli/textcommand.h"

#include <iostream>
#include <string>
#include <vector>

namespace {

constexpr const char* Usage = R"(Usage: lumetra-cli COMMAND [ARGUMENTS]

Commands:
  classify FILE   print the viewer the dispatcher picks for FILE, e.g. "ShowImage Jpeg 0 0",
                  "ShowText", "ShowHex" or "none"
  text FILE [--utf8]
                  print the text the text view shows for FILE, as UTF-8; with --utf8 as
                  "Encode With UTF-8" shows it
  hexdump SOURCE TARGET
                  write the "HEX mode" dump of SOURCE to TARGET
  psd FILE [OUT.bmp]
                  decode the composite image of the Photoshop file FILE and print
                  "result=R width=W height=H xppm=X yppm=Y" (R is 0 or a negative error
                  code); with OUT.bmp also write the picture as a 24-bit BMP file
  decode FILE OUT.png [--code N] [--page P]
                  decode FILE as the image viewer does, with the loader the file-type
                  table picks or the one of type code N, page P of a multi-page file;
                  write it to OUT.png and print "width=W height=H pages=N depth=TEXT"
  fax FILE OUT.png [--page P]
                  write page P (from 0) of the fax FILE (TIFF, raw G3 or DCX) to OUT.png as
                  the fax view shows it at 100 %, normal-resolution pages stretched to square
                  pixels, and print "pages=N width=W height=H xdpi=X ydpi=Y" (the size written,
                  the resolution the file states, 0 when it states none)
  exe-report FILE print the executable information report of the Windows PE file FILE:
                  headers, sections, data directory, exports and imports; a file that
                  cannot be read or is no PE file gets a one-line report
  archive-list FILE
                  list the archive FILE, one line per entry with the archive view's 13
                  columns separated by tabs: name, type, packed, size, ratio, folder,
                  date, attributes, CRC, offset, encrypted, comment, method
  archive-extract FILE DIR [--member NAME]... [--overwrite|--skip]
                  [--password-stdin|--password P]
                  extract the archive FILE (or only the members NAME) into DIR; existing
                  files are kept unless --overwrite; refused unsafe names are printed to
                  standard error; prints "extracted=N skipped=N failed=N refused=N".
                  --password-stdin reads the password from the first line of standard
                  input; --password P is for scripts that cannot, as a password among the
                  arguments is visible to other users in the process list
  search FOLDER [--no-sub] [--no-name] [--body] [--case] [--or] [--type T]... [KEYWORD]...
                  print the files below FOLDER that the search dialog finds, one full path
                  a line, sorted by their bytes: of the types T (extensions without the
                  dot; any type when none is given), holding the keywords in their names
                  (unless --no-name) or in their contents (with --body), every keyword or
                  with --or any one, case-insensitively unless --case; without keywords
                  every file of the types. --no-sub leaves out the subfolders. At most five
                  keywords and five types; after -- every argument is a keyword
  --help          show this help

The file-type table is read from ini/filetypes.txt and the code page for text that is not
UTF-8 (AnsiCodePage, default windows-1252) from ini/config.ini in the program directory: the
folder of this executable, or $LUMETRA_HOME when set.
)";

} // namespace

int main(int argc, char* argv[]) {
    const std::vector<std::string> arguments(argv + 1, argv + argc);
    if (arguments.empty() || arguments[0] == "--help" || arguments[0] == "-h") {
        std::cout << Usage;
        return arguments.empty() ? 2 : 0;
    }
    const std::vector<std::string> rest(arguments.begin() + 1, arguments.end());
    if (arguments[0] == "classify")
        return runClassifyCommand(executableDirectory(argv[0]), rest);
    if (arguments[0] == "text")
        return runTextCommand(executableDirectory(argv[0]), rest);
    if (arguments[0] == "hexdump")
        return runHexDumpCommand(rest);
    if (arguments[0] == "decode" || arguments[0] == "fax")
        return runPicturesProgram(argv);
    if (arguments[0] == "psd")
        return runPsdCommand(rest);
    if (arguments[0] == "exe-report")
        return runExeReportCommand(rest);
    if (arguments[0] == "search")
        return runSearchCommand(executableDirectory(argv[0]), rest);
    if (arguments[0] == "archive-list" || arguments[0] == "archive-extract")
        return runCommandModule(argv[0], "lumetra-cli-archive.so", arguments);
    std::cerr << "lumetra-cli: unknown command \"" << arguments[0] << "\"\n" << Usage;
    return 2;
}
