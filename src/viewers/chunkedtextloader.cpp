#include "viewers/chunkedtextloader.h"

#include <QPlainTextEdit>
#include <QTextCursor>

ChunkedTextLoader::ChunkedTextLoader(QPlainTextEdit* editor) : QObject(editor), m_editor(editor) {
    m_step.setInterval(0);
    connect(&m_step, &QTimer::timeout, this, &ChunkedTextLoader::appendNextChunk);
}

qsizetype ChunkedTextLoader::chunkEnd(qsizetype from) const {
    if (m_text.size() - from <= ChunkCharacters)
        return m_text.size();
    const qsizetype lineEnd = m_text.indexOf(u'\n', from + ChunkCharacters);
    return lineEnd < 0 ? m_text.size() : lineEnd + 1;
}

void ChunkedTextLoader::load(const QString& text) {
    if (!isLoading())
        m_keepReadOnly = m_editor->isReadOnly();
    m_step.stop();
    m_text = text;
    m_position = chunkEnd(0);
    m_editor->setPlainText(m_text.left(m_position));
    if (!isLoading()) {
        complete();
        return;
    }
    // Appending must neither be undoable nor be mixed with the user's typing.
    m_editor->document()->setUndoRedoEnabled(false);
    m_editor->setReadOnly(true);
    m_step.start();
}

void ChunkedTextLoader::appendNextChunk() {
    const qsizetype end = chunkEnd(m_position);
    QTextCursor cursor(m_editor->document());
    cursor.movePosition(QTextCursor::End);
    // setPlainText ended the shown part with its last line; the next chunk continues there.
    cursor.insertText(m_text.mid(m_position, end - m_position));
    m_position = end;
    if (!isLoading())
        complete();
}

void ChunkedTextLoader::finish() {
    while (isLoading())
        appendNextChunk();
}

void ChunkedTextLoader::complete() {
    m_step.stop();
    m_text.clear();
    m_position = 0;
    m_editor->setReadOnly(m_keepReadOnly);
    m_editor->document()->setUndoRedoEnabled(true);
    m_editor->document()->setModified(false);
}
