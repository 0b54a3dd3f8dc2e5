/*
 * Tests a panel that previews local web pages: odd file names, history, zoom steps, blocked page
 * dialogs and windows, printing to PDF, saving in three formats, blocked file and network access,
 * find in page, and a missing plugin. One host and panel serve the whole fixture suite;
 * SetUpTestSuite creates them and TearDownTestSuite deletes them, while each test gets its own
 * temporary folder. Each test also swaps in dialog handlers that record messages and save requests
 * and answer with the fixture's chosen path and filter. Helpers show a file or trigger an action
 * and wait for pageLoaded, and run JavaScript in the view by polling for its asynchronous
 * callback.
 */
#include "tests/ui/recordinghost.h"
#include "tests/ui/temporaryfolder.h"
#include "viewers/web/webfindbar.h"
#include "viewers/web/webpanel.h"
#include "viewers/web/zoomsteps.h"
#include "widgets/userdialogs.h"
#include "widgets/webviewholder.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QDir>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPrinter>
#include <QProcess>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTest>
#include <QVariant>
#include <algorithm>
#include <gtest/gtest.h>
#include <memory>
#include <optional>

namespace {

// One panel, and so one engine start, serves every test of the suite; each test makes its
// pages in a folder of its own.
class WebPanelTest : public ::testing::Test {
protected:
    // The panel is built and shown once, so every fixture test after the first reuses the same
    // engine instead of starting a new one.
    static void SetUpTestSuite() {
        s_host = new RecordingHost;
        s_panel = new WebPanel(s_host, nullptr);
        s_panel->resize(800, 600);
        s_panel->show();
    }
    static void TearDownTestSuite() {
        delete s_panel;
        delete s_host;
        s_panel = nullptr;
    }
    // If the folder is invalid, the ASSERT ends SetUp before any handlers are installed, and the
    // test fails.
    void SetUp() override {
        ASSERT_TRUE(m_folder.isValid());
        UserDialogs::Handlers dialogs;
        // The handlers capture this, which is why TearDown resets them to empty before the fixture
        // is destroyed; otherwise a later test could call into a dead fixture.
        dialogs.message = [this](const QString& text, const QString&) { m_messages << text; };
        // The filter is written back only when the caller passes a pointer for it. The returned
        // path is empty until a test sets m_savePath.
        dialogs.saveFileName = [this](const UserDialogs::SaveRequest& request) {
            m_saveRequests << request;
            if (request.chosenFilter != nullptr)
                *request.chosenFilter = m_saveFilter;
            return m_savePath;
        };
        // Returning true accepts the dialog; the output goes as a PDF into this test's folder,
        // where the print test looks for it.
        dialogs.printer = [this](QPrinter& printer) {
            printer.setOutputFormat(QPrinter::PdfFormat);
            printer.setOutputFileName(m_folder.filePath("printed.pdf"));
            return true;
        };
        UserDialogs::setHandlers(dialogs);
    }
    void TearDown() override { UserDialogs::setHandlers({}); }

    // Parent folders are created first, so relative names may contain subfolders. A failed open is
    // only an EXPECT, so the path is still returned and the test fails later.
    QString makeFile(const QString& relative, const QByteArray& bytes) {
        const QString path = m_folder.filePath(relative);
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return path;
    }
    // Only the width varies (the height is always 10), so a test can identify the picture in the
    // page by its naturalWidth.
    QString makePicture(const QString& relative, int width) {
        QImage picture(width, 10, QImage::Format_RGB32);
        picture.fill(Qt::red);
        const QString path = m_folder.filePath(relative);
        QDir().mkpath(QFileInfo(path).absolutePath());
        EXPECT_TRUE(picture.save(path, "PNG"));
        return path;
    }
    static bool show(const QString& path) {
        // The spy exists before showFile runs, so a pageLoaded emitted during the call is still
        // caught.
        QSignalSpy loaded(s_panel, &WebPanel::pageLoaded);
        if (!s_panel->showFile(path))
            return false;
        // A navigation the page starts and is refused finishes too, unsuccessfully.
        return QTest::qWaitFor(
            [&] {
                // Only a load whose first argument is true counts; an unsuccessful load alone does
                // not end the wait.
                return std::any_of(loaded.begin(), loaded.end(),
                                   [](const QList<QVariant>& load) { return load.at(0).toBool(); });
            },
            30000);
    }
    // Waits for any pageLoaded, successful or not, so callers check the title themselves.
    static bool trigger(QAction* action) {
        QSignalSpy loaded(s_panel, &WebPanel::pageLoaded);
        action->trigger();
        return loaded.wait(30000);
    }
    // Callers rely on a page having been shown, so a view exists.
    static WebPageView* view() { return s_panel->bs->existingView(); }
    static QVariant evaluate(const QString& script) {
        // The result sits in a shared_ptr so that a callback arriving after a timeout still writes
        // to live memory.
        auto result = std::make_shared<std::optional<QVariant>>();
        view()->runJavaScript(script, [result](const QVariant& value) { *result = value; });
        EXPECT_TRUE(QTest::qWaitFor([&] { return result->has_value(); }, 10000))
            << script.toStdString();
        // On timeout this is an invalid QVariant.
        return result->value_or(QVariant());
    }
    // The value of an expression the page computes later, once it is no longer undefined.
    static QVariant awaitValue(const QString& expression) {
        // A JavaScript undefined comes back as an invalid QVariant, so the script is re-run until
        // it gives a real value.
        QVariant value;
        EXPECT_TRUE(QTest::qWaitFor(
            [&] {
                value = evaluate(expression);
                return value.isValid();
            },
            10000))
            << expression.toStdString();
        return value;
    }

