#include "cli/pictures/decodecommand.h"

#include "core/config/linefile.h"
#include "core/config/programpaths.h"
#include "core/decimal.h"
#include "core/dispatch/classify.h"
#include "loaders/imageloaders.h"

#include <QImageWriter>
#include <algorithm>
#include <iostream>
#include <optional>

namespace {

struct DecodeArguments {
    std::string file;
    std::string output;
    std::optional<int> code;
    int page = 0;
};

std::optional<int> number(const std::string& text) {
    const auto value = lumetra::parseDecimal(text);
    if (!value || *value < 0 || *value > 1'000'000)
        return std::nullopt;
    return static_cast<int>(*value);
}

std::optional<DecodeArguments> parse(const std::vector<std::string>& arguments) {
    DecodeArguments parsed;
    std::vector<std::string> positional;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string& argument = arguments[i];
        if ((argument == "--code" || argument == "--page") && i + 1 < arguments.size()) {
            const auto value = number(arguments[++i]);
            if (!value)
                return std::nullopt;
            if (argument == "--code")
                parsed.code = *value;
            else
                parsed.page = *value;
        } else {
            positional.push_back(argument);
        }
    }
    if (positional.size() != 2)
        return std::nullopt;
    parsed.file = positional[0];
    parsed.output = positional[1];
    return parsed;
}

// The viewer the file-type table picks, or the one of the type code given.
std::optional<lumetra::ViewerCall> viewerFor(const std::filesystem::path& executableDirectory,
                                             const DecodeArguments& arguments) {
    if (arguments.code)
        return lumetra::viewerForTypeCode(*arguments.code);
    const auto paths =
        lumetra::ProgramPaths::under(lumetra::resolveProgramDirectory(executableDirectory));
    const auto lines = lumetra::readLineFile(paths.FileTypesPath);
    if (!lines) {
        std::cerr << "lumetra-cli: " << lines.error().message << '\n';
        return std::nullopt;
    }
    return lumetra::classifyFile(arguments.file, lumetra::PreviewMode::Normal,
                                 lumetra::FileTypeTable(*lines));
}

} // namespace

int runDecodeCommand(const std::filesystem::path& executableDirectory,
                     const std::vector<std::string>& arguments) {
    const auto parsed = parse(arguments);
    if (!parsed) {
        std::cerr << "lumetra-cli: decode takes FILE OUT.png [--code N] [--page P]\n";
        return 2;
    }
    const auto viewer = viewerFor(executableDirectory, *parsed);
    if (!viewer)
        return 1;
    if (viewer->operation != lumetra::ViewerOperation::ShowImage) {
        std::cerr << "lumetra-cli: " << parsed->file << " is not shown as a picture ("
                  << lumetra::describe(*viewer) << ")\n";
        return 1;
    }
    const QString file = QString::fromLocal8Bit(parsed->file);
    const LoadedImage loaded = loadImage({file, viewer->loader, parsed->page, viewer->format, {}});
    if (!loaded.ok()) {
        std::cerr << "lumetra-cli: " << parsed->file << ": " << loaded.error.toStdString() << '\n';
        return 1;
    }
    QImageWriter writer(QString::fromLocal8Bit(parsed->output), "png");
    if (!writer.write(loaded.image)) {
        std::cerr << "lumetra-cli: cannot write " << parsed->output << ": "
                  << writer.errorString().toStdString() << '\n';
        return 1;
    }
    std::cout << "width=" << loaded.fullSize.width() << " height=" << loaded.fullSize.height()
              << " pages=" << std::max(loaded.pageCount, 1)
              << " depth=" << loaded.depthText.toStdString() << '\n';
    return 0;
}
