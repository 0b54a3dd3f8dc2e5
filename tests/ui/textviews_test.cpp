/*
 * Drives the main window's viewer panels through MainWindowFixture. The text panel must decode its
 * encodings and cut at a zero byte, report its caret in the status bar, and find matches. Save and
 * Save-as must write the text, hex and rich-text views, also when a newly selected file shows no
 * view. Other tests cover error codes on the blank panel, the hex view and hex dump, rich text,
 * font settings and printing. showFile starts the window on first use and opens a path; front
 * tells which panel the content stack shows.
 */
#include "app/statuspanels.h"
#include "core/config/inifile.h"
#include "tests/ui/mainwindowfixture.h"
#include "viewers/hex/hexpanel.h"
#include "viewers/image/imagepanel.h"
#include "viewers/richtext/rtfpanel.h"
#include "viewers/text/textpanel.h"
#include "widgets/finddialog.h"
#include "widgets/hexeditor.h"

#include <QAction>
#include <QLabel>
#include <QPlainTextEdit>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QTextEdit>

namespace {

class TextViewsTest : public MainWindowFixture {
protected:
    // Starts the window only once, so a loop of cases reuses one form.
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
    // FF FE marks little-endian UTF-16, so ten bytes give four characters after the mark. CR LF
    // shows as one line break, and the zero byte ends the shown text.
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
        // Status panels 4 and 5 hold the caret row and column, zero-based, starting at 0 after a
        // load.
        EXPECT_EQ(form.StatusBar1->panelText(4), "ROW:0") << c.name;
        EXPECT_EQ(form.StatusBar1->panelText(5), "COL:0") << c.name;
    }
}

TEST_F(TextViewsTest, VanishedFileReportsErrorEight) {
    TForm1& form = showFile(files() + "/gone.txt");
    // A missing file leaves the blank panel in front, carrying the error text.
    EXPECT_EQ(front(), form.PanelBlank);
    EXPECT_EQ(form.PanelBlank->text(), "ErrorCode=8:Failed to open this file.");
}

TEST_F(TextViewsTest, EncodeWithUtf8ReadsTheFileAsUtf8Lines) {
    // The file mixes a non-UTF-8 byte with a lone CR. The code page reads E9 as é; forcing UTF-8
    // turns it into U+FFFD and ends the last line with a break.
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
    // "first\n" is 6 characters, so position 10 is row 1, column 4.
    cursor.setPosition(6 + 4); // "seco|nd"
    form.PanelRichedit->richedit->setTextCursor(cursor);
    EXPECT_EQ(form.StatusBar1->panelText(4), "ROW:1");
    EXPECT_EQ(form.StatusBar1->panelText(5), "COL:4");
}

TEST_F(TextViewsTest, FindSelectsTheNextMatchAndSaysWhenThereIsNone) {
    TForm1& form = showFile(makeFile("find.txt", QByteArray("one two one two")));
    TextPanel& panel = *form.PanelRichedit;
    // In "one two one two" the first "two" starts at 4 and the next at 12. A third search finds
    // nothing, reports it once and keeps the selection.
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
    // The queued path is what the Save-as request receives, as the checks below show.
    m_savePaths << copy;
    form.PanelRichedit->richedit->appendPlainText("more");
    form.PanelRichedit->SaveAS1->trigger();
    ASSERT_EQ(m_saveRequests.size(), 1);
    EXPECT_EQ(m_saveRequests[0].title, "Save as");
    EXPECT_EQ(form.currentFile(), copy);
    // Written in the file's own code page (E9 stays one byte) with CR LF after every line, the
    // appended one included.
    EXPECT_EQ(readBytes(copy.toStdString()),
              "caf\xE9\r\nend\r\nmore\r\n");              // its own code page, CR LF
    EXPECT_EQ(shownText(), u"caf\u00e9\nend\nmore\n"_qs); // every line ends with CR LF now
}