    static RecordingHost* s_host;
    static WebPanel* s_panel;
    TemporaryFolder m_folder;
    QStringList m_messages;
    QString m_savePath;
    QString m_saveFilter;
    QList<UserDialogs::SaveRequest> m_saveRequests;
};

RecordingHost* WebPanelTest::s_host = nullptr;
WebPanel* WebPanelTest::s_panel = nullptr;

// Blanks, '#' and '%' in the names, which a URL made by hand would take for a fragment or an
// escape; the picture beside the page shows.
TEST_F(WebPanelTest, APageInAFolderWithBlanksHashAndPercentLoadsWithItsPicture) {
    // The picture is 37 pixels wide; the check at the end looks for that width to prove this file
    // was the one loaded. The page's src escapes the blank and '#' so it resolves to this name.
    makePicture("my pages #1 100%/pic #2.png", 37);
    const QString page = makeFile("my pages #1 100%/a %41 #b.html",
                                  "<html><head><title>Odd names</title></head><body>"
                                  "<img src='pic%20%232.png'></body></html>");
    ASSERT_TRUE(show(page));
    EXPECT_EQ(view()->title(), "Odd names");
    // An equal local path shows that '%41' was not decoded to 'A' and '#b' was not taken as a
    // fragment.
    EXPECT_EQ(view()->url().toLocalFile(), page);
    // The expression stays undefined until the image has finished, so awaitValue keeps polling.
    EXPECT_EQ(
        awaitValue("document.images[0].complete ? document.images[0].naturalWidth : undefined")
            .toInt(),
        37);
}

TEST_F(WebPanelTest, BackAndForwardGoThroughThePagesShown) {
    const QString first = makeFile("first.html", "<title>First</title>");
    const QString second = makeFile("second.html", "<title>Second</title>");
    ASSERT_TRUE(show(first));
    ASSERT_TRUE(show(second));
    // After two pages, ToolButton88 (back) is enabled and ToolButton91 (forward) is not.
    EXPECT_TRUE(s_panel->ToolButton88->isEnabled());
    EXPECT_FALSE(s_panel->ToolButton91->isEnabled());

    ASSERT_TRUE(trigger(s_panel->ToolButton88));
    EXPECT_EQ(view()->title(), "First");
    EXPECT_TRUE(s_panel->ToolButton91->isEnabled());
    ASSERT_TRUE(trigger(s_panel->ToolButton91));
    EXPECT_EQ(view()->title(), "Second");
    EXPECT_FALSE(s_panel->ToolButton91->isEnabled());
}

// The table implies notches including 0.9, 1.0, 1.1 and 1.25, clamped to 0.25 and 5.0. A value
// between notches moves to the next one in that direction (1.05 in gives 1.1, out gives 1.0).
// 1.0999 counts as already at 1.1 and goes to 1.25. An out-of-range 9.0 zoomed out lands on 5.0.
TEST(WebZoomSteps, EachStepIsOneNotchWithinTheRange) {
    struct Case {
        double from;
        bool in;
        double to;
    } const cases[] = {
        {1.0, true, 1.1},     {1.0, false, 0.9}, {1.05, true, 1.1}, {1.05, false, 1.0},
        {1.0999, true, 1.25}, {4.0, true, 5.0},  {5.0, true, 5.0},  {0.25, false, 0.25},
        {0.3, false, 0.25},   {9.0, false, 5.0},
    };
    for (const Case& c : cases)
        EXPECT_DOUBLE_EQ(nextZoomFactor(c.from, c.in), c.to) << c.from << (c.in ? " in" : " out");
}

// From 1.0, two steps in give 1.1 then 1.25. Four steps out then pass 1.1, 1.0 and 0.9 to reach
// 0.8.
TEST_F(WebPanelTest, ZoomCommandsStepTheZoomFactor) {
    ASSERT_TRUE(show(makeFile("zoom.html", "<p>zoom</p>")));
    view()->setZoomFactor(1.0);
    s_panel->ToolButton109->trigger();
    EXPECT_NEAR(view()->zoomFactor(), 1.1, 0.001);
    s_panel->ToolButton109->trigger();
    EXPECT_NEAR(view()->zoomFactor(), 1.25, 0.001);
    for (int step = 0; step < 4; ++step)
        s_panel->ToolButton112->trigger();
    EXPECT_NEAR(view()->zoomFactor(), 0.8, 0.001);
    // The panel is shared, so the zoom is reset for the tests that follow.
    view()->setZoomFactor(1.0);
}

// The page's own dialogs are answered as dismissed without showing, and it opens no window.
TEST_F(WebPanelTest, ThePageAsksNothingAndOpensNoWindow) {
    const QString page = makeFile("asks.html", "<script>alert('hello');"
                                               "var answers = [confirm('sure?'), prompt('name?'),"
                                               " window.open('asks.html')];"
                                               "document.title = answers.join('|');</script>");
    ASSERT_TRUE(show(page));
    // confirm answers false, and prompt and window.open give null, which join renders as empty, so
    // the title is "false||".
    EXPECT_EQ(view()->title(), "false||");
    for (QWidget* window : QApplication::topLevelWidgets())
        EXPECT_FALSE(window->isVisible() && window != s_panel) << window->metaObject()->className();
}

TEST_F(WebPanelTest, PrintingWritesThePdfThePrintDialogChose) {
    ASSERT_TRUE(show(makeFile("print.html", "<h1>Printed page</h1>")));
    // The spy is set up before triggering, so a quick finish is not missed.
    QSignalSpy printed(s_panel, &WebPanel::printFinished);
    s_panel->ToolButton89->trigger();
    EXPECT_FALSE(s_panel->ToolButton89->isEnabled()) << "one print at a time";
    ASSERT_TRUE(printed.wait(30000));
    EXPECT_TRUE(printed.first().at(0).toBool());
    EXPECT_TRUE(s_panel->ToolButton89->isEnabled());

    // The external pdfinfo tool checks that the file parses as a PDF and reports its page count.
    QProcess pdfinfo;
    pdfinfo.start("pdfinfo", {m_folder.filePath("printed.pdf")});
    ASSERT_TRUE(pdfinfo.waitForFinished(10000));
    EXPECT_EQ(pdfinfo.exitCode(), 0) << pdfinfo.readAllStandardError().toStdString();
    EXPECT_TRUE(pdfinfo.readAllStandardOutput().contains("Pages:"));
}

// Each format of the dialog writes its kind of file, replacing the one the user agreed to
// replace; nothing of the save is left beside it.
TEST_F(WebPanelTest, SaveAsWritesTheChosenFormat) {
    makePicture("site/pic.png", 5);
    const QString page =
        makeFile("site/page.html", "<title>Saved</title><p>Marker text</p><img src='pic.png'>");
    ASSERT_TRUE(show(page));
    struct Case {
        const char* filter;
        const char* name;
        const char* contains;
        const char* alsoWritten;
    } const cases[] = {
        {"Web archive (MHTML) (*.mht *.mhtml)", "out.mht", "multipart/related", nullptr},
        {"Web page, HTML only (*.htm *.html)", "only.htm", "Marker text", nullptr},
        {"Web page, complete (*.htm *.html)", "full.htm", "Marker text", "full_files/pic.png"},
    };
    // Each case first writes "old" at its target, so a pass shows the save replaced an existing
    // file.
    const QString saved = m_folder.filePath("saved");
    QDir().mkpath(saved);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.filter);
        m_savePath = saved + '/' + c.name;
        m_saveFilter = c.filter;
        makeFile("saved/" + QString(c.name), "old");
        QSignalSpy done(s_panel, &WebPanel::saveFinished);
        s_panel->ToolButton87->trigger();
        ASSERT_TRUE(done.wait(30000));
        EXPECT_TRUE(done.first().at(0).toBool()) << m_messages.join('\n').toStdString();
        QFile file(m_savePath);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        EXPECT_TRUE(file.readAll().contains(c.contains));
        if (c.alsoWritten != nullptr) {
            EXPECT_TRUE(QFile::exists(saved + '/' + c.alsoWritten));
        }
    }
    // The dialog is offered the page's own folder. Its filter string holds three filters separated
    // by ";;".
    EXPECT_EQ(m_saveRequests.first().folder, QFileInfo(page).absolutePath());
    QStringList filters = m_saveRequests.first().filter.split(";;");
    EXPECT_EQ(filters.size(), 3);
    // Hidden entries are listed too, so any leftover temporary file from a save would make this
    // fail.
    EXPECT_EQ(QDir(saved).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              (QStringList{"full.htm", "full_files", "only.htm", "out.mht"}));
}

