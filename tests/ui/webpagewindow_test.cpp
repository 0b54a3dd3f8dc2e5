#include "app/statuspanels.h"
#include "tests/ui/mainwindowfixture.h"
#include "viewers/web/webpanel.h"
#include "widgets/webviewholder.h"

#include <QSignalSpy>
#include <QStackedWidget>

namespace {

using WebPageWindowTest = MainWindowFixture;

// An HTML file selected in the main window shows in the web page panel, with its details in
// the status bar; the engine starts then, not with the window.
TEST_F(WebPageWindowTest, AnHtmlFileShowsInTheWebPagePanel) {
    const QString page = makeFile("hello page.html", QByteArray("<title>Hello</title>hello"));
    TForm1& form = start();
    EXPECT_EQ(form.Panelbs->bs->existingView(), nullptr);
    QSignalSpy loaded(form.Panelbs, &WebPanel::pageLoaded);
    form.OpenPath(page);
    EXPECT_EQ(form.pcontent->currentWidget(), form.Panelbs);
    EXPECT_EQ(form.shownKind(), lumetra::ViewerKind::WebPage);
    EXPECT_EQ(form.windowTitle(), "Lumetra 3.5 - " + page);
    ASSERT_TRUE(loaded.wait(30000));
    EXPECT_EQ(form.Panelbs->bs->existingView()->title(), "Hello");
}

} // namespace
