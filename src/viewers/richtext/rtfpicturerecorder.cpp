/*
 * Copies a \pict group's RTF out of the input byte for byte. begin marks where the group starts
 * and spoil marks it as unusable. finish slices the group out. After a shown picture, a small
 * stage machine lets wrap widen the kept span to an enclosing \shppict group, and addFallback then
 * widen it over a following \nonshppict group. Each call resets the stage first, so the span only
 * grows when these calls come in that order with nothing but line breaks between the groups.
 */
#include "rtfpicturerecorder.h"

namespace {

// Line breaks are all that may stand between the groups of a picture: any other byte is text
// or formatting of the document.
QByteArray withoutLineBreaks(QByteArrayView bytes) {
    QByteArray kept;
    for (const char c : bytes) {
        if (c != '\r' && c != '\n')
            kept += c;
    }
    return kept;
}

// An empty view also counts as line breaks only.
bool isLineBreaks(QByteArrayView bytes) {
    return withoutLineBreaks(bytes).isEmpty();
}

bool isShapePictureOpening(QByteArrayView bytes) {
    const QByteArray opening = withoutLineBreaks(bytes);
    // Accepts \shppict with or without \* and with at most one trailing space; any other byte
    // before the \pict group means the wrapper holds more than the picture.
    return opening == "{\\*\\shppict" || opening == "{\\*\\shppict " || opening == "{\\shppict" ||
           opening == "{\\shppict ";
}

} // namespace

void RtfPictureRecorder::begin(int depth, qsizetype groupStart, qsizetype keywordStart) {
    // A \pict nested inside one already being recorded does not restart recording.
    if (isRecording())
        return;
    m_depth = depth;
    m_spoiled = false;
    const QByteArray before =
        withoutLineBreaks(m_input.sliced(groupStart, keywordStart - groupStart));
    // For "{\pict" the text before the keyword is "{", so the group's own brace is kept and
    // recording starts at groupStart. For "{\b \pict" it is "{\b ", so recording starts at the
    // keyword and finish puts back a bare '{'.
    m_newBrace = before != "{" && before != "{\\*";
    m_start = m_newBrace ? keywordStart : groupStart;
}

QByteArray RtfPictureRecorder::finish(int depth, qsizetype end, bool shown) {
    m_stage = Stage::None;
    // An inner group closing leaves recording running, though the stage is already reset.
    if (depth != m_depth)
        return {};
    m_depth = 0;
    if (m_spoiled || end < 0)
        return {};
    const QByteArray bytes = m_input.sliced(m_start, end - m_start).toByteArray();
    // A group with a rewritten brace is returned but never offered to wrap.
    if (m_newBrace)
        return '{' + bytes;
    if (shown) {
        m_stage = Stage::Picture;
        m_keptStart = m_start;
        m_keptEnd = end;
    }
    return bytes;
}

QByteArray RtfPictureRecorder::wrap(qsizetype start, qsizetype end) {
    // end - 1 leaves out the wrapper's own '}'; the picture must lie strictly inside the wrapper.
    const bool wraps = m_stage == Stage::Picture && end > m_keptEnd && start < m_keptStart &&
                       isShapePictureOpening(m_input.sliced(start, m_keptStart - start)) &&
                       isLineBreaks(m_input.sliced(m_keptEnd, end - 1 - m_keptEnd));
    m_stage = Stage::None;
    if (!wraps)
        return {};
    m_stage = Stage::Wrapped;
    m_keptStart = start;
    m_keptEnd = end;
    return kept();
}

QByteArray RtfPictureRecorder::addFallback(qsizetype start, qsizetype end) {
    const bool follows = m_stage == Stage::Wrapped && end > start && start >= m_keptEnd &&
                         isLineBreaks(m_input.sliced(m_keptEnd, start - m_keptEnd));
    m_stage = Stage::None;
    if (!follows)
        return {};
    m_keptEnd = end;
    return kept();
}

QByteArray RtfPictureRecorder::kept() const {
    return m_input.sliced(m_keptStart, m_keptEnd - m_keptStart).toByteArray();
}
