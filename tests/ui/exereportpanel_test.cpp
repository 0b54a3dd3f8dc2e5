/*
 * Drives the PE report panel through the main window: each test opens files with OpenPath, waits
 * until the panel is no longer busy, then checks the report text and the panel's state. The report
 * is built off the UI thread, so a test first sees a busy placeholder and later the reportShown
 * signal. Opening another file before then drops the pending report. The fixture writes the PE
 * fixture's bytes to DLL files. Further tests cover failure messages, a capped export listing and
 * the copy, save and print buttons.
 */
#include "app/statuspanels.h"
#include "tests/core/pefixture.h"
#include "tests/ui/mainwindowfixture.h"
#include "viewers/exe/exereportpanel.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QPlainTextEdit>
#include <QSignalSpy>
#include <QStackedWidget>

namespace {

class ExeReportPanelTest : public MainWindowFixture {
protected:
    // Copies the tiny DLL's bytes into a file of the given name, so two names give two paths with
    // the same content.
    QString makeTinyDll(const QString& name) {
        const lumetra::Bytes dll = lumetra::pefixture::tinyDll();
        return makeFile(name, QByteArray(reinterpret_cast<const char*>(dll.data()),
                                         static_cast<qsizetype>(dll.size())));
    }
    static bool waitForReport(ExeReportPanel* panel) {
        return waitFor([panel] { return !panel->isBusy(); });
    }
};

TEST_F(ExeReportPanelTest, AnExecutableShowsItsReportReadOnlyInThePanel) {
    // A zero-byte file gets the load-failure text, not the PE check's message.
    const QString empty = makeFile("empty.exe", 0);
    TForm1& form = start();
    form.OpenPath(empty);
    EXPECT_EQ(form.pcontent->currentWidget(), form.PanelPe);
    EXPECT_EQ(form.shownKind(), lumetra::ViewerKind::ExeReport);
    ASSERT_TRUE(waitForReport(form.PanelPe));
    EXPECT_EQ(form.PanelPe->reportText(), "Failed to load file!");
    EXPECT_EQ(form.windowTitle(), "Lumetra 3.5 - " + empty);
    // Status panel 1 shows the file's size.
    EXPECT_EQ(form.StatusBar1->panelText(1), "0Bytes");
    EXPECT_TRUE(form.PanelPe->RichEditPe->isReadOnly());
    EXPECT_EQ(form.PanelPe->RichEditPe->lineWrapMode(), QPlainTextEdit::NoWrap);

    // A text file named .dll gets the not-a-PE message instead.
    form.OpenPath(makeFile("notes.dll", QByteArray("just text")));
    ASSERT_TRUE(waitForReport(form.PanelPe));
    EXPECT_EQ(form.PanelPe->reportText(), "The file is not a PE file!");
}

// The report is built on a worker: the panel says so at once, and saving or printing a report
// that is not there yet is not offered.
TEST_F(ExeReportPanelTest, TheReportArrivesAfterABusyState) {
    const QString dll = makeTinyDll("tiny.dll");
    TForm1& form = start();
    ExeReportPanel* panel = form.PanelPe;
    // The spy exists before OpenPath so the signal cannot be missed.
    QSignalSpy shown(panel, &ExeReportPanel::reportShown);
    form.OpenPath(dll);
    EXPECT_TRUE(panel->isBusy());
    EXPECT_EQ(panel->RichEditPe->placeholderText(), ExeReportPanel::BusyText);
    EXPECT_TRUE(panel->RichEditPe->toPlainText().isEmpty());
    // ToolButton58 saves and ToolButton98 prints, as the last test shows; both stay disabled while
    // no report is there.
    EXPECT_FALSE(panel->ToolButton58->isEnabled());
    EXPECT_FALSE(panel->ToolButton98->isEnabled());

    ASSERT_TRUE(shown.wait(10000));
    EXPECT_FALSE(panel->isBusy());
    EXPECT_TRUE(panel->RichEditPe->placeholderText().isEmpty());
    EXPECT_TRUE(panel->ToolButton58->isEnabled());
    EXPECT_TRUE(panel->ToolButton98->isEnabled());
    const QStringList lines = panel->reportText().split('\n');
    EXPECT_EQ(lines.first(), "PE FORMAT FILE INFOMATION OF " + dll);
    // The report ends with a line holding one space.
    EXPECT_EQ(lines.last(), " ");
    EXPECT_TRUE(lines.contains("\t000020E0\t00002170\t01F4\tMessageBoxA\t"));
}

// A report still being built when another file is shown never reaches the view.
TEST_F(ExeReportPanelTest, AReportForAFileNoLongerShownIsDropped) {
    const QString first = makeTinyDll("first.dll");
    const QString second = makeTinyDll("second.dll");
    const QString text = makeFile("notes.txt", QByteArray("some text"));
    TForm1& form = start();
    ExeReportPanel* panel = form.PanelPe;
    QSignalSpy shown(panel, &ExeReportPanel::reportShown);

    // The first report cannot be delivered before the second starts: both wait for this thread.
    form.OpenPath(first);
    form.OpenPath(second);
    ASSERT_TRUE(waitForReport(panel));
    // Only the second report is shown; the first never emits reportShown.
    EXPECT_EQ(shown.count(), 1);
    EXPECT_TRUE(panel->reportText().startsWith("PE FORMAT FILE INFOMATION OF " + second + "\n"));

    form.OpenPath(first);
    // The text file moves the content to another viewer while the first DLL's report is pending,
    // so that report is dropped and the panel left empty.
    form.OpenPath(text);
    ASSERT_TRUE(waitForReport(panel));
    EXPECT_EQ(shown.count(), 1);
    EXPECT_NE(form.pcontent->currentWidget(), panel);
    EXPECT_TRUE(panel->reportText().isEmpty());
}

// A sparse file claiming ten million exports: the panel lists the first hundred thousand.
TEST_F(ExeReportPanelTest, AHugeExportTableIsCapped) {
    using namespace lumetra::pefixture;
    // 0x2800000 bytes (41,943,040) is room for ten million 4-byte function addresses (40,000,000
    // bytes).
    constexpr std::uint32_t RawSize = 0x2800000;
    lumetra::Bytes headers =
        peImage({{".edata", 0x10000, RawSize, 0x1000, RawSize, 0x40000040}}, 0x1100);
    // The export data directory points at the section's start, at file offset 0x1000.
    put(headers, DataDirectory, 0x10000);
    // Field +20 of the export directory is the number of functions, and +28 is the RVA of their
    // address table.
    put(headers, 0x1000 + 20, 10000000);
    put(headers, 0x1000 + 28, 0x10100);
    const QString dll =
        makeFile("huge.dll", QByteArray(reinterpret_cast<const char*>(headers.data()),
                                        static_cast<qsizetype>(headers.size())));
    // Extends the file to the section's end, so every claimed entry lies inside the file.
    ASSERT_TRUE(QFile::resize(dll, 0x1000 + RawSize));
    TForm1& form = start();
    form.OpenPath(dll);
    ASSERT_TRUE(waitForReport(form.PanelPe));
    const QStringList lines = form.PanelPe->reportText().split('\n');
    // Ten million claimed minus the 100,000 listed leaves 9,900,000.
    const auto closing = lines.indexOf("... 9900000 more entries not listed.");
    ASSERT_GE(closing, 100000);
    EXPECT_EQ(lines[closing - 1], "");
    // Three lines after the closing line belong to the empty import table.
    EXPECT_EQ(lines.size(), closing + 4) << "the import table follows: none";
}

TEST_F(ExeReportPanelTest, TheReportIsCopiedSavedAndPrinted) {
    // Starts with MZ but has no PE header, so the report is the one-line refusal.
    const QString text = makeFile("a.exe", QByteArray("MZ but nothing more"));
    TForm1& form = start();
    form.OpenPath(text);
    ExeReportPanel* panel = form.PanelPe;
    ASSERT_TRUE(waitForReport(panel));

    panel->RichEditPe->selectAll();
    panel->ToolButton59->trigger();
    EXPECT_EQ(QApplication::clipboard()->text(), "The file is not a PE file!");

    const QString saved = files() + "/report.txt";
    // Queues the path the fixture's save dialog answers with.
    m_savePaths << saved;
    panel->ToolButton58->trigger();
    ASSERT_EQ(m_saveRequests.size(), 1);
    EXPECT_EQ(m_saveRequests[0].title, "Save as");
    // The suggested name is the shown file's path with .txt appended.
    EXPECT_EQ(m_saveRequests[0].fileName, text + ".txt");
    EXPECT_EQ(m_saveRequests[0].folder, files());
    EXPECT_TRUE(m_saveRequests[0].filter.startsWith("text file(*.txt)"));
    // The saved report ends each line with CRLF.
    EXPECT_EQ(readBytes(saved.toStdString()), "The file is not a PE file!\r\n");

    panel->ToolButton98->trigger();
    // Printing writes files()/printed.pdf and raises no message.
    EXPECT_TRUE(QFile::exists(files() + "/printed.pdf"));
    EXPECT_TRUE(m_messages.isEmpty());
}

} // namespace
