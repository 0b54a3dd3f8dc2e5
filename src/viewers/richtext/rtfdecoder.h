#pragma once

#include <QByteArrayView>
#include <QString>
#include <QStringDecoder>
#include <map>
#include <memory>

// Turns the 8-bit text of an RTF file into Unicode, by Windows code page number.
class RtfDecoder {
public:
    // The code page used where a file names none, or names one Qt cannot decode.
    static constexpr int kDefaultCodePage = 1252;
    // Windows' pseudo code page of symbol fonts.
    static constexpr int kSymbolCodePage = 42;

    // The code page of a font's \fcharset; 0 where the charset means "the document's".
    static int codePageForCharset(int charset);

    QString decode(QByteArrayView bytes, int codePage);

private:
    static QString decodeWindows1252(QByteArrayView bytes);
    QStringDecoder* decoderFor(int codePage);

    // Opening an ICU converter is costly, and text arrives in many small pieces.
    std::map<int, std::unique_ptr<QStringDecoder>> m_decoders;
};
