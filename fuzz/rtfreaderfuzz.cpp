// Any bytes read without crashing; a document that was read survives the writer: what it
// wrote reads back, to the same text.

#include "viewers/richtext/rtfreader.h"
#include "viewers/richtext/rtfwriter.h"

#include <QByteArray>
#include <QGuiApplication>
#include <QTextDocument>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {

// QTextDocument needs a GUI application for its fonts; one is made before the first input.
QGuiApplication* makeApplication() {
    static int argc = 1;
    static char name[] = "fuzz_rtfreader";
    static char* argv[] = {name, nullptr};
    qputenv("QT_QPA_PLATFORM", "offscreen");
    return new QGuiApplication(argc, argv);
}

[[maybe_unused]] const QGuiApplication* const application = makeApplication();

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QByteArray rtf =
        QByteArray::fromRawData(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    QTextDocument document;
    if (!RtfReader::read(rtf, &document))
        return 0;
    QTextDocument again;
    if (!RtfReader::read(RtfWriter::write(document), &again) ||
        again.toRawText() != document.toRawText()) {
        std::abort();
    }
    return 0;
}
