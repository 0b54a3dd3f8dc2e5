#include "rtfreader.h"

#include "rtffields.h"
#include "rtftoken.h"
#include "rtftokenizer.h"

#include <QCoreApplication>
#include <QTextDocument>
#include <algorithm>

namespace {

using Destination = RtfGroupState::Destination;
using RtfKeywords::Area;
using RtfKeywords::Keyword;

constexpr int kDefaultTab = 720;

// A leading byte order mark and white space may come before "{\rtf"; for example "\r\n {\rtf1"
// passes.
bool looksLikeRtf(const QByteArray& data) {
    QByteArrayView view(data);
    if (view.startsWith("\xEF\xBB\xBF"))
        view = view.sliced(3);
    while (!view.isEmpty() && (view.front() == ' ' || view.front() == '\t' ||
                               view.front() == '\r' || view.front() == '\n'))
        view = view.sliced(1);
    return view.startsWith("{\\rtf");
}

} // namespace

bool RtfReader::read(const QByteArray& rtf, QTextDocument* document, QString* error) {
    Q_ASSERT(document);
    if (!looksLikeRtf(rtf)) {
        if (error)
            *error =
                QCoreApplication::translate("RtfReader", "The file is not in Rich Text Format.");
        return false;
    }
    // Undo records of every insertion would only cost memory.
    const bool undo = document->isUndoRedoEnabled();
    // The previous setting is put back once parsing is done.
    document->setUndoRedoEnabled(false);
    document->clear();
    // One edit block for the whole file: outside one, each insertion lays out its paragraph
    // again to place the cursor, which is quadratic in the length of a paragraph.
    QTextCursor edit(document);
    edit.beginEditBlock();
    RtfReader reader(document, rtf);
    reader.parse();
    edit.endEditBlock();
    document->setUndoRedoEnabled(undo);
    // A freshly read document counts as unmodified.
    document->setModified(false);
    return true;
}

RtfReader::RtfReader(QTextDocument* document, QByteArrayView rtf)
    : m_document(document), m_input(rtf), m_cursor(document), m_stack{RtfGroupState{}},
      m_pictureRecorder(rtf) {
    // A document keeps its text option through clear(); RTF's tab stops default to half an inch.
    setDefaultTab(kDefaultTab);
}

bool RtfReader::toggle(const RtfToken& token) {
    return !token.hasParam || token.param != 0;
}

void RtfReader::setDefaultTab(int twips) {
    QTextOption option = m_document->defaultTextOption();
    option.setTabStopDistance(pixels(twips));
    m_document->setDefaultTextOption(option);
}

void RtfReader::parse() {
    RtfTokenizer tokenizer(m_input);
    RtfToken token;
    do {
        // Bytes before the first '{' are ignored; input with no '{' leaves the document empty.
        token = tokenizer.next();
    } while (token.type != RtfToken::Type::End && token.type != RtfToken::Type::GroupStart);
    if (token.type == RtfToken::Type::End)
        return;
    openGroup(token.offset);
    // Stops at the end of input, or when closeGroup reports that the outermost group closed.
    while (handle(tokenizer.next())) {
    }
    // A truncated file ends with groups open: closing them finishes what they hold, such as
    // a picture.
    flush();
    m_overflow = 0;
    // -1 as end, since these groups had no '}' in the input.
    while (closeGroup(-1)) {
    }
    if (m_paragraphOpen)
        applyBlockFormat();
    // Closes any tables still open, as a truncated file may leave them.
    m_tables.setDepth(0, m_cursor);
}