// A selected file that shows no view of its own (a picture that does not decode, a type whose
// code has no viewer) leaves the previous view in front; Save must write the file that view
// shows, which the caption names, not the newly selected current file.
TEST_F(TextViewsTest, SaveWritesTheFileTheViewShowsNotTheCurrentFile) {
    // Adds three lines for .nov to the file types list so the second follower is of a listed type.
    std::vector<std::string> types = *lumetra::readLineFile(home() / "ini/filetypes.txt");
    types.insert(types.end(), {".nov", "1", "24"});
    writeLines("ini/filetypes.txt", types);
    TForm1& form = showFile(makeFile("start.txt"));
    // Both followers get these bytes, so the checks can prove the followers were never written.
    const QByteArray followerBytes("\xFF\xD8 not a picture");
    const QString followers[] = {makeFile("broken.jpg", followerBytes),
                                 makeFile("other.nov", followerBytes)};

    struct View {
        const char* name;
        std::function<QString()> make;
        QWidget* panel;
        std::function<void()> edit;
        QAction* save;
        QAction* saveAs;
        std::string saved;
    };
    // Per view: how to make its file, how to edit it, its Save and Save-as actions, and the exact
    // bytes expected. An empty string means a looser check below.
    const View views[] = {
        {"text", [&] { return makeFile("a.txt", QByteArray("text\r\n")); }, form.PanelRichedit,
         [&] { form.PanelRichedit->richedit->appendPlainText("more"); }, form.PanelRichedit->Save1,
         form.PanelRichedit->SaveAS1, "text\r\n\r\nmore\r\n"},
        {"rich text", [&] { return makeFile("doc.rtf", QByteArray("{\\rtf1\\ansi plain}")); },
         form.PanelRtf,
         [&] {
             QTextCursor end(form.PanelRtf->RichEditRtf->document());
             end.movePosition(QTextCursor::End);
             end.insertText(" edited");
         },
         form.PanelRtf->Save3, form.PanelRtf->SaveAs3, ""},
        {"hex", [&] { return makeFile("big.bin", 10'000'000); }, form.PanelHex,
         [&] {
             form.PanelHex->hexedit->setFocus();
             // Two hex digits overwrite one byte, so "41" makes the first byte 'A'.
             QTest::keyClicks(form.PanelHex->hexedit, "41");
         },
         form.PanelHex->Save4, form.PanelHex->SaveAs4, ""},
    };
    for (const View& view : views) {
        for (const QString& follower : followers) {
            SCOPED_TRACE(std::string(view.name) + " then " + follower.toStdString());
            const QString file = view.make();
            form.OpenPath(file);
            ASSERT_EQ(front(), view.panel);
            // The spy is attached before the JPEG opens, because decoding may settle before or
            // after OpenPath returns.
            QSignalSpy settled(form.PanelImg, &ImagePanel::imageSettled);
            form.OpenPath(follower);
            if (follower.endsWith(".jpg")) {
                ASSERT_TRUE(!settled.isEmpty() || settled.wait());
            }
            EXPECT_EQ(form.currentFile(), follower);
            EXPECT_EQ(front(), view.panel);
            // The caption keeps naming the shown file, which is the one Save must write.
            EXPECT_EQ(form.windowTitle(), "Lumetra 3.5 - " + file);

            view.edit();
            view.save->trigger();
            EXPECT_TRUE(m_messages.isEmpty()) << m_messages.join('\n').toStdString();
            EXPECT_EQ(readBytes(follower.toStdString()), followerBytes.toStdString());
            const std::string saved = readBytes(file.toStdString());
            // Text is compared exactly, rich text must contain the edit, and hex must start with
            // the typed byte.
            if (!view.saved.empty()) {
                EXPECT_EQ(saved, view.saved);
            } else if (view.panel == form.PanelRtf) {
                EXPECT_NE(saved.find("edited"), std::string::npos) << saved;
            } else {
                EXPECT_EQ(saved.substr(0, 1), "A");
            }

            // "Save as" starts from the file shown too.
            view.saveAs->trigger();
            // No path is queued for this request, so Save-as is cancelled after asking from the
            // files folder. The file name is checked only for text and rich text.
            EXPECT_EQ(m_saveRequests.last().folder, files());
            if (view.panel != form.PanelHex) {
                EXPECT_EQ(m_saveRequests.last().fileName, file);
            }
            EXPECT_EQ(form.currentFile(), follower) << "cancelled Save as changed nothing";
        }
    }
}

