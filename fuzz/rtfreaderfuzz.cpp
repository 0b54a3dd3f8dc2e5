// Any bytes read without crashing; a document that was read survives the writer: what it
// wrote reads back, to the same text.

#include "offscreenapplication.h"
#include "viewers/richtext/rtfreader.h"
#include "viewers/richtext/rtfwriter.h"

#include <QByteArray>
#include <QTextDocument>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {

[[maybe_unused]] const QGuiApplication* const application = makeOffscreenApplication();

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