bool RtfReader::handle(const RtfToken& token) {
    switch (token.type) {
    case RtfToken::Type::End:
        return false;
    case RtfToken::Type::GroupStart:
        flush();
        m_skip = 0;
        openGroup(token.offset);
        return true;
    case RtfToken::Type::GroupEnd:
        flush();
        m_skip = 0;
        // A '}' matching an unstacked '{' only lowers the counter, so the stack stays aligned with
        // the real nesting.
        if (m_overflow > 0) {
            --m_overflow;
            return true;
        }
        // The offset after the '}', as closeGroup expects.
        return closeGroup(token.offset + 1);
    case RtfToken::Type::ControlWord:
        controlWord(token);
        return true;
    case RtfToken::Type::ControlSymbol:
        controlSymbol(char(token.param));
        return true;
    case RtfToken::Type::HexByte:
        // A \'hh byte counts as one fallback character.
        if (m_skip > 0) {
            --m_skip;
        } else if (collectsText()) {
            const char byte = char(token.param);
            appendBytes(QByteArrayView(&byte, 1));
        }
        return true;
    case RtfToken::Type::Text:
        text(token.data);
        return true;
    case RtfToken::Type::Binary:
        // Binary data counts as one fallback character; outside a picture it is dropped.
        if (m_skip > 0)
            --m_skip;
        else if (state().destination == Destination::Picture)
            m_picture.appendBinary(token.data);
        return true;
    }
    return false;
}

void RtfReader::openGroup(qsizetype start) {
    // The bottom entry is extra, so at most kMaxGroupDepth groups are stacked.
    if (m_stack.size() > kMaxGroupDepth) {
        ++m_overflow;
        return;
    }
    // The new group inherits formatting and destination; destination ownership, the \* flag and
    // the picture-wrapper flags apply to one group only.
    RtfGroupState inner = state();
    inner.ownsDestination = false;
    inner.starred = false;
    inner.start = start;
    inner.shapePicture = inner.pictureFallback = false;
    m_stack.append(std::move(inner));
}

bool RtfReader::closeGroup(qsizetype end) {
    // The bottom entry is the state outside the outermost group.
    if (m_stack.size() < 2)
        return false;
    const RtfGroupState closed = m_stack.takeLast();
    // A font entry written as a group may leave out its semicolon.
    if (closed.destination == Destination::FontTable && !m_fontName.trimmed().isEmpty())
        commitFont();
    if (closed.ownsDestination)
        finishDestination(closed, end);
    // When one group both holds the \pict and is a wrapper, the picture is finished before the
    // wrapper.
    if (closed.shapePicture || closed.pictureFallback)
        finishPictureGroup(closed, end);
    // Becomes false once only the bottom entry is left, which ends the loop in parse.
    return m_stack.size() > 1;
}

void RtfReader::finishDestination(const RtfGroupState& closed, qsizetype end) {
    RtfGroupState& outer = state();
    switch (closed.destination) {
    case Destination::ColorTable:
        if (m_colorSet)
            commitColor();
        break;
    case Destination::Picture:
        // Shown only when the group around the \pict is body text.
        finishPicture(outer.destination == Destination::Body, end);
        break;
    case Destination::FieldInstruction:
        // Only a non-empty target is taken, and it goes to the field's group so the result text
        // inside it becomes a link.
        if (const QString target = RtfFields::hyperlinkTarget(m_collected); !target.isEmpty())
            outer.href = target;
        break;
    case Destination::LevelText:
        m_listTable.setLevelText(m_collected);
        break;
    case Destination::PnTextBefore:
        outer.pnPrefix = m_collected;
        break;
    case Destination::PnTextAfter:
        outer.pnSuffix = m_collected;
        break;
    case Destination::Pn:
        finishPn(closed, outer);
        break;
    default:
        break;
    }
}

void RtfReader::setDestination(Destination destination) {
    RtfGroupState& s = state();
    s.destination = destination;
    // Only the group that set the destination runs finishDestination when it closes; nested groups
    // inherit the destination without owning it.
    s.ownsDestination = true;
    // Skipped groups inside a collected one, such as Word's \datafield in a \fldinst, leave
    // the collected text alone.
    switch (destination) {
    case Destination::FieldInstruction:
    case Destination::LevelText:
    case Destination::PnTextBefore:
    case Destination::PnTextAfter:
        m_collected.clear();
        break;
    case Destination::ListText:
        m_listText.clear();
        break;
    default:
        break;
    }
}

