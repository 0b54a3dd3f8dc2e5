// The fax view and panel on faxes made by ImageMagick and tiffcp: aspect, smoothing, paging,
// refusals, and printing to PDF checked with poppler's tools.

#include "tests/core/faxfixture.h"
#include "tests/ui/recordinghost.h"
#include "tests/ui/temporaryfolder.h"
#include "viewers/fax/faxpanel.h"
#include "viewers/paneltoolbar.h"
#include "widgets/faxview.h"
#include "widgets/userdialogs.h"

#include <QAction>
#include <QFile>
#include <QLabel>
#include <QPrinter>
#include <QProcess>
#include <QScrollArea>
#include <QSignalSpy>
#include <QStyle>
#include <QTest>
#include <gtest/gtest.h>

namespace {

using lumetra::faxfixture::Box;

class FaxViewTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!lumetra::faxfixture::toolsPresent())
            GTEST_SKIP() << "ImageMagick and libtiff's tools write the faxes";
    }
    void TearDown() override { UserDialogs::setHandlers({}); }

    // A G4 fax of 1728 x `rows` pixels at 204 x `ydpi` dpi, one box a page.
    QString makeFax(const QString& name, int ydpi, int rows, const std::vector<Box>& boxes) {
        EXPECT_TRUE(lumetra::faxfixture::makeFaxTiff(folder(), name.toStdString(), "g4", ydpi, rows,
                                                     boxes));
        return m_folder.filePath(name);
    }
    // Two normal-resolution pages: a box over the top left quarter, then the bottom right.
    QString makeTwoPages() {
        return makeFax("two.tif", 98, 1100, {{0, 0, 863, 549}, {864, 550, 1727, 1099}});
    }
    std::filesystem::path folder() const { return m_folder.path().toStdString(); }
    QString path(const QString& name) const { return m_folder.filePath(name); }

    static QString run(const QString& program, const QStringList& arguments) {
        QProcess process;
        process.start(program, arguments);
        process.waitForFinished();
        return QString::fromLocal8Bit(process.readAllStandardOutput());
    }
    // The first page of the PDF in grey at `dpi`, as poppler draws it.
    QImage renderPdf(const QString& pdf, int dpi) {
        run("pdftoppm", {"-r", QString::number(dpi), "-gray", "-singlefile", pdf, path("shot")});
        return QImage(path("shot.pgm"));
    }
    static int pdfPages(const QString& pdf) {
        const QString info = run("pdfinfo", {pdf});
        const qsizetype at = info.indexOf("Pages:");
        return at < 0 ? -1 : info.mid(at + 6).section('\n', 0, 0).trimmed().toInt();
    }

    TemporaryFolder m_folder;
};

// 204 x 98 dpi pages are stretched to square pixels: as tall on screen as a fine page.
TEST_F(FaxViewTest, NormalResolutionPagesShowTwiceAsTall) {
    FaxView view;
    view.resize(800, 600);
    view.show();
    const struct {
        QString file;
        QSize pixels;
    } cases[] = {
        {makeTwoPages(), QSize(1728, 1100)},
        {makeFax("fine.tif", 196, 2200, {{0, 0, 863, 1099}}), QSize(1728, 2200)},
    };
    for (const auto& c : cases) {
        ASSERT_TRUE(view.InsertFax(c.file, 0)) << view.errorText().toStdString();
        view.actualSize();
        EXPECT_EQ(view.page().image.size(), c.pixels);
        EXPECT_EQ(view.shownSize(), QSize(1728, 2200));
        // The top left box reaches to row 1099 on screen in both.
        const QImage shown = view.scrollArea->widget()->grab().toImage();
        ASSERT_EQ(shown.size(), QSize(1728, 2200));
        EXPECT_EQ(qGray(shown.pixel(10, 1090)), 0);
        EXPECT_EQ(qGray(shown.pixel(10, 1110)), 255);
        EXPECT_EQ(qGray(shown.pixel(900, 1090)), 255);
    }
}

