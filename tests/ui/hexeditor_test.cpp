/*
 * Drives a shown HexEditor with real key and mouse events from QTest, and checks the bytes it
 * holds through data() along with the caret, selection, clipboard text, undo history, the modified
 * flag and its signal. Each test opens bytes written to a per-test temporary folder, after the
 * fixture has shown and focused the editor so key clicks reach it. Further tests cover saving with
 * a backup, failed opens and saves, a sparse file with more rows than an int scroll bar counts,
 * and printing to PDF.
 */
#include "widgets/hexeditor.h"

#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QPrinter>
#include <QRegularExpression>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

namespace {

class HexEditorTest : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_dir.isValid());
        // The mouse test clicks fixed points inside the viewport, which takes its geometry from
        // this size.
        m_editor.resize(720, 300);
        m_editor.show();
        // Waiting for the window to be exposed lets synthesized key and mouse events be delivered
        // and painted.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&m_editor));
        m_editor.setFocus();
    }

    // The QFile closes when it leaves scope, so the bytes are on disk before the editor opens the
    // returned path.
    QString makeFile(const QString& name, const QByteArray& bytes) const {
        QFile file(m_dir.filePath(name));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return file.fileName();
    }
    static QByteArray readFile(const QString& path) {
        QFile file(path);
        // An absent file reads as "<missing>", so it can never compare equal to expected content.
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
    }
    void open(const QByteArray& bytes) {
        // Every call rewrites data.bin, so each case of a looped test starts from fresh bytes.
        const lumetra::Status opened = m_editor.open(makeFile("data.bin", bytes));
        ASSERT_TRUE(opened.ok()) << opened.error().message;
    }
    QByteArray all() const { return m_editor.data(0, m_editor.fileSize()); }
    void press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier, int times = 1) {
        for (int i = 0; i < times; ++i)
            QTest::keyClick(&m_editor, key, modifiers);
    }

    QTemporaryDir m_dir;
    HexEditor m_editor;
};

TEST_F(HexEditorTest, HexDigitsOverwriteNibblesAndAppendAtTheEnd) {
    open(QByteArray::fromHex("00112233"));
    QSignalSpy modified(&m_editor, &HexEditor::modifiedChanged);
    QSignalSpy moved(&m_editor, &HexEditor::caretMoved);

    // The first digit sets the high nibble and the second the low nibble, case-insensitively; the
    // caret moves on only after both. So "aB" turns 00 into ab and leaves the caret at offset 1.
    QTest::keyClicks(&m_editor, "aB");
    EXPECT_EQ(all().toHex(), "ab112233");
    EXPECT_EQ(m_editor.caretOffset(), 1);
    EXPECT_TRUE(m_editor.isModified());
    ASSERT_EQ(modified.count(), 1);
    EXPECT_TRUE(modified.first().first().toBool());
    EXPECT_EQ(moved.last().first().toLongLong(), 1);

    // "c" turns 11 into c1. The non-digit 'g' is ignored and leaves the byte unchanged.
    QTest::keyClicks(&m_editor, "cg"); // the high nibble only; 'g' is not a digit
    EXPECT_EQ(all().toHex(), "abc12233");

    // Ctrl+End puts the caret at fileSize(), one past the last byte, where typed digits append a
    // new byte.
    press(Qt::Key_End, Qt::ControlModifier);
    EXPECT_EQ(m_editor.caretOffset(), 4);
    QTest::keyClicks(&m_editor, "7F");
    EXPECT_EQ(all().toHex(), "abc122337f");
    EXPECT_EQ(m_editor.caretOffset(), 5);
}

