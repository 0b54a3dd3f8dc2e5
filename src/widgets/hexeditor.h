#pragma once

#include "core/hex/bytedocument.h"
#include "core/result.h"
#include "widgets/hexlayout.h"

#include <QAbstractScrollArea>
#include <QByteArray>
#include <QFont>
#include <QString>

class QPrinter;

// The hex view: rows of 16 bytes as hexadecimal pairs and as characters, with an offset gutter
// and a column ruler. The file is read a block at a time and edits are kept apart from it, so a
// file of any size opens at once and only the rows on screen are ever read. Bytes that another
// program has cut from the file since are left blank. Typing overwrites, and appends at the
// end; the clipboard carries hexadecimal text.
class HexEditor : public QAbstractScrollArea {
    Q_OBJECT
public:
    explicit HexEditor(QWidget* parent = nullptr);

    // Shows the file; on failure the editor keeps what it showed.
    lumetra::Status open(const QString& path);
    // Shows nothing, like a new empty file.
    void clear();
    // Writes over the file shown, keeping the old one as "<file name>.bak".
    lumetra::Status save();
    // Writes to path and shows that file from then on, unmodified.
    lumetra::Status saveAs(const QString& path);
    // All rows (or the printer's page range), monochrome, the selection in bold.
    bool print(QPrinter* printer) const;

    QString fileName() const;
    // Of the bytes as edited.
    qint64 fileSize() const;
    bool isModified() const;
    // The bytes as edited; fewer at the end, or where the file has been shortened since.
    QByteArray data(qint64 offset, qint64 count) const;
    // The caret is on a byte, or at fileSize() where typing appends.
    qint64 caretOffset() const { return m_caret; }
    qint64 selectionStart() const;
    qint64 selectionLength() const;
    qint64 firstVisibleRow() const { return m_topRow; }

public slots:
    void cut();
    void copy();
    void paste();
    void undo();
    void redo();
    void selectAll();

signals:
    void modifiedChanged(bool modified);
    void caretMoved(qint64 offset);

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;

private:
    void showDocument(lumetra::ByteDocument document);
    lumetra::Status saveTo(std::filesystem::path path);
    int offsetDigits() const;
    void updateLayout();
    qint64 rowCount() const;
    int visibleRows() const;
    qint64 maxTopRow() const;
    int scrollSteps() const;
    qint64 rowForScroll(int value) const;
    int scrollForRow(qint64 row) const;
    void updateScrollBars();
    void scrollBarAction(int action);
    void setTopRow(qint64 row);
    void ensureCaretVisible();
    void setCaret(qint64 offset, bool extend, bool lowNibble = false);
    void afterEdit(qint64 caret, bool lowNibble = false);
    bool moveByKey(const QKeyEvent* event);
    bool typeKey(const QKeyEvent* event);
    void typeHexDigit(int value);
    void typeByte(quint8 value);
    bool copySelection();
    qint64 offsetAt(QPoint position, HexLayout::Hit* hit) const;
    void paintRow(QPainter& painter, qint64 row, int y, const quint8* bytes, const bool* changed,
                  int count) const;
    void paintCaret(QPainter& painter) const;

    lumetra::ByteDocument m_document;
    QFont m_font;
    HexLayout m_layout;
    int m_rowHeight = 0;
    int m_ascent = 0;
    qint64 m_caret = 0;
    qint64 m_anchor = 0; // the selection runs from here to the caret
    bool m_lowNibble = false;
    HexLayout::Field m_field = HexLayout::HexField;
    qint64 m_topRow = 0;
    qint64 m_pressOffset = -1;
    int m_wheelRemainder = 0;
    bool m_modified = false;
};
