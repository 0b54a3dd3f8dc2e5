#include "cli/classifycommand.h"

#include "core/config/linefile.h"
#include "core/config/programpaths.h"
#include "core/dispatch/classify.h"

#include <iostream>

int runClassifyCommand(const std::filesystem::path& executableDirectory,
                       const std::vector<std::string>& arguments) {
    if (arguments.size() != 1) {
        std::cerr << "lumetra-cli: classify takes one FILE\n";
        return 2;
    }
    const auto paths =
        lumetra::ProgramPaths::under(lumetra::resolveProgramDirectory(executableDirectory));
    const auto lines = lumetra::readLineFile(paths.FileTypesPath);
    if (!lines) {
        std::cerr << "lumetra-cli: " << lines.error().message << '\n';
        return 1;
    }
    const lumetra::FileTypeTable table(*lines);
    std::cout << lumetra::describe(
                     lumetra::classifyFile(arguments[0], lumetra::PreviewMode::Normal, table))
              << '\n';
    return 0;
}