TEST_F(HexEditorTest, CharacterFieldTypesBytes) {
    open("abcd");
    // The caret moves to offset 1. Tab then switches to the character field, where "XY" overwrites
    // bytes 1 and 2.
    press(Qt::Key_Right);
    press(Qt::Key_Tab);
    QTest::keyClicks(&m_editor, "XY");
    EXPECT_EQ(all(), "aXYd");
    // A second Tab goes back to the hex field, so "41" writes 0x41, 'A', over byte 3.
    press(Qt::Key_Tab);
    QTest::keyClicks(&m_editor, "41");
    EXPECT_EQ(all(), "aXYA");
}

TEST_F(HexEditorTest, UndoTakesBothNibblesOfAByteAndRedoRestores) {
    open(QByteArray::fromHex("0011"));
    QSignalSpy modified(&m_editor, &HexEditor::modifiedChanged);
    QTest::keyClicks(&m_editor, "ABCD");
    ASSERT_EQ(all().toHex(), "abcd");

    // Each undo step takes back a whole byte (cd back to 11), not a nibble, and returns the caret
    // to it.
    press(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(all().toHex(), "ab11");
    EXPECT_EQ(m_editor.caretOffset(), 1);
    press(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(all().toHex(), "0011");
    // Undoing back to the opened bytes clears the modified flag and signals false.
    EXPECT_FALSE(m_editor.isModified());
    EXPECT_FALSE(modified.last().first().toBool());

    // Ctrl+Y and Ctrl+Shift+Z both redo.
    press(Qt::Key_Y, Qt::ControlModifier);
    EXPECT_EQ(all().toHex(), "ab11");
    press(Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(all().toHex(), "abcd");
    EXPECT_TRUE(m_editor.isModified());
}

TEST_F(HexEditorTest, CopyAndCutPutHexTextOnTheClipboard) {
    open(QByteArray::fromHex("000a1bff"));
    press(Qt::Key_Right);
    // Shift+Right twice from offset 1 selects bytes 1 and 2, which hold 0a and 1b.
    press(Qt::Key_Right, Qt::ShiftModifier, 2);
    EXPECT_EQ(m_editor.selectionStart(), 1);
    EXPECT_EQ(m_editor.selectionLength(), 2);

    press(Qt::Key_C, Qt::ControlModifier);
    // Copied bytes become upper-case hex pairs separated by single spaces; the data itself is
    // unchanged.
    EXPECT_EQ(QApplication::clipboard()->text(), "0A 1B");
    EXPECT_EQ(all().toHex(), "000a1bff");

    // Ctrl+Shift+End extends the selection to the end, so the cut removes 0a 1b ff and leaves the
    // caret after 00.
    press(Qt::Key_End, Qt::ControlModifier | Qt::ShiftModifier);
    m_editor.cut();
    EXPECT_EQ(QApplication::clipboard()->text(), "0A 1B FF");
    EXPECT_EQ(all().toHex(), "00");
    EXPECT_EQ(m_editor.caretOffset(), 1);

    m_editor.selectAll();
    m_editor.copy();
    EXPECT_EQ(QApplication::clipboard()->text(), "00");
}

TEST_F(HexEditorTest, PasteOverwritesFromTheCaretOrReplacesTheSelection) {
    struct Case {
        const char* name;
        QString clipboard;
        int selected;      // bytes selected from offset 1
        QByteArray result; // as hex
        qint64 caret;
    };
    // Each case pastes at offset 1. For example, "de ad" overwrites 11 22 with de ad, giving
    // 00dead33 with the caret at 3. "01" over a two-byte selection replaces it, giving 000133 and
    // caret 2. Text that is not hex is pasted as its own bytes, so "hi!" becomes 68 69 21.
    const Case cases[] = {
        {"hex text overwrites", "de ad", 0, "00dead33", 3},
        {"blanks and line breaks allowed", "DE\r\nAD BE\tEF", 0, "00deadbeef", 5},
        {"selection replaced by longer", "01 02 03", 2, "0001020333", 4},
        {"selection replaced by shorter", "01", 2, "000133", 2},
        {"other text pasted as it is", "hi!", 0, "00686921", 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        open(QByteArray::fromHex("00112233"));
        press(Qt::Key_Right);
        press(Qt::Key_Right, Qt::ShiftModifier, c.selected);
        QApplication::clipboard()->setText(c.clipboard);
        press(Qt::Key_V, Qt::ControlModifier);
        EXPECT_EQ(all().toHex(), c.result);
        EXPECT_EQ(m_editor.caretOffset(), c.caret);
        // A single undo must restore the original bytes, so each paste counts as one step.
        m_editor.undo();
        EXPECT_EQ(all().toHex(), "00112233") << "one undo step";
    }
}

TEST_F(HexEditorTest, MouseClickPlacesTheCaretAndDragSelects) {
    // 64 rows of 16 bytes fill more than the viewport, so every visible row is a full row.
    open(QByteArray(64 * 16, 'x'));
    QWidget* area = m_editor.viewport();
    const int y = area->height() / 2;
    const QPoint firstPair(74, y);
    // The point near the right edge falls on the last character of a row, and x = 74 on the first
    // hex pair of that row. The checks below rely on both points being in the same row.
    const QPoint lastCharacter(area->width() - 2, y);

    QTest::mouseClick(area, Qt::LeftButton, {}, lastCharacter);
    const qint64 rowEnd = m_editor.caretOffset();
    EXPECT_EQ(rowEnd % 16, 15);
    QTest::mouseClick(area, Qt::LeftButton, {}, firstPair);
    EXPECT_EQ(m_editor.caretOffset(), rowEnd - 15);
    EXPECT_EQ(m_editor.selectionLength(), 0);

    QTest::mousePress(area, Qt::LeftButton, {}, firstPair);
    // The move carries the held left button in its button state, so the editor sees a drag rather
    // than a hover.
    QMouseEvent move(QEvent::MouseMove, lastCharacter, area->mapToGlobal(lastCharacter),
                     Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(area, &move);
    QTest::mouseRelease(area, Qt::LeftButton, {}, lastCharacter);
    EXPECT_EQ(m_editor.selectionStart(), rowEnd - 15);
    EXPECT_EQ(m_editor.selectionLength(), 16);
}

TEST_F(HexEditorTest, SaveKeepsABackupAndSaveAsShowsTheNewFile) {
    open("abc");
    const QString path = m_editor.fileName();
    QTest::keyClicks(&m_editor, "41");
    QSignalSpy modified(&m_editor, &HexEditor::modifiedChanged);

    // After saving, the previous content is kept beside the file as a .bak copy, and the modified
    // flag is cleared with one signal.
    ASSERT_TRUE(m_editor.save().ok());
    EXPECT_EQ(readFile(path), "Abc");
    EXPECT_EQ(readFile(path + ".bak"), "abc");
    EXPECT_FALSE(m_editor.isModified());
    ASSERT_EQ(modified.count(), 1);

    // At offset 1, "42" writes 'B', so Save As writes "ABc" to the new file and leaves the first
    // file at "Abc".
    QTest::keyClicks(&m_editor, "42");
    const QString other = m_dir.filePath("other.bin");
    ASSERT_TRUE(m_editor.saveAs(other).ok());
    EXPECT_EQ(m_editor.fileName(), other);
    EXPECT_EQ(readFile(other), "ABc");
    EXPECT_EQ(readFile(path), "Abc");
    EXPECT_FALSE(m_editor.isModified());

    // Saving into a folder that does not exist fails and keeps the current file name.
    const lumetra::Status failed = m_editor.saveAs(m_dir.filePath("missing/x.bin"));
    EXPECT_FALSE(failed.ok());
    EXPECT_EQ(m_editor.fileName(), other);
}

TEST_F(HexEditorTest, FailedOpenKeepsTheFileShown) {
    open("abc");
    const lumetra::Status failed = m_editor.open(m_dir.filePath("missing.bin"));
    ASSERT_FALSE(failed.ok());
    // The error message must name the file that could not be opened.
    EXPECT_NE(failed.error().message.find("missing.bin"), std::string::npos);
    EXPECT_EQ(all(), "abc");

    m_editor.clear();
    EXPECT_EQ(m_editor.fileSize(), 0);
    EXPECT_TRUE(m_editor.fileName().isEmpty());
    // After clear() the editor is empty, so typed digits append at offset 0.
    QTest::keyClicks(&m_editor, "41");
    EXPECT_EQ(all(), "A");
}

// A sparse file past 4 GiB: opens at once, and the scroll bar, which counts in int, still
// reaches every row.
TEST_F(HexEditorTest, HugeFileScrollsRowByRowToTheEnd) {
    const QString path = makeFile("huge.bin", {});
    // 64 GiB plus 5 bytes. At the 16 bytes per row the mouse test shows, that is over 2^32 rows,
    // more than INT_MAX.
    const qint64 size = (qint64{64} << 30) + 5;
    if (!QFile::resize(path, size))
        GTEST_SKIP() << "no sparse file";
    ASSERT_TRUE(m_editor.open(path).ok());
    QScrollBar* bar = m_editor.verticalScrollBar();

    press(Qt::Key_End, Qt::ControlModifier);
    // The caret sits one past the last byte, and the scroll bar at its maximum must show the last
    // rows.
    EXPECT_EQ(m_editor.caretOffset(), size);
    EXPECT_EQ(bar->value(), bar->maximum());
    const qint64 lastTop = m_editor.firstVisibleRow();
    EXPECT_GT(lastTop, qint64{INT_MAX});
    QTest::keyClicks(&m_editor, "ee");
    EXPECT_EQ(m_editor.data(size, 1), "\xee");

    // One single step of the scroll bar moves exactly one row, even at this scale.
    bar->triggerAction(QAbstractSlider::SliderSingleStepSub);
    EXPECT_EQ(m_editor.firstVisibleRow(), lastTop - 1);
    press(Qt::Key_Home, Qt::ControlModifier);
    EXPECT_EQ(m_editor.firstVisibleRow(), 0);
    bar->setValue(bar->maximum() / 2);
    // Half the bar's range must land within 0.1% of half the rows.
    EXPECT_NEAR(double(m_editor.firstVisibleRow()), double(lastTop) / 2, double(lastTop) / 1000);
    EXPECT_FALSE(m_editor.grab().isNull());
}

// Returns -1 if printing, reading the PDF or its header fails; otherwise it counts page objects.
// The \b keeps "/Pages" from being counted. Passing 0 and 0 to setFromTo asks QPrinter for every
// page.
int printedPages(const HexEditor& editor, const QString& pdf, int fromPage = 0, int toPage = 0) {
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(pdf);
    printer.setPageSize(QPageSize(QPageSize::A4));
    printer.setFromTo(fromPage, toPage);
    if (!editor.print(&printer))
        return -1;
    QFile file(pdf);
    if (!file.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray written = file.readAll();
    if (!written.startsWith("%PDF"))
        return -1;
    return static_cast<int>(
        QString::fromLatin1(written).count(QRegularExpression("/Type\\s*/Page\\b")));
}

TEST_F(HexEditorTest, PrintsToPdfPageByPage) {
    // 200 rows of text is more than one A4 page can hold at the line height used.
    open(QByteArray(16 * 200, 'p'));
    press(Qt::Key_Right, Qt::ShiftModifier, 20);

    // An 11 pt line leaves room for well under 100 rows on A4.
    EXPECT_GE(printedPages(m_editor, m_dir.filePath("all.pdf")), 3);
    // Printing only page 2 must produce exactly one page.
    EXPECT_EQ(printedPages(m_editor, m_dir.filePath("second.pdf"), 2, 2), 1);
    m_editor.clear();
    // An empty editor still prints one page.
    EXPECT_EQ(printedPages(m_editor, m_dir.filePath("empty.pdf")), 1);
}

} // namespace
