#include "app/statuspanels.h"
#include "core/config/inifile.h"
#include "tests/ui/mainwindowfixture.h"
#include "viewers/hex/hexpanel.h"
#include "viewers/richtext/rtfpanel.h"
#include "viewers/text/textpanel.h"
#include "widgets/finddialog.h"
#include "widgets/hexeditor.h"

#include <QAction>
#include <QLabel>
#include <QPlainTextEdit>
#include <QStackedWidget>
#include <QTextEdit>

namespace {

class TextViewsTest : public MainWindowFixture {
protected:
    TForm1& showFile(const QString& path) {
        if (!m_form)
            start();
        m_form->OpenPath(path);
        return *m_form;
    }
    QWidget* front() const { return m_form->pcontent->currentWidget(); }
    QString shownText() const { return m_form->PanelRichedit->richedit->toPlainText(); }
};

} // namespace

TEST_F(TextViewsTest, TextFilesShowTheirTextUpToTheFirstZeroByte) {
    struct Case {
        const char* name;
        QByteArray bytes;
        QString shown;
    };
    const Case cases[] = {
        {"empty.txt", "", ""},
        {"zero.txt", QByteArray("AB\0CD", 5), "AB"},
        {"utf16.txt", QByteArray("\xFF\xFEH\0i\0 \0\xE9\0", 10), u"Hi \u00e9"_qs},
        {"utf8.txt", "caf\xC3\xA9\r\nline two", u"caf\u00e9\nline two"_qs},
        {"ansi.txt", "caf\xE9", u"caf\u00e9"_qs}, // not UTF-8: the code page decides
    };
    for (const Case& c : cases) {
        TForm1& form = showFile(makeFile(c.name, c.bytes));
        EXPECT_EQ(front(), form.PanelRichedit) << c.name;
        EXPECT_EQ(form.shownKind(), lumetra::ViewerKind::Text) << c.name;
        EXPECT_EQ(shownText(), c.shown) << c.name;
        EXPECT_EQ(form.StatusBar1->panelText(4), "ROW:0") << c.name;
        EXPECT_EQ(form.StatusBar1->panelText(5), "COL:0") << c.name;
    }
}

TEST_F(TextViewsTest, VanishedFileReportsErrorEight) {
    TForm1& form = showFile(files() + "/gone.txt");
    EXPECT_EQ(front(), form.PanelBlank);
    EXPECT_EQ(form.PanelBlank->text(), "ErrorCode=8:Failed to open this file.");
}

TEST_F(TextViewsTest, EncodeWithUtf8ReadsTheFileAsUtf8Lines) {
    TForm1& form = showFile(makeFile("mixed.txt", QByteArray("caf\xE9\rnext")));
    EXPECT_EQ(shownText(), u"caf\u00e9\nnext"_qs);
    form.PanelRichedit->utf8->trigger();
    EXPECT_EQ(shownText(), u"caf\ufffd\nnext\n"_qs);
    EXPECT_EQ(front(), form.PanelRichedit);
}

TEST_F(TextViewsTest, VanishedFileInHexModeReportsErrorNine) {
    TForm1& form = showFile(files() + "/gone.bin");
    form.Hex1->trigger();
    EXPECT_EQ(front(), form.PanelBlank);
    EXPECT_EQ(form.PanelBlank->text(), "ErrorCode=9:Failed to open this file.");
}

TEST_F(TextViewsTest, CaretPositionGoesToTheStatusBar) {
    TForm1& form = showFile(makeFile("rows.txt", QByteArray("first\nsecond line\nthird")));
    QTextCursor cursor = form.PanelRichedit->richedit->textCursor();
    cursor.setPosition(6 + 4); // "seco|nd"
    form.PanelRichedit->richedit->setTextCursor(cursor);
    EXPECT_EQ(form.StatusBar1->panelText(4), "ROW:1");
    EXPECT_EQ(form.StatusBar1->panelText(5), "COL:4");
}

TEST_F(TextViewsTest, FindSelectsTheNextMatchAndSaysWhenThereIsNone) {
    TForm1& form = showFile(makeFile("find.txt", QByteArray("one two one two")));
    TextPanel& panel = *form.PanelRichedit;
    panel.FindDialog1->setFindText("two");
    panel.FindDialog1Find();
    EXPECT_EQ(panel.richedit->textCursor().selectionStart(), 4);
    EXPECT_EQ(panel.richedit->textCursor().selectedText(), "two");
    panel.FindAgain2->trigger(); // continues after the selected match
    EXPECT_EQ(panel.richedit->textCursor().selectionStart(), 12);
    EXPECT_TRUE(m_messages.isEmpty());
    panel.FindAgain2->trigger(); // no wrap-around
    EXPECT_EQ(m_messages, QStringList{"No found!"});
    EXPECT_EQ(panel.richedit->textCursor().selectionStart(), 12);
}

TEST_F(TextViewsTest, SaveAsWritesTheTextAndMakesItTheCurrentFile) {
    TForm1& form = showFile(makeFile("a.txt", QByteArray("caf\xE9\nend")));
    const QString copy = files() + "/copy.txt";
    m_savePaths << copy;
    form.PanelRichedit->richedit->appendPlainText("more");
    form.PanelRichedit->SaveAS1->trigger();
    ASSERT_EQ(m_saveRequests.size(), 1);
    EXPECT_EQ(m_saveRequests[0].title, "Save as");
    EXPECT_EQ(form.currentFile(), copy);
    EXPECT_EQ(readBytes(copy.toStdString()),
              "caf\xE9\r\nend\r\nmore\r\n");              // its own code page, CR LF
    EXPECT_EQ(shownText(), u"caf\u00e9\nend\nmore\n"_qs); // every line ends with CR LF now
}