// A previewed page reads no other file, neither through fetch nor XHR, and reaches no server:
// not to read, not to load a picture, not by going there.
TEST_F(WebPanelTest, ALocalPageCannotReadOtherFilesOrReachTheNetwork) {
    // Any image load, navigation, XHR or fetch that reaches this local server bumps the counter.
    QTcpServer server;
    ASSERT_TRUE(server.listen(QHostAddress::LocalHost));
    int connections = 0;
    QObject::connect(&server, &QTcpServer::newConnection, [&] { ++connections; });
    const QString remote = QString("http://127.0.0.1:%1/").arg(server.serverPort());
    makeFile("secret.txt", "SECRET");
    // Each of the five attempts resolves to 'read: ...' or 'refused', and the joined list lands in
    // window.results.
    const QString page = makeFile(
        "thief.html",
        ("<img src='" + remote +
         "pixel.png'><script>"
         "location.href = '" +
         remote +
         "away';"
         "function viaXhr(url) { return new Promise(function (done) {"
         "  var request = new XMLHttpRequest();"
         "  try { request.open('GET', url);"
         "    request.onload = function () { done('read: ' + request.responseText); };"
         "    request.onerror = function () { done('refused'); }; request.send();"
         "  } catch (e) { done('refused'); } }); }"
         "function viaFetch(url) { return fetch(url).then(function (r) { return r.text(); })"
         "  .then(function (t) { return 'read: ' + t; }, function () { return 'refused'; }); }"
         "Promise.all([viaFetch('file:///etc/passwd'), viaXhr('secret.txt'),"
         "  viaFetch('secret.txt'), viaXhr('" +
         remote + "x'), viaFetch('" + remote +
         "y')])"
         "  .then(function (results) { window.results = results.join(','); });"
         "</script>")
            .toUtf8());
    ASSERT_TRUE(show(page));
    EXPECT_EQ(awaitValue("window.results").toString(), "refused,refused,refused,refused,refused");
    // Delivers any pending newConnection signals before the count is checked.
    QCoreApplication::processEvents();
    EXPECT_EQ(connections, 0);
}

