#pragma once

#include "rtfdecoder.h"
#include "rtfgroupstate.h"
#include "rtflisttable.h"
#include "rtfpicture.h"
#include "rtftablebuilder.h"

#include <QByteArray>
#include <QColor>
#include <QList>
#include <QPointer>
#include <QSize>
#include <QString>
#include <QTextCursor>
#include <QTextList>
#include <map>
#include <optional>
#include <utility>

class QTextDocument;
struct RtfToken;

// Reads Rich Text Format into a QTextDocument: text, character and paragraph formatting,
// lists, tables, hyperlinks and PNG/JPEG pictures. Parsing is iterative over an explicit
// stack of group states, so no input can exhaust the call stack, and damaged files show as
// much as could be read.
class RtfReader {
public:
    // Replaces the document's content. Fails, leaving the document alone, only for input that
    // does not start as RTF; truncated or damaged RTF reads as far as it goes.
    static bool read(const QByteArray& rtf, QTextDocument* document, QString* error = nullptr);

    // Deeper groups still show their text but cannot change its formatting.
    static constexpr int kMaxGroupDepth = 512;

private:
    struct Font {
        QString family;
        QFont::StyleHint hint = QFont::AnyStyle;
        // 0: the document's code page.
        int codePage = 0;
    };
    struct FontEntry {
        int number = -1;
        QFont::StyleHint hint = QFont::AnyStyle;
        int charsetCodePage = 0;
        // \cpg wins over \fcharset.
        int explicitCodePage = 0;
        int codePage() const { return explicitCodePage > 0 ? explicitCodePage : charsetCodePage; }
    };

    explicit RtfReader(QTextDocument* document);

    void setDefaultTab(int twips);
    void parse(QByteArrayView rtf);
    // Returns false once the outermost group has closed.
    bool handle(const RtfToken& token);
    void openGroup();
    bool closeGroup();
    void finishDestination(const RtfGroupState& closed);
    void controlWord(const RtfToken& token);
    void controlSymbol(char symbol);
    void text(QByteArrayView bytes);
    void fontTableText(QByteArrayView bytes);
    void colorTableText(QByteArrayView bytes);
    void unicode(int value);

    RtfGroupState& state() { return m_stack.last(); }
    const RtfGroupState& state() const { return m_stack.last(); }
    void setDestination(RtfGroupState::Destination destination);
    bool collectsText() const;

    // Text is gathered as bytes and decoded in one go, so that the two bytes of a DBCS
    // character written as two \'hh decode together.
    void appendBytes(QByteArrayView bytes);
    void appendText(const QString& text);
    void decodePending();
    void flush();
    int codePage() const;
    const Font* font(int number) const;
    void commitFont();
    void commitColor();

    void insertText(const QString& text);
    void insertPicture();
    QString placeholderName(QSize size);
    // Opens or closes tables to the nesting depth a paragraph asks for.
    void adjustDepth(int depth);
    // As adjustDepth, then moves into the cell that the next text belongs to.
    void position(int depth);
    void beginContent();
    void materialize();
    void finishParagraph(int depth);
    void applyBlockFormat();
    int tableDepth() const;
    QTextCharFormat charFormat() const;
    QTextBlockFormat blockFormat() const;
    std::optional<QTextListFormat> listFormat() const;
    QColor color(int index) const;

    QTextDocument* m_document;
    QTextCursor m_cursor;
    QList<RtfGroupState> m_stack;
    // Groups opened beyond kMaxGroupDepth, counted but not stacked.
    int m_overflow = 0;
    // Fallback characters of \u still to skip.
    int m_skip = 0;

    RtfDecoder m_decoder;
    int m_documentCodePage = RtfDecoder::kDefaultCodePage;
    int m_defaultFont = 0;
    QByteArray m_pendingBytes;
    int m_pendingCodePage = 0;
    QString m_pendingText;
    // Text of destinations read as a whole: field instructions, list level texts, \pn texts.
    QString m_collected;

    std::map<int, Font> m_fonts;
    FontEntry m_fontEntry;
    QString m_fontName;
    QList<QColor> m_colors;
    int m_red = 0;
    int m_green = 0;
    int m_blue = 0;
    bool m_colorSet = false;

    RtfListTable m_listTable;
    std::map<std::pair<int, int>, QPointer<QTextList>> m_lists;
    // The list of the previous paragraph, where it came from \pn.
    QPointer<QTextList> m_pnList;
    QString m_listText;
    QTextCharFormat m_listTextFormat;

    RtfTableBuilder m_tables;
    RtfPicture m_picture;
    qsizetype m_pictureBytes = 0;
    int m_imageCount = 0;
    std::map<std::pair<int, int>, QString> m_placeholders;

    // The cursor's block is empty and not yet claimed by a paragraph.
    bool m_fresh = true;
    // The current paragraph has its block.
    bool m_paragraphOpen = false;
    bool m_pageBreakPending = false;
};
