#pragma once

#include "rtfdecoder.h"
#include "rtfgroupstate.h"
#include "rtfkeywords.h"
#include "rtflisttable.h"
#include "rtfpicture.h"
#include "rtfpicturerecorder.h"
#include "rtftablebuilder.h"

#include <QByteArray>
#include <QColor>
#include <QImage>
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
// lists, tables, hyperlinks and PNG/JPEG pictures; other pictures show as placeholders, and
// every picture keeps the RTF it came from (RtfOriginalPictures). Parsing is iterative over an
// explicit stack of group states, so no input can exhaust the call stack, and damaged files
// show as much as could be read. The class is split into files by the area of the document
// its control words describe.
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

    RtfReader(QTextDocument* document, QByteArrayView rtf);

    // rtfreader.cpp: groups, destinations and the routing of tokens.
    static bool toggle(const RtfToken& token);
    void setDefaultTab(int twips);
    void parse();
    // Returns false once the outermost group has closed.
    bool handle(const RtfToken& token);
    void openGroup(qsizetype start);
    // end: the offset after the group's '}'; -1 where the input ended first.
    bool closeGroup(qsizetype end);
    void finishDestination(const RtfGroupState& closed, qsizetype end);
    void controlWord(const RtfToken& token);
    void documentWord(const RtfKeywords::Info& info, const RtfToken& token);
    void destinationWord(const RtfKeywords::Info& info, const RtfToken& token);
    void controlSymbol(char symbol);
    void text(QByteArrayView bytes);
    RtfGroupState& state() { return m_stack.last(); }
    const RtfGroupState& state() const { return m_stack.last(); }
    void setDestination(RtfGroupState::Destination destination);
    bool collectsText() const;

    // rtfreadertext.cpp: text is gathered as bytes and decoded in one go, so that the two
    // bytes of a DBCS character written as two \'hh decode together.
    void unicode(int value);
    void appendBytes(QByteArrayView bytes);
    void appendText(const QString& text);
    void decodePending();
    void flush();
    void insertText(const QString& text);

    // rtfreaderfonts.cpp: the font and colour tables.
    void fontTableWord(const RtfKeywords::Info& info, const RtfToken& token);
    void fontTableText(QByteArrayView bytes);
    void colorTableText(QByteArrayView bytes);
    int codePage() const;
    const Font* font(int number) const;
    void commitFont();
    void commitColor();
    QColor color(int index) const;

    // rtfreadercharacters.cpp
    void characterWord(const RtfKeywords::Info& info, const RtfToken& token);
    QTextCharFormat charFormat() const;

    // rtfreaderparagraphs.cpp
    static double pixels(int twips);
    void paragraphWord(const RtfKeywords::Info& info, const RtfToken& token);
    void beginContent();
    void materialize();
    void finishParagraph(int depth);
    void applyBlockFormat();
    QTextBlockFormat blockFormat() const;

    // rtfreaderlists.cpp
    void listWord(const RtfKeywords::Info& info, const RtfToken& token);
    static void finishPn(const RtfGroupState& pn, RtfGroupState& outer);
    std::optional<QTextListFormat> listFormat() const;
    // Formats the cursor's block as an item of the list it belongs to.
    void addToList(QTextBlockFormat format, const QTextListFormat& list);

    // rtfreadertables.cpp
    void tableWord(const RtfKeywords::Info& info, const RtfToken& token);
    int tableDepth() const;
    // Opens or closes tables to the nesting depth a paragraph asks for.
    void adjustDepth(int depth);
    // As adjustDepth, then moves into the cell that the next text belongs to.
    void position(int depth);

    // rtfreaderpictures.cpp
    void pictureWord(const RtfKeywords::Info& info, const RtfToken& token);
    void beginPicture(qsizetype keywordStart);
    // The group of a \pict closed; shown: it stood in the document's text.
    void finishPicture(bool shown, qsizetype end);
    // A \shppict or \nonshppict group closed: it may belong to the last picture's original.
    void finishPictureGroup(const RtfGroupState& closed, qsizetype end);
    void insertPicture(const QByteArray& original);
    QImage placeholder(QSize size);

    QTextDocument* m_document;
    QByteArrayView m_input;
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
    RtfPictureRecorder m_pictureRecorder;
    // The picture the recorder's last group belongs to.
    QString m_recordedPicture;
    qsizetype m_pictureBytes = 0;
    std::map<std::pair<int, int>, QImage> m_placeholders;

    // The cursor's block is empty and not yet claimed by a paragraph.
    bool m_fresh = true;
    // The current paragraph has its block.
    bool m_paragraphOpen = false;
    bool m_pageBreakPending = false;
};
