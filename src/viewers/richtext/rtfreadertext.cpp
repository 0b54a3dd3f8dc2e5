/*
 * Collects text from raw bytes in the current code page and from Unicode values, and routes it by
 * destination. Bytes wait in m_pendingBytes until the code page changes or Unicode text arrives,
 * so a run of bytes is decoded in one piece. flush then sends the decoded text to one of four
 * places: the document for body text, m_listText for list markers, the font name, or m_collected.
 */
#include "rtfreader.h"

namespace {

using Destination = RtfGroupState::Destination;

// Characters that QTextDocument gives a meaning of its own, or that make no sense as text.
QString cleanText(const QString& text) {
    QString clean;
    clean.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        // A surrogate pair is kept only when both halves are present; a lone half becomes the
        // replacement character below.
        if (c.isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            clean.append(c);
            clean.append(text[++i]);
        } else if (c.isSurrogate()) {
            clean.append(QChar::ReplacementCharacter);
        } else if (c == QChar::ParagraphSeparator) {
            // QTextDocument uses the paragraph separator between blocks, so inside text it becomes
            // a line separator.
            clean.append(QChar::LineSeparator);
        } else if ((c.unicode() >= 0x20 || c == u'\t') && c != QChar::ObjectReplacementCharacter &&
                   c.unicode() != 0xFDD0 && c.unicode() != 0xFDD1) {
            clean.append(c);
        }
    }
    return clean;
}

} // namespace

void RtfReader::unicode(int value) {
    if (value < 0)
        value += 0x10000;
    // A value of 0 and values above 0x10FFFF produce nothing, while values above 0xFFFF become a
    // surrogate pair.
    if (value > 0 && collectsText()) {
        if (value <= 0xFFFF) {
            appendText(QString(QChar(char16_t(value))));
        } else if (value <= 0x10FFFF) {
            const char32_t code = char32_t(value);
            appendText(QString::fromUcs4(&code, 1));
        }
    }
    // The skip count is set even when no text is collected, so the fallback characters after the
    // value are always skipped.
    m_skip = state().unicodeSkip;
}

void RtfReader::appendBytes(QByteArrayView bytes) {
    if (bytes.isEmpty())
        return;
    const int page = codePage();
    // Pending bytes are decoded with their own code page before bytes in a new one are added.
    if (!m_pendingBytes.isEmpty() && page != m_pendingCodePage)
        decodePending();
    m_pendingCodePage = page;
    m_pendingBytes.append(bytes);
}

void RtfReader::appendText(const QString& text) {
    if (!collectsText())
        return;
    // Bytes waiting to be decoded come before this text, so they are decoded first to keep the
    // order.
    decodePending();
    m_pendingText += text;
}

void RtfReader::decodePending() {
    if (m_pendingBytes.isEmpty())
        return;
    m_pendingText += m_decoder.decode(m_pendingBytes, m_pendingCodePage);
    m_pendingBytes.clear();
}

void RtfReader::flush() {
    decodePending();
    if (m_pendingText.isEmpty())
        return;
    const QString text = std::exchange(m_pendingText, QString());
    switch (state().destination) {
    case Destination::Body:
        insertText(text);
        break;
    case Destination::ListText:
        // List marker text takes the character format its first piece had.
        if (m_listText.isEmpty())
            m_listTextFormat = charFormat();
        m_listText += cleanText(text);
        break;
    case Destination::FontTable:
        m_fontName += text;
        break;
    default:
        m_collected += text;
        break;
    }
}

void RtfReader::insertText(const QString& text) {
    const QString clean = cleanText(text);
    // Text that is empty after cleaning does not open a paragraph, and hidden text is dropped.
    if (clean.isEmpty() || state().hidden)
        return;
    beginContent();
    m_cursor.insertText(clean, charFormat());
}