TEST_F(WebPanelTest, FindCountsMatchesWithAndWithoutCase) {
    // Case-insensitive, "apple" occurs four times. With case matched, only the first word and the
    // one in "apple pie" count, giving two.
    ASSERT_TRUE(show(makeFile("find.html", "<p>apple Apple APPLE apple pie</p>")));
    QWidget* window = s_panel->window();
    // The window must be active and the view focused for Ctrl+F to reach the panel.
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window));
    view()->widget()->setFocus();
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_F, Qt::ControlModifier);
    ASSERT_TRUE(s_panel->findBar->isVisible());
    QTest::keyClicks(s_panel->findBar->findEdit, "apple");
    EXPECT_TRUE(QTest::qWaitFor([] {
        return s_panel->findBar->matchesLabel->text() == "4 matches";
    })) << s_panel->findBar->matchesLabel->text().toStdString();
    s_panel->findBar->matchCaseBox->setChecked(true);
    EXPECT_TRUE(QTest::qWaitFor([] {
        return s_panel->findBar->matchesLabel->text() == "2 matches";
    })) << s_panel->findBar->matchesLabel->text().toStdString();
    QTest::keyClick(s_panel->findBar->findEdit, Qt::Key_Escape);
    EXPECT_FALSE(s_panel->findBar->isVisible());
}

// Without its plugin the panel says why in place of the page; the program goes on.
TEST(WebPanelWithoutPlugin, SaysSoInPlaceOfThePage) {
    // Stack objects, separate from the shared suite panel, so this test does not depend on the
    // fixture.
    RecordingHost host;
    WebPanel panel(&host, nullptr);
    const QString missing = "/nonexistent/lumetra-webview.so";
    // The plugin path is set before the panel is shown or asked for a file.
    panel.bs->setPluginPath(missing);
    panel.show();
    EXPECT_FALSE(panel.showFile("/tmp/page.html"));
    const auto* message = panel.bs->findChild<QLabel*>("WebViewFailure");
    ASSERT_NE(message, nullptr);
    EXPECT_TRUE(message->isVisible());
    EXPECT_TRUE(message->text().contains("could not be loaded"));
    EXPECT_TRUE(message->text().contains(missing)) << message->text().toStdString();
    // With no page engine, the save (ToolButton87) and print (ToolButton89) actions stay disabled.
    EXPECT_FALSE(panel.ToolButton87->isEnabled());
    EXPECT_FALSE(panel.ToolButton89->isEnabled());
    EXPECT_FALSE(panel.showFile("/tmp/page.html")) << "asked again, still no crash";
}

} // namespace
