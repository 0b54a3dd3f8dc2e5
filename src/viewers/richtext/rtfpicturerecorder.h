#pragma once

#include <QByteArray>
#include <QByteArrayView>

// Finds the bytes of each \pict group in the input, so that a picture can be written back as it
// was read. A group is kept only where all it holds describes the picture; Word's pair of
// {\*\shppict{\pict ...}} and {\nonshppict{\pict ...}}, the picture and its older form for
// other readers, is kept whole.
class RtfPictureRecorder {
public:
    explicit RtfPictureRecorder(QByteArrayView input) : m_input(input) {}

    bool isRecording() const { return m_depth > 0; }
    // \pict at keywordStart in the group at stack depth depth, opened at groupStart.
    void begin(int depth, qsizetype groupStart, qsizetype keywordStart);
    // The group does more than describe its picture: it holds text, or formatting of the
    // document around it.
    void spoil() { m_spoiled = true; }
    // A picture group closed, its '}' ending at end (-1: the input ended first). Returns the
    // bytes of the group that began recording, when they can stand for the picture; only a
    // picture shown in the document takes in the groups around it.
    QByteArray finish(int depth, qsizetype end, bool shown);
    // A \shppict group closed around the last picture, or a \nonshppict group after it. Return
    // the bytes that now stand for the picture; empty when the group is no part of it.
    QByteArray wrap(qsizetype start, qsizetype end);
    QByteArray addFallback(qsizetype start, qsizetype end);

private:
    enum class Stage { None, Picture, Wrapped };

    QByteArray kept() const;

    QByteArrayView m_input;
    int m_depth = 0;
    qsizetype m_start = 0;
    // Something before \pict in its group is left out and the group's brace written anew.
    bool m_newBrace = false;
    bool m_spoiled = false;
    Stage m_stage = Stage::None;
    qsizetype m_keptStart = 0;
    qsizetype m_keptEnd = 0;
};