TEST_F(TextViewsTest, SaveRefusesToCutAFileShownOnlyInPart) {
    const QString path = makeFile("zero.txt", QByteArray("AB\0CD", 5));
    TForm1& form = showFile(path);
    form.PanelRichedit->Save1->trigger();
    EXPECT_EQ(m_messages.size(), 1);
    EXPECT_EQ(readBytes(path.toStdString()), std::string("AB\0CD", 5));
}

TEST_F(TextViewsTest, FontChosenByTheUserIsKeptInTheSettings) {
    TForm1& form = showFile(makeFile("a.txt"));
    m_chosenFont = QFont("DejaVu Sans Mono", 14);
    form.PanelRichedit->Font2->trigger();
    close();
    const auto ini = lumetra::IniFile::load(home() / "ini/config.ini");
    EXPECT_EQ(ini.readString("Font", "Name", "?"), "DejaVu Sans Mono");
    EXPECT_EQ(ini.readInt("Font", "Size", -1), 14);
}

TEST_F(TextViewsTest, LargeUnknownFilesAndHexModeUseTheHexView) {
    const QString big = makeFile("big.bin", 10'000'000);
    TForm1& form = showFile(big);
    EXPECT_EQ(front(), form.PanelHex);
    EXPECT_EQ(form.shownKind(), lumetra::ViewerKind::Hex);
    EXPECT_EQ(form.PanelHex->hexedit->fileSize(), 10'000'000);

    const QString small = makeFile("small.txt", QByteArray("hello"));
    form.OpenPath(small);
    EXPECT_EQ(front(), form.PanelRichedit);
    form.Hex1->trigger();
    EXPECT_EQ(front(), form.PanelHex);
    form.Ascii1->trigger();
    EXPECT_EQ(front(), form.PanelRichedit);
}

TEST_F(TextViewsTest, RichTextShowsFormattedAndBrokenFilesReportEleven) {
    TForm1& form = showFile(makeFile("doc.rtf", QByteArray("{\\rtf1\\ansi {\\b Bold} text}")));
    EXPECT_EQ(front(), form.PanelRtf);
    EXPECT_EQ(form.shownKind(), lumetra::ViewerKind::RichText);
    EXPECT_EQ(form.PanelRtf->RichEditRtf->toPlainText(), "Bold text");

    form.OpenPath(makeFile("fake.rtf", QByteArray("not rich text at all")));
    EXPECT_EQ(front(), form.PanelBlank);
    EXPECT_EQ(form.PanelBlank->text(), "ErrorCode=11:Failed to open this file.");
}

TEST_F(TextViewsTest, RichTextSaveAsWritesRtfThatReadsBack) {
    TForm1& form = showFile(makeFile("doc.rtf", QByteArray("{\\rtf1\\ansi {\\i Slanted} words}")));
    m_savePaths << files() + "/saved.rtf";
    form.PanelRtf->SaveAs3->trigger();
    EXPECT_EQ(form.currentFile(), files() + "/saved.rtf");
    EXPECT_EQ(form.PanelRtf->RichEditRtf->toPlainText(), "Slanted words");
}

TEST_F(TextViewsTest, HexModeDumpWritesTheFileAndSaysSo) {
    start();
    m_form->SaveafileasHEXmode1->trigger();
    EXPECT_EQ(m_messages, QStringList{"No file is opened."});

    const QString source = makeFile("seventeen.bin", QByteArray(17, '\x0A'));
    m_form->OpenPath(source);
    const QString target = files() + "/dump.txt";
    m_savePaths << target;
    m_messages.clear();
    m_form->SaveafileasHEXmode1->trigger();
    ASSERT_TRUE(waitFor([&] { return !m_messages.isEmpty(); }));
    EXPECT_EQ(m_messages, QStringList{"Successful saved."});
    EXPECT_EQ(m_saveRequests.last().title, "Save as In hex mode");
    EXPECT_EQ(readBytes(target.toStdString()),
              "0A 0A 0A 0A 0A 0A 0A 0A 0A 0A 0A 0A 0A 0A 0A 0A \r\n0A \r\n");

    QFile::remove(source);
    m_savePaths << target;
    m_messages.clear();
    m_form->SaveafileasHEXmode1->trigger();
    ASSERT_TRUE(waitFor([&] { return !m_messages.isEmpty(); }));
    EXPECT_EQ(m_messages, QStringList{"Failed to open this file!"});
}

TEST_F(TextViewsTest, HexEditsSaveWithABackup) {
    const QString path = makeFile("data.bin", QByteArray("ABCD"));
    TForm1& form = showFile(path);
    form.Hex1->trigger();
    HexEditor& editor = *form.PanelHex->hexedit;
    editor.setFocus();
    QTest::keyClicks(&editor, "7A");
    form.PanelHex->Save4->trigger();
    EXPECT_EQ(readBytes(path.toStdString()), "zBCD");
    EXPECT_EQ(readBytes((path + ".bak").toStdString()), "ABCD");
}

TEST_F(TextViewsTest, PrintingTheTextWritesAPage) {
    TForm1& form = showFile(makeFile("a.txt", QByteArray("printed text")));
    form.PanelRichedit->Print3->trigger();
    EXPECT_GT(QFileInfo(files() + "/printed.pdf").size(), 0);
}
