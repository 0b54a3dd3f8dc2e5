#include "cli/textcommand.h"

#include "core/config/inifile.h"
#include "core/config/programpaths.h"
#include "core/config/settings.h"
#include "core/text/textfile.h"

#include <iostream>

int runTextCommand(const std::filesystem::path& executableDirectory,
                   const std::vector<std::string>& arguments) {
    bool utf8 = false;
    std::vector<std::filesystem::path> files;
    for (const std::string& argument : arguments) {
        if (argument == "--utf8") {
            utf8 = true;
        } else {
            files.emplace_back(argument);
        }
    }
    if (files.size() != 1) {
        std::cerr << "lumetra-cli: text takes one FILE and optionally --utf8\n";
        return 2;
    }
    const auto paths =
        lumetra::ProgramPaths::under(lumetra::resolveProgramDirectory(executableDirectory));
    const lumetra::Settings settings =
        lumetra::readSettings(lumetra::IniFile::load(paths.ConfigPath));

    const auto content =
        utf8 ? lumetra::readTextFileAsUtf8Lines(files[0], lumetra::TextViewByteLimit)
             : lumetra::readTextFile(files[0], lumetra::TextViewByteLimit, settings.ansiCodePage);
    if (!content) {
        std::cerr << "lumetra-cli: " << content.error().message << '\n';
        return 1;
    }
    // The view shows an unopenable file as empty text; a script is better told.
    if (content->openError) {
        std::cerr << "lumetra-cli: " << content->openError->message << '\n';
        return 1;
    }
    std::cout << content->text;
    if (content->truncated) {
        std::cerr << "lumetra-cli: only the first " << lumetra::TextViewByteLimit << " of "
                  << content->fileSize << " bytes are shown\n";
    }
    return 0;
}
