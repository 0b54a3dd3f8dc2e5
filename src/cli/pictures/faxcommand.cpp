#include "cli/pictures/faxcommand.h"

#include "core/decimal.h"
#include "core/decoders/faxdocument.h"
#include "loaders/faxpageimage.h"
#include "loaders/localpath.h"

#include <QImageWriter>
#include <iostream>
#include <optional>

namespace {

struct FaxArguments {
    std::string file;
    std::string output;
    int page = 0;
};

std::optional<FaxArguments> parse(const std::vector<std::string>& arguments) {
    FaxArguments parsed;
    std::vector<std::string> positional;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        if (arguments[i] == "--page" && i + 1 < arguments.size()) {
            const auto value = lumetra::parseDecimal(arguments[++i]);
            if (!value || *value < 0 || *value > 1'000'000)
                return std::nullopt;
            parsed.page = static_cast<int>(*value);
        } else {
            positional.push_back(arguments[i]);
        }
    }
    if (positional.size() != 2)
        return std::nullopt;
    parsed.file = positional[0];
    parsed.output = positional[1];
    return parsed;
}

} // namespace

int runFaxCommand(const std::vector<std::string>& arguments) {
    const auto parsed = parse(arguments);
    if (!parsed) {
        std::cerr << "lumetra-cli: fax takes FILE OUT.png [--page P]\n";
        return 2;
    }
    lumetra::Result<lumetra::FaxDocument> document =
        lumetra::FaxDocument::open(localPath(QString::fromLocal8Bit(parsed->file)));
    if (!document) {
        std::cerr << "lumetra-cli: " << parsed->file << ": " << document.error().message << '\n';
        return 1;
    }
    const FaxPageImage page = loadFaxPage(document.value(), parsed->page);
    if (!page.ok()) {
        std::cerr << "lumetra-cli: " << parsed->file << ": " << page.error.toStdString() << '\n';
        return 1;
    }
    // As the fax view shows it at 100 %: pixels made square.
    const QImage shown = scaledFaxPage(page.image, faxShownSize(page));
    QImageWriter writer(QString::fromLocal8Bit(parsed->output), "png");
    if (shown.isNull() || !writer.write(shown)) {
        std::cerr << "lumetra-cli: cannot write " << parsed->output << ": "
                  << writer.errorString().toStdString() << '\n';
        return 1;
    }
    std::cout << "pages=" << document->pageCount() << " width=" << shown.width()
              << " height=" << shown.height() << " xdpi=" << page.xdpi << " ydpi=" << page.ydpi
              << '\n';
    return 0;
}
