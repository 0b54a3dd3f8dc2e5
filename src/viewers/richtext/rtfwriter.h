#pragma once

#include <QByteArray>
#include <QColor>
#include <QFont>
#include <QList>
#include <QString>

class QTextBlock;
class QTextCharFormat;
class QTextDocument;
class QTextFrame;
class QTextImageFormat;
class QTextList;
class QTextTable;

// Writes a QTextDocument as RTF laid out the way Word writes it, which RtfReader reads back to
// the same text and formatting. All non-ASCII text is written as \uN with a one-character
// fallback, so the file does not depend on a code page.
// Pictures the reader made are written as they were read; other pictures as PNG.
class RtfWriter {
public:
    static QByteArray write(const QTextDocument& document);

private:
    struct Font {
        QString family;
        QFont::StyleHint hint = QFont::AnyStyle;
    };

    explicit RtfWriter(const QTextDocument& document);

    QByteArray writeDocument();
    QByteArray header() const;
    QByteArray listTables() const;
    void writeFrame(const QTextFrame* frame, int depth);
    void writeTable(const QTextTable* table, int depth);
    QByteArray rowDefinition(const QTextTable* table, int row);
    QList<int> columnEdges(const QTextTable* table) const;
    void writeBlock(const QTextBlock& block, int depth, const char* end);
    void writeBlockFormat(const QTextBlock& block, int depth);
    void writeListText(const QTextBlock& block, const QTextList* list);
    void writeFragments(const QTextBlock& block);
    void writeCharFormat(const QTextCharFormat& format);
    void writePicture(const QTextImageFormat& format);
    static QByteArray escaped(const QString& text);

    int fontIndex(const QTextCharFormat& format);
    int colorIndex(const QColor& color);
    int listIndex(const QTextList* list);

    const QTextDocument& m_document;
    QByteArray m_body;
    QList<Font> m_fonts;
    // Index 0 of the RTF colour table is "automatic"; this list starts at index 1.
    QList<QColor> m_colors;
    QList<const QTextList*> m_lists;
};