// These destinations take hex bytes and plain text as characters; picture and colour table text is
// handled separately in text().
bool RtfReader::collectsText() const {
    switch (state().destination) {
    case Destination::Body:
    case Destination::ListText:
    case Destination::FontTable:
    case Destination::FieldInstruction:
    case Destination::LevelText:
    case Destination::PnTextBefore:
    case Destination::PnTextAfter:
        return true;
    default:
        return false;
    }
}

void RtfReader::controlWord(const RtfToken& token) {
    // Any control word can be the fallback of a \u.
    if (m_skip > 0) {
        --m_skip;
        return;
    }
    const RtfKeywords::Info info = RtfKeywords::lookup(token.data);
    if (info.keyword == Keyword::Unicode) {
        if (token.hasParam)
            unicode(token.param);
        return;
    }
    flush();
    RtfGroupState& s = state();
    if (s.destination == Destination::Skip)
        return;
    // Beyond the depth limit only words that produce content act, so the formatting stays that of
    // the deepest stacked group.
    if (m_overflow > 0 && !RtfKeywords::producesContent(info.keyword))
        return;
    // \* applies to the first control word after it; if that word is not a destination, the whole
    // group is skipped.
    if (s.starred) {
        s.starred = false;
        if (!RtfKeywords::isDestination(info.keyword)) {
            setDestination(Destination::Skip);
            return;
        }
    }
    // While a picture is being recorded, any word that does not describe the picture makes the
    // recorded bytes unusable.
    if (m_pictureRecorder.isRecording() && !RtfKeywords::describesPicture(info.keyword))
        m_pictureRecorder.spoil();

    switch (RtfKeywords::area(info.keyword)) {
    case Area::None:
        break;
    case Area::Document:
        documentWord(info, token);
        break;
    case Area::Destination:
        destinationWord(info, token);
        break;
    case Area::FontTables:
        fontTableWord(info, token);
        break;
    case Area::Character:
        characterWord(info, token);
        break;
    case Area::Paragraph:
        paragraphWord(info, token);
        break;
    case Area::List:
        listWord(info, token);
        break;
    case Area::Table:
        tableWord(info, token);
        break;
    case Area::Picture:
        pictureWord(info, token);
        break;
    }
}

void RtfReader::documentWord(const RtfKeywords::Info& info, const RtfToken& token) {
    const int param = token.param;
    switch (info.keyword) {
    case Keyword::UnicodeSkip:
        state().unicodeSkip = std::clamp(param, 0, 8);
        break;
    case Keyword::CodePage:
        m_documentCodePage = info.value;
        break;
    case Keyword::AnsiCodePage:
        // A zero or negative \ansicpg is ignored.
        if (param > 0)
            m_documentCodePage = param;
        break;
    case Keyword::DefaultFont:
        m_defaultFont = param;
        break;
    case Keyword::DefaultTab:
        // A zero or negative \deftab keeps the current default.
        if (param > 0)
            setDefaultTab(param);
        break;
    default:
        break;
    }
}

