/*
 * Gathers paragraph properties into the group state and builds a QTextBlockFormat from them when a
 * paragraph ends. Blocks are created lazily. beginContent and materialize open a block only when
 * content arrives, and finishParagraph then applies the format and closes it. m_fresh marks an
 * empty block the cursor can reuse, such as the start of the document or of a new cell.
 * m_paragraphOpen marks that the current paragraph already has its block. A page break is held in
 * m_pageBreakPending until the next block format takes it.
 */
#include "rtfreader.h"
#include "rtftoken.h"

#include <QTextDocument>
#include <algorithm>

namespace {

using Destination = RtfGroupState::Destination;
using RtfKeywords::Keyword;

constexpr double kTwipsPerPixel = 15.0;
constexpr int kMaxTwips = 31680;
constexpr int kMaxTabs = 64;

} // namespace

double RtfReader::pixels(int twips) {
    // The twips are clamped before dividing: 1440 twips become 96 pixels, and no value goes beyond
    // 2112 pixels either way.
    return std::clamp(twips, -kMaxTwips, kMaxTwips) / kTwipsPerPixel;
}

void RtfReader::paragraphWord(const RtfKeywords::Info& info, const RtfToken& token) {
    RtfGroupState& s = state();
    const int param = token.param;
    const bool body = s.destination == Destination::Body;
    switch (info.keyword) {
    case Keyword::Pard:
        s.resetParagraph();
        break;
    case Keyword::Alignment:
        s.alignment = Qt::Alignment(info.value);
        break;
    case Keyword::LeftIndent:
        s.leftIndent = param;
        break;
    case Keyword::RightIndent:
        s.rightIndent = param;
        break;
    case Keyword::FirstIndent:
        s.firstIndent = param;
        break;
    case Keyword::SpaceBefore:
        s.spaceBefore = param;
        break;
    case Keyword::SpaceAfter:
        s.spaceAfter = param;
        break;
    case Keyword::LineSpacing:
        s.lineSpacing = param;
        break;
    case Keyword::LineMultiple:
        s.lineMultiple = toggle(token);
        break;
    case Keyword::TabStop:
        // Tab stops beyond kMaxTabs are dropped, but the tab type below is reset all the same.
        if (s.tabs.size() < kMaxTabs) {
            // Delimiter tabs line up on a period.
            const QChar delimiter = s.tabType == QTextOption::DelimiterTab ? u'.' : QChar();
            s.tabs.append(QTextOption::Tab(pixels(param), s.tabType, delimiter));
        }
        // A tab type applies only to the next tab stop.
        s.tabType = QTextOption::LeftTab;
        break;
    case Keyword::TabType:
        s.tabType = QTextOption::TabType(info.value);
        break;
    case Keyword::PageBreakBefore:
        s.pageBreakBefore = toggle(token);
        break;
    case Keyword::RightToLeft:
        s.rightToLeft = true;
        break;
    case Keyword::LeftToRight:
        s.rightToLeft = false;
        break;
    case Keyword::Paragraph:
        // Paragraph ends outside the body destination are ignored.
        if (body)
            finishParagraph(tableDepth());
        break;
    case Keyword::Page:
        if (body) {
            finishParagraph(tableDepth());
            // The flag is set after the paragraph is finished, so the break goes before the
            // following paragraph.
            m_pageBreakPending = true;
        }
        break;
    default:
        break;
    }
}

void RtfReader::beginContent() {
    // The cursor must reach the right table cell before a block is opened there.
    position(tableDepth());
    materialize();
}

void RtfReader::materialize() {
    if (m_paragraphOpen)
        return;
    // A fresh block is reused instead of adding one, so no empty paragraph appears at the start of
    // the document or of a cell.
    if (!m_fresh)
        m_cursor.insertBlock(QTextBlockFormat(), QTextCharFormat());
    m_fresh = false;
    m_paragraphOpen = true;
    // The marker text only stands in for a list the paragraph does not describe otherwise.
    if (!m_listText.isEmpty() && !listFormat())
        m_cursor.insertText(m_listText, m_listTextFormat);
    // The marker text is cleared even when it was not inserted, so it never carries over to the
    // next paragraph.
    m_listText.clear();
}

void RtfReader::finishParagraph(int depth) {
    position(depth);
    // Materializing first means an empty paragraph still produces a block.
    materialize();
    applyBlockFormat();
    m_paragraphOpen = false;
}

void RtfReader::applyBlockFormat() {
    QTextBlockFormat format = blockFormat();
    // blockFormat has already read the pending break, so clearing it here limits the break to this
    // one block.
    m_pageBreakPending = false;
    if (const std::optional<QTextListFormat> list = listFormat()) {
        addToList(format, *list);
        return;
    }
    m_cursor.setBlockFormat(format);
    // A paragraph outside any list ends the numbering run, and later numbered paragraphs start a
    // new list.
    m_pnList = nullptr;
}

QTextBlockFormat RtfReader::blockFormat() const {
    const RtfGroupState& s = state();
    QTextBlockFormat format;
    format.setAlignment(s.alignment);
    const double left = std::max(0.0, pixels(s.leftIndent));
    format.setLeftMargin(left);
    format.setRightMargin(std::max(0.0, pixels(s.rightIndent)));
    // The first line may not reach past the left edge: a left indent of 48 pixels with a
    // first-line indent of -96 gives -48.
    format.setTextIndent(std::max(-left, pixels(s.firstIndent)));
    format.setTopMargin(std::max(0.0, pixels(s.spaceBefore)));
    format.setBottomMargin(std::max(0.0, pixels(s.spaceAfter)));
    // \sl counts twips, or 240ths of a line with \slmult1; negative means exactly.
    if (s.lineSpacing > 0 && s.lineMultiple)
        format.setLineHeight(std::clamp(s.lineSpacing * 100.0 / 240.0, 10.0, 1000.0),
                             QTextBlockFormat::ProportionalHeight);
    else if (s.lineSpacing > 0)
        format.setLineHeight(pixels(s.lineSpacing), QTextBlockFormat::MinimumHeight);
    else if (s.lineSpacing < 0)
        format.setLineHeight(pixels(-s.lineSpacing), QTextBlockFormat::FixedHeight);
    if (!s.tabs.isEmpty())
        format.setTabPositions(s.tabs);
    if (s.rightToLeft)
        format.setLayoutDirection(Qt::RightToLeft);
    // Either the paragraph's own property or a pending page break asks for the break.
    if (s.pageBreakBefore || m_pageBreakPending)
        format.setPageBreakPolicy(QTextFormat::PageBreak_AlwaysBefore);
    return format;
}