// A page of fine detail fitted into a small view turns grey where nearest-neighbour sampling
// would keep only black or white.
TEST_F(FaxViewTest, FittedBlackAndWhitePagesAreAveragedToGrey) {
    ASSERT_TRUE(lumetra::faxfixture::run(
        folder(),
        "convert -size 1728x2200 pattern:gray50 -depth 1 -units PixelsPerInch -density 204x196 "
        "-define quantum:polarity=min-is-white p.tif && tiffcp -c g4 p.tif fine.tif"));
    FaxView view;
    view.resize(500, 400);
    view.show();
    ASSERT_TRUE(view.InsertFax(path("fine.tif"), 0));
    view.fitPage();
    const QSize room = view.scrollArea->maximumViewportSize();
    EXPECT_LE(view.shownSize().height(), room.height());
    EXPECT_GE(view.shownSize().height(), room.height() - 1);
    const QImage shown = view.scrollArea->widget()->grab().toImage();
    const int grey = qGray(shown.pixel(shown.width() / 2, shown.height() / 2));
    EXPECT_GT(grey, 100);
    EXPECT_LT(grey, 155);

    view.fitWidth();
    EXPECT_LE(view.shownSize().width(), room.width());
    EXPECT_GE(view.shownSize().width(),
              room.width() - view.style()->pixelMetric(QStyle::PM_ScrollBarExtent) - 1);
    const double fitted = view.zoom();
    view.zoomIn();
    EXPECT_GT(view.zoom(), fitted);
    EXPECT_EQ(view.fit(), FaxView::Fit::None);
    view.zoomOut();
    EXPECT_NEAR(view.zoom(), fitted, 1e-9);
}

TEST_F(FaxViewTest, PagesTurnAndTheLabelFollows) {
    const QString fax =
        makeFax("three.tif", 196, 600, {{0, 0, 9, 9}, {0, 100, 9, 109}, {0, 200, 9, 209}});
    FaxView view;
    view.resize(600, 400);
    view.show();
    ASSERT_TRUE(view.InsertFax(fax, 0));
    EXPECT_EQ(view.pageCount(), 3);
    EXPECT_EQ(view.property("CurrentPage").toInt(), 1);
    EXPECT_EQ(view.pageLabel->text(), "Page 1 of 3");
    EXPECT_FALSE(view.previousAction->isEnabled());

    QSignalSpy painted(&view, &FaxView::pagePainted);
    QSignalSpy changed(&view, &FaxView::currentPageChanged);
    const struct {
        QAction* action;
        int page;
    } steps[] = {{view.nextAction, 2},
                 {view.lastAction, 3},
                 {view.previousAction, 2},
                 {view.firstAction, 1}};
    for (const auto& step : steps) {
        step.action->trigger();
        EXPECT_EQ(view.CurrentPage(), step.page);
        EXPECT_EQ(view.pageLabel->text(), QString("Page %1 of 3").arg(step.page));
        // Each page's own box: 100 rows lower on each.
        EXPECT_EQ(qGray(view.page().image.pixel(5, 100 * (step.page - 1) + 5)), 0);
        EXPECT_EQ(qGray(view.page().image.pixel(5, 100 * (step.page % 3) + 5)), 255);
        EXPECT_TRUE(QTest::qWaitFor(
            [&] { return !painted.isEmpty() && painted.last().at(0).toInt() == step.page; }));
    }
    EXPECT_EQ(changed.size(), 4);

    view.setProperty("CurrentPage", 10);
    EXPECT_EQ(view.CurrentPage(), 3);
    EXPECT_FALSE(view.nextAction->isEnabled());
    EXPECT_FALSE(view.lastAction->isEnabled());
    view.nextPage();
    EXPECT_EQ(view.CurrentPage(), 3);

    view.Empty();
    EXPECT_EQ(view.pageCount(), 0);
    EXPECT_EQ(view.CurrentPage(), 0);
    EXPECT_TRUE(view.pageLabel->text().isEmpty());
}