void RtfReader::destinationWord(const RtfKeywords::Info& info, const RtfToken& token) {
    RtfGroupState& s = state();
    const Destination destination = s.destination;
    switch (info.keyword) {
    case Keyword::SkipDestination:
        setDestination(Destination::Skip);
        break;
    case Keyword::ShapePicture:
        s.shapePicture = true;
        break;
    case Keyword::PictureFallback:
        // The fallback group's content is skipped; the flag lets closeGroup pass it to
        // finishPictureGroup.
        setDestination(Destination::Skip);
        s.pictureFallback = true;
        break;
    case Keyword::FontTable:
        setDestination(Destination::FontTable);
        m_fontEntry = {};
        m_fontName.clear();
        break;
    case Keyword::ColorTable:
        setDestination(Destination::ColorTable);
        break;
    case Keyword::Picture:
        // Each \pict starts with a fresh picture, and the recorder is told where its keyword
        // starts.
        beginPicture(token.offset);
        setDestination(Destination::Picture);
        m_picture = RtfPicture();
        break;
    case Keyword::Object:
        setDestination(Destination::Object);
        break;
    case Keyword::Result:
        // \result only counts inside \object, where it shows the result as body text.
        if (destination == Destination::Object)
            setDestination(Destination::Body);
        break;
    case Keyword::FieldInstruction:
        setDestination(Destination::FieldInstruction);
        break;
    case Keyword::ListText:
        setDestination(Destination::ListText);
        break;
    case Keyword::ListTable:
        setDestination(Destination::ListTable);
        break;
    case Keyword::List:
        // List, level and level text words count only inside the destination that should hold
        // them.
        if (destination == Destination::ListTable) {
            setDestination(Destination::List);
            m_listTable.beginList();
        }
        break;
    case Keyword::ListLevel:
        if (destination == Destination::List) {
            setDestination(Destination::ListLevel);
            m_listTable.beginLevel();
        }
        break;
    case Keyword::LevelText:
        if (destination == Destination::ListLevel)
            setDestination(Destination::LevelText);
        break;
    case Keyword::ListOverrideTable:
        setDestination(Destination::ListOverrideTable);
        break;
    case Keyword::ListOverride:
        if (destination == Destination::ListOverrideTable) {
            setDestination(Destination::ListOverride);
            m_listTable.beginOverride();
        }
        break;
    case Keyword::Pn:
        setDestination(Destination::Pn);
        // Each \pn starts from an undefined style at level 1, with no prefix or suffix.
        s.pnStyle = QTextListFormat::ListStyleUndefined;
        s.pnLevel = 1;
        s.pnPrefix = s.pnSuffix = QString();
        break;
    case Keyword::PnTextBefore:
        if (destination == Destination::Pn)
            setDestination(Destination::PnTextBefore);
        break;
    case Keyword::PnTextAfter:
        if (destination == Destination::Pn)
            setDestination(Destination::PnTextAfter);
        break;
    default:
        break;
    }
}

void RtfReader::controlSymbol(char symbol) {
    if (m_skip > 0) {
        --m_skip;
        return;
    }
    switch (symbol) {
    case '*':
        // Beyond the depth limit there is no stack entry of the group's own to carry the flag.
        if (m_overflow == 0)
            state().starred = true;
        break;
    case '\\':
    case '{':
    case '}':
        appendText(QString(QChar(symbol)));
        break;
    case '~':
        // A non-breaking space.
        appendText(QString(QChar(0x00A0)));
        break;
    case '-':
        // A soft hyphen.
        appendText(QString(QChar(0x00AD)));
        break;
    case '_':
        // A non-breaking hyphen.
        appendText(QString(QChar(0x2011)));
        break;
    // A backslash followed by a line break ends a paragraph in body text.
    case '\n':
        flush();
        if (state().destination == Destination::Body)
            finishParagraph(tableDepth());
        break;
    default:
        break;
    }
}

void RtfReader::text(QByteArrayView bytes) {
    if (m_skip > 0) {
        // The fallback is counted in bytes; for example, with m_skip 1 the run "?abc" leaves
        // "abc".
        const qsizetype skipped = std::min<qsizetype>(m_skip, bytes.size());
        m_skip -= int(skipped);
        bytes = bytes.sliced(skipped);
    }
    if (bytes.isEmpty())
        return;
    switch (state().destination) {
    case Destination::Picture:
        // A picture's plain text is its hex digits.
        m_picture.appendHex(bytes);
        break;
    case Destination::FontTable:
        fontTableText(bytes);
        break;
    case Destination::ColorTable:
        colorTableText(bytes);
        break;
    default:
        if (collectsText())
            appendBytes(bytes);
        break;
    }
}