// What the text view shows is written back unchanged: no-break spaces, line separators, tabs,
// and each encoding's own bytes; only line ends become CR LF.
TEST_F(TextViewsTest, SaveWritesEveryCharacterBack) {
    struct Case {
        const char* name;
        QByteArray bytes;
        QByteArray saved; // empty: the same bytes
    };
    // Covers a no-break space, a tab and a line separator in UTF-8; code page bytes; the same
    // characters in UTF-16; and LF or missing line ends, which become CR LF.
    const Case cases[] = {
        {"utf8.txt",
         "no\xC2\xA0"
         "break\tand\xE2\x80\xA8"
         "line\r\nend\r\n",
         ""},
        {"cp1252.txt", "caf\xE9\xA0\t\x80\r\n", ""},
        {"utf16.txt", QByteArray("\xFF\xFEx\0\xA0\0y\0\x28\x20z\0\r\0\n\0", 16), ""},
        {"lf.txt", "one\ntwo\n", "one\r\ntwo\r\n"},
        {"no-end.txt", "last", "last\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = makeFile(c.name, c.bytes);
        TForm1& form = showFile(path);
        ASSERT_EQ(front(), form.PanelRichedit);
        form.PanelRichedit->Save1->trigger();
        EXPECT_TRUE(m_messages.isEmpty()) << m_messages.join('\n').toStdString();
        // Compared as spaced hex so a mismatch shows readable bytes.
        EXPECT_EQ(QByteArray::fromStdString(readBytes(path.toStdString())).toHex(' '),
                  (c.saved.isEmpty() ? c.bytes : c.saved).toHex(' '));
    }
}

TEST_F(TextViewsTest, SaveRefusesToCutAFileShownOnlyInPart) {
    // Only "AB" is shown, so saving would lose "CD". Save must refuse with one message and leave
    // all five bytes.
    const QString path = makeFile("zero.txt", QByteArray("AB\0CD", 5));
    TForm1& form = showFile(path);
    form.PanelRichedit->Save1->trigger();
    EXPECT_EQ(m_messages.size(), 1);
    EXPECT_EQ(readBytes(path.toStdString()), std::string("AB\0CD", 5));
}

TEST_F(TextViewsTest, FontChosenByTheUserIsKeptInTheSettings) {
    TForm1& form = showFile(makeFile("a.txt"));
    // The font dialog answers with this font; closing the window writes the settings.
    m_chosenFont = QFont("DejaVu Sans Mono", 14);
    form.PanelRichedit->Font2->trigger();
    close();
    const auto ini = lumetra::IniFile::load(home() / "ini/config.ini");
    // The defaults "?" and -1 make a missing key fail instead of passing by chance.
    EXPECT_EQ(ini.readString("Font", "Name", "?"), "DejaVu Sans Mono");
    EXPECT_EQ(ini.readInt("Font", "Size", -1), 14);
}

TEST_F(TextViewsTest, LargeUnknownFilesAndHexModeUseTheHexView) {
    // 10,000,000 bytes with an unknown suffix open straight in the hex view.
    const QString big = makeFile("big.bin", 10'000'000);
    TForm1& form = showFile(big);
    EXPECT_EQ(front(), form.PanelHex);
    EXPECT_EQ(form.shownKind(), lumetra::ViewerKind::Hex);
    EXPECT_EQ(form.PanelHex->hexedit->fileSize(), 10'000'000);

    const QString small = makeFile("small.txt", QByteArray("hello"));
    form.OpenPath(small);
    EXPECT_EQ(front(), form.PanelRichedit);
    // Hex1 and Ascii1 switch the same file between the hex and text views.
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

    // An .rtf that is not rich text lands on the blank panel with its error text.
    form.OpenPath(makeFile("fake.rtf", QByteArray("not rich text at all")));
    EXPECT_EQ(front(), form.PanelBlank);
    EXPECT_EQ(form.PanelBlank->text(), "ErrorCode=11:Failed to open this file.");
}

TEST_F(TextViewsTest, RichTextSaveAsWritesRtfThatReadsBack) {
    TForm1& form = showFile(makeFile("doc.rtf", QByteArray("{\\rtf1\\ansi {\\i Slanted} words}")));
    m_savePaths << files() + "/saved.rtf";
    form.PanelRtf->SaveAs3->trigger();
    EXPECT_EQ(form.currentFile(), files() + "/saved.rtf");
    // After saving, the document shows the same plain text from its new file.
    EXPECT_EQ(form.PanelRtf->RichEditRtf->toPlainText(), "Slanted words");
}

TEST_F(TextViewsTest, HexModeDumpWritesTheFileAndSaysSo) {
    start();
    m_form->SaveafileasHEXmode1->trigger();
    // Without an opened file the dump only says so.
    EXPECT_EQ(m_messages, QStringList{"No file is opened."});

    const QString source = makeFile("seventeen.bin", QByteArray(17, '\x0A'));
    m_form->OpenPath(source);
    const QString target = files() + "/dump.txt";
    m_savePaths << target;
    m_messages.clear();
    m_form->SaveafileasHEXmode1->trigger();
    // The dump is written asynchronously, so the test waits for its message.
    ASSERT_TRUE(waitFor([&] { return !m_messages.isEmpty(); }));
    EXPECT_EQ(m_messages, QStringList{"Successful saved."});
    EXPECT_EQ(m_saveRequests.last().title, "Save as In hex mode");
    // Sixteen bytes per line, each as two hex digits and a space, then CR LF; the seventeenth byte
    // fills the last line.
    EXPECT_EQ(readBytes(target.toStdString()),
              "0A 0A 0A 0A 0A 0A 0A 0A 0A 0A 0A 0A 0A 0A 0A 0A \r\n0A \r\n");

    // Removing the source makes the second dump fail to read it.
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
    // "7A" overwrites the first byte with 'z'; the .bak keeps the bytes from before the save.
    QTest::keyClicks(&editor, "7A");
    form.PanelHex->Save4->trigger();
    EXPECT_EQ(readBytes(path.toStdString()), "zBCD");
    EXPECT_EQ(readBytes((path + ".bak").toStdString()), "ABCD");
}

TEST_F(TextViewsTest, PrintingTheTextWritesAPage) {
    TForm1& form = showFile(makeFile("a.txt", QByteArray("printed text")));
    form.PanelRichedit->Print3->trigger();
    // The test expects the printed page in printed.pdf in the files folder, with some content.
    EXPECT_GT(QFileInfo(files() + "/printed.pdf").size(), 0);
}