TEST_F(FaxViewTest, FilesThatCannotBeReadAreRefused) {
    const QString good = makeFax("good.tif", 98, 1100, {{0, 0, 99, 99}});
    QFile original(good);
    ASSERT_TRUE(original.open(QIODevice::ReadOnly));
    const QByteArray bytes = original.readAll();
    const auto put = [this](const QString& name, const QByteArray& content) {
        QFile file(path(name));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(content);
        return path(name);
    };
    RecordingHost host;
    FaxPanel panel(&host, nullptr);
    for (const QString& file : {path("missing.tif"), put("cut.tif", bytes.left(bytes.size() / 2)),
                                put("notes.fax", QByteArray(5000, 'x'))}) {
        ASSERT_TRUE(panel.showFile(good));
        EXPECT_FALSE(panel.showFile(file)) << file.toStdString();
        EXPECT_EQ(panel.DccFaxViewCtrl1->pageCount(), 0);
        EXPECT_EQ(panel.DccFaxViewCtrl1->CurrentPage(), 0);
        EXPECT_FALSE(panel.DccFaxViewCtrl1->errorText().isEmpty());
    }
}

// Page 2 of a normal-resolution fax alone on an A3 sheet: 8.47 inches wide and, its rows
// counted at 98 dpi, 11.22 inches tall, with page 2's box in its bottom right quarter.
TEST_F(FaxViewTest, PrintingTheCurrentPagePrintsThatPageAtItsSize) {
    if (QProcess::execute(
            "sh", {"-c", "command -v pdfinfo >/dev/null && command -v pdftoppm >/dev/null"}) != 0)
        GTEST_SKIP() << "poppler-utils read the PDF";
    RecordingHost host;
    FaxPanel panel(&host, nullptr);
    EXPECT_EQ(panel.objectName(), "PanelFax");
    EXPECT_EQ(panel.tbfax->objectName(), "tbfax");
    EXPECT_EQ(panel.ToolButton108->toolTip(), "Print current page...");
    EXPECT_EQ(panel.DccFaxViewCtrl1->objectName(), "DccFaxViewCtrl1");
    ASSERT_TRUE(panel.showFile(makeTwoPages()));
    panel.DccFaxViewCtrl1->setCurrentPage(2);

    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(path("page.pdf"));
    printer.setPageSize(QPageSize(QPageSize::A3));
    printer.setFullPage(true);
    ASSERT_TRUE(panel.printCurrentPage(printer));
    EXPECT_EQ(pdfPages(path("page.pdf")), 1);
    const QImage sheet = renderPdf(path("page.pdf"), 20);
    ASSERT_FALSE(sheet.isNull());
    const auto inkAt = [&sheet](double xInches, double yInches) {
        return qGray(sheet.pixel(int(xInches * 20), int(yInches * 20))) < 128;
    };
    EXPECT_TRUE(inkAt(6.3, 8.4));   // page 2's box
    EXPECT_TRUE(inkAt(8.3, 11.0));  // its far corner
    EXPECT_FALSE(inkAt(2.1, 2.8));  // page 1's box is not there
    EXPECT_FALSE(inkAt(8.7, 8.4));  // right of the page
    EXPECT_FALSE(inkAt(6.3, 11.5)); // below it
}

// The print button asks for the printer, then prints the page shown there; cancelling prints
// nothing.
TEST_F(FaxViewTest, PrintButtonPrintsThroughThePrintDialog) {
    if (QProcess::execute("sh", {"-c", "command -v pdfinfo >/dev/null"}) != 0)
        GTEST_SKIP() << "poppler-utils read the PDF";
    bool accept = false;
    UserDialogs::Handlers dialogs;
    dialogs.printer = [&](QPrinter& printer) {
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(path(accept ? "printed.pdf" : "cancelled.pdf"));
        return accept;
    };
    UserDialogs::setHandlers(dialogs);
    RecordingHost host;
    FaxPanel panel(&host, nullptr);
    ASSERT_TRUE(panel.showFile(makeTwoPages()));
    panel.ToolButton108->trigger();
    EXPECT_FALSE(QFile::exists(path("cancelled.pdf")));
    accept = true;
    panel.ToolButton108->trigger();
    EXPECT_EQ(pdfPages(path("printed.pdf")), 1);
}

} // namespace
