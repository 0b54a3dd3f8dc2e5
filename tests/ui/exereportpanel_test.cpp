#include "app/statuspanels.h"
#include "tests/ui/mainwindowfixture.h"
#include "viewers/exe/exereportpanel.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QPlainTextEdit>
#include <QStackedWidget>

namespace {

class ExeReportPanelTest : public MainWindowFixture {};

TEST_F(ExeReportPanelTest, AnExecutableShowsItsReportReadOnlyInThePanel) {
    const QString empty = makeFile("empty.exe", 0);
    TForm1& form = start();
    form.OpenPath(empty);
    EXPECT_EQ(form.pcontent->currentWidget(), form.PanelPe);
    EXPECT_EQ(form.shownKind(), lumetra::ViewerKind::ExeReport);
    EXPECT_EQ(form.PanelPe->reportText(), "Failed to load file!");
    EXPECT_EQ(form.windowTitle(), "Lumetra 3.5 - " + empty);
    EXPECT_EQ(form.StatusBar1->panelText(1), "0Bytes");
    EXPECT_TRUE(form.PanelPe->RichEditPe->isReadOnly());
    EXPECT_EQ(form.PanelPe->RichEditPe->lineWrapMode(), QPlainTextEdit::NoWrap);

    form.OpenPath(makeFile("notes.dll", QByteArray("just text")));
    EXPECT_EQ(form.PanelPe->reportText(), "The file is not a PE file!");
}

TEST_F(ExeReportPanelTest, TheReportIsCopiedSavedAndPrinted) {
    const QString text = makeFile("a.exe", QByteArray("MZ but nothing more"));
    TForm1& form = start();
    form.OpenPath(text);
    ExeReportPanel* panel = form.PanelPe;

    panel->RichEditPe->selectAll();
    panel->ToolButton59->trigger();
    EXPECT_EQ(QApplication::clipboard()->text(), "The file is not a PE file!");

    const QString saved = files() + "/report.txt";
    m_savePaths << saved;
    panel->ToolButton58->trigger();
    ASSERT_EQ(m_saveRequests.size(), 1);
    EXPECT_EQ(m_saveRequests[0].title, "Save as");
    EXPECT_EQ(m_saveRequests[0].fileName, text + ".txt");
    EXPECT_EQ(m_saveRequests[0].folder, files());
    EXPECT_TRUE(m_saveRequests[0].filter.startsWith("text file(*.txt)"));
    EXPECT_EQ(readBytes(saved.toStdString()), "The file is not a PE file!\r\n");

    panel->ToolButton98->trigger();
    EXPECT_TRUE(QFile::exists(files() + "/printed.pdf"));
    EXPECT_TRUE(m_messages.isEmpty());
}

} // namespace
