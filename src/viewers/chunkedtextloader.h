#pragma once

#include <QObject>
#include <QString>
#include <QTimer>

class QPlainTextEdit;

// Puts a long text into a text edit so that its start shows at once: the first lines are set
// straight away, the rest is appended a chunk of lines per event-loop turn, with the editor
// read-only until the whole text is in (an editor that was read-only stays so).
class ChunkedTextLoader : public QObject {
    Q_OBJECT
public:
    static constexpr qsizetype ChunkCharacters = 256 * 1024;

    explicit ChunkedTextLoader(QPlainTextEdit* editor);

    void load(const QString& text);
    // Appends all that is left now, for commands that need the whole text.
    void finish();
    bool isLoading() const { return m_position < m_text.size(); }

private:
    // The end of the next chunk: after the first line end at or past the chunk size.
    qsizetype chunkEnd(qsizetype from) const;
    void appendNextChunk();
    void complete();

    QPlainTextEdit* m_editor;
    QString m_text;
    qsizetype m_position = 0;
    bool m_keepReadOnly = false;
    QTimer m_step;
};
