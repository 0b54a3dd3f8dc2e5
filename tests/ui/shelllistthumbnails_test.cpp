/*
 * Tests the thumbnail style of ShellList. Picture files must show scaled thumbnails, while other
 * files keep their type icon, and undecodable pictures must leave a failure record in a private
 * cache. The other view styles must make no thumbnails. Leaving a folder must drop its queued
 * work, and rows on screen must be made first. Gate hooks ThumbnailQueue's job hook to hold worker
 * threads and record the order their jobs start, which lets each test decide when queued work may
 * run.
 */
#include "thumbnailfixture.h"
#include "widgets/iconitemdelegate.h"
#include "widgets/shelllist.h"
#include "widgets/shellservices.h"
#include "widgets/thumbnailcache.h"
#include "widgets/thumbnailqueue.h"

#include <QAbstractItemModel>
#include <QDir>
#include <QListView>
#include <QMutex>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <QTreeView>
#include <QWaitCondition>

using namespace thumbnailfixture;

namespace {

// Milliseconds for every wait here; thumbnails are made on worker threads, so this is kept
// generous.
constexpr int Timeout = 20000;

// Holds the workers in the job hook until opened (only for the files `holds` picks, when given),
// recording the paths in the order their jobs start.
class Gate {
public:
    // The hook runs on worker threads and captures this, so a Gate must outlive every job that can
    // reach the hook.
    explicit Gate(std::function<bool(const QString&)> holds = {}) : m_holds(std::move(holds)) {
        ThumbnailQueue::setJobHook([this](const QString& path) { pass(path); });
    }
    ~Gate() {
        // Opening before clearing the hook wakes any worker still blocked in pass; otherwise it
        // would wait forever on a destroyed condition.
        open();
        ThumbnailQueue::setJobHook({});
    }
    // Opening is final: m_open is never reset, so every later job passes the hook without waiting.
    void open() {
        QMutexLocker lock(&m_lock);
        m_open = true;
        m_opened.wakeAll();
    }
    // Returns a copy taken under the lock, because workers append while the test reads.
    QStringList started() const {
        QMutexLocker lock(&m_lock);
        return m_started;
    }

private:
    // The path is recorded before any waiting, so started lists held and unheld jobs alike in
    // start order. For example, with a rule picking "/left/", a "/next/" path is recorded and
    // continues at once, while a "/left/" path waits here until open.
    void pass(const QString& path) {
        QMutexLocker lock(&m_lock);
        m_started.append(path);
        // The loop also absorbs spurious wakeups; an empty m_holds counts as holding every path.
        while (!m_open && (!m_holds || m_holds(path)))
            m_opened.wait(&m_lock);
    }

    std::function<bool(const QString&)> m_holds;
    // Mutable so that the const started can lock it.
    mutable QMutex m_lock;
    QWaitCondition m_opened;
    QStringList m_started;
    bool m_open = false;
};

class ShellListThumbnailsTest : public testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(m_dir.isValid()); }

    QString path(const QString& name) const { return m_dir.path() + u'/' + name; }

    // Numbers are zero-padded to three digits, so name order equals number order (p007 before
    // p010). Each picture is a 64x48 red PNG.
    void makeFolder(const QString& name, int pictures) {
        ASSERT_TRUE(QDir(m_dir.path()).mkdir(name));
        for (int i = 0; i < pictures; ++i)
            ASSERT_TRUE(
                writePicture(path(QString("%1/p%2.png").arg(name).arg(i, 3, 10, QChar('0'))),
                             {64, 48}, Qt::red, "png"));
    }

    // A list in the thumbnail style, on screen.
    void showList(ShellList& list, QSize size = {700, 500}) {
        // Type table and style are set before showing, so the first fill already uses the
        // thumbnail style.
        list.setFileTypeTable(shippedFileTypes());
        list.setViewStyle(ShellList::Thumbnails);
        list.resize(size);
        list.show();
        // Waits for exposure so the view has a size and paints, which it needs to report rows on
        // screen.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&list));
    }

    static QIcon iconOf(const ShellList& list, int row) {
        // Reads the decoration straight from the inner QListView's model, i.e. the icon the view
        // paints.
        const QAbstractItemModel* model = list.findChild<QListView*>()->model();
        return model->data(model->index(row, 0), Qt::DecorationRole).value<QIcon>();
    }

    static int rowOf(const ShellList& list, const QString& name) {
        for (int row = 0; row < list.itemCount(); ++row) {
            if (QFileInfo(list.path(row)).fileName() == name)
                return row;
        }
        // -1 when no row has that file name; callers assert the row is not negative.
        return -1;
    }

    // Gives the thumbnail cache a home of its own, so tests find their failure records and an
    // empty cache folder there.
    PrivateCacheHome m_cacheHome;
    QTemporaryDir m_dir;
};

TEST_F(ShellListThumbnailsTest, PicturesShowThemselvesOtherFilesTheirTypeIcon) {
    if (!hasConvert())
        GTEST_SKIP() << "ImageMagick's convert draws the Targa, PCX and Photoshop pictures";
    struct Case {
        const char* name;
        QSize size;
        const char* color;
        bool thumbnail;
    };
    // Four picture formats of different proportions must become thumbnails; the text file and the
    // undecodable JPEG must keep type icons.
    const Case cases[] = {
        {"wide.png", {300, 150}, "red", true},   {"truecolor.tga", {120, 160}, "lime", true},
        {"paint.pcx", {200, 200}, "blue", true}, {"layers.psd", {400, 100}, "yellow", true},
        {"notes.txt", {}, nullptr, false},       {"broken.jpg", {}, nullptr, false},
    };
    for (const Case& c : cases) {
        if (c.thumbnail) {
            ASSERT_TRUE(convertPicture(path(c.name), c.size, c.color)) << c.name;
        }
    }
    QFile text(path("notes.txt"));
    ASSERT_TRUE(text.open(QIODevice::WriteOnly));
    text.write("hello\n");
    text.close();
    QFile broken(path("broken.jpg"));
    ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
    // Starts with JPEG marker bytes and then 300 filler bytes, so it looks like a JPEG by name and
    // start but does not decode.
    broken.write(QByteArray("\xFF\xD8\xFF\xDB", 4) + QByteArray(300, '\x11'));
    broken.close();

    ShellList list;
    showList(list);
    // The spies are attached before setFolder so no emission is missed.
    QSignalSpy filled(&list, &ShellList::fillComplete);
    QSignalSpy idle(&list, &ShellList::thumbnailsIdle);
    list.setFolder(m_dir.path());
    ASSERT_TRUE(filled.wait(Timeout));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !list.isMakingThumbnails(); }, Timeout));
    // Once work has stopped, thumbnailsIdle must have fired at least once.
    EXPECT_FALSE(idle.isEmpty());

    const int iconSide = list.findChild<QListView*>()->iconSize().width();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const int row = rowOf(list, c.name);
        ASSERT_GE(row, 0);
        const QImage shown = iconOf(list, row).pixmap(iconSide, iconSide).toImage();
        if (c.thumbnail) {
            // With a side of 96, for example, 300x150 gives 96x48 and 400x100 gives 96x24. One
            // pixel of slack allows for rounding.
            const QSize expected = c.size.scaled(iconSide, iconSide, Qt::KeepAspectRatio);
            EXPECT_LE(qAbs(shown.width() - expected.width()), 1);
            EXPECT_LE(qAbs(shown.height() - expected.height()), 1);
            EXPECT_EQ(QColor(shown.pixel(shown.width() / 2, shown.height() / 2)), QColor(c.color));
        } else {
            EXPECT_EQ(shown,
                      ShellServices::iconOfName(c.name).pixmap(iconSide, iconSide).toImage());
        }
    }
    // Thumbnails of any proportions take the whole icon square, so names stand at one height.
    struct Delegate : IconItemDelegate {
        using IconItemDelegate::IconItemDelegate;
        using IconItemDelegate::initStyleOption;
    } delegate;
    // The subclass only exposes the protected initStyleOption, to read the decoration size the
    // delegate sets for wide, tall and non-picture rows.
    auto* view = list.findChild<QListView*>();
    for (const char* name : {"wide.png", "truecolor.tga", "notes.txt"}) {
        QStyleOptionViewItem option;
        option.decorationSize = view->iconSize();
        delegate.initStyleOption(&option, view->model()->index(rowOf(list, name), 0));
        EXPECT_EQ(option.decorationSize, view->iconSize()) << name;
    }

    // The broken picture is remembered as a failure; the text file is not looked at.
    const ThumbnailCache cache(m_cacheHome.thumbnails());
    // Failures are kept under the file's URI in the cache. The text file has no record because no
    // thumbnail was attempted for it.
    EXPECT_TRUE(QFile::exists(cache.failurePath(ThumbnailCache::uriOf(path("broken.jpg")))));
    EXPECT_FALSE(QFile::exists(cache.failurePath(ThumbnailCache::uriOf(path("notes.txt")))));

    // The other styles show type icons and make none.
    list.setViewStyle(ShellList::Details);
    // Switching style stops thumbnail work at once, with no wait.
    EXPECT_FALSE(list.isMakingThumbnails());
    const int row = rowOf(list, "wide.png");
    EXPECT_EQ(iconOf(list, row).pixmap(32, 32).toImage(),
              ShellServices::iconOfName("wide.png").pixmap(32, 32).toImage());
}

TEST_F(ShellListThumbnailsTest, OtherStylesMakeNoThumbnails) {
    makeFolder("pictures", 5);
    // An empty rule holds every job, so any job queued by these styles would show in started.
    Gate gate;
    for (const ShellList::ViewStyle style :
         {ShellList::Details, ShellList::List, ShellList::LargeIcons, ShellList::SmallIcons}) {
        ShellList list;
        list.setFileTypeTable(shippedFileTypes());
        list.setViewStyle(style);
        list.show();
        QSignalSpy filled(&list, &ShellList::fillComplete);
        list.setFolder(path("pictures"));
        ASSERT_TRUE(filled.wait(Timeout));
        // Streams the enum as its number, naming the failing style.
        EXPECT_FALSE(list.isMakingThumbnails()) << style;
    }
    EXPECT_TRUE(gate.started().isEmpty());
    // Not even the cache folder may be created when no thumbnail was asked for.
    EXPECT_FALSE(QFile::exists(m_cacheHome.thumbnails()));
}

TEST_F(ShellListThumbnailsTest, LeavingAFolderDropsItsWork) {
    constexpr int Pictures = 40;
    makeFolder("left", Pictures);
    makeFolder("next", 2);
    // Only the first folder's jobs are held, so the second folder's jobs run freely once queued.
    Gate gate([](const QString& path) { return path.contains("/left/"); });
    ShellList list;
    showList(list);
    list.setFolder(path("left"));
    // Waiting until a left job sits in the hook ensures the folder is left while work is in
    // flight.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !gate.started().isEmpty(); }, Timeout));

    QSignalSpy filled(&list, &ShellList::fillComplete);
    // The folder changes before the gate opens, so the held left jobs finish only after the list
    // has moved on.
    list.setFolder(path("next"));
    gate.open();
    ASSERT_TRUE(filled.wait(Timeout));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !list.isMakingThumbnails(); }, Timeout));
    ASSERT_EQ(list.itemCount(), 2);
    for (int row = 0; row < 2; ++row) {
        const QImage shown = iconOf(list, row).pixmap(96, 96).toImage();
        // The 64x48 pictures come back at their own size from a 96 request.
        EXPECT_EQ(shown.size(), QSize(64, 48)); // small pictures are not blown up
        EXPECT_EQ(QColor(shown.pixel(32, 24)), QColor(Qt::red));
    }

    // Of the folder left, only the jobs running when it was left ran at all, and none of
    // their thumbnails reached the list.
    const QStringList started = gate.started();
    const qsizetype fromLeft = started.filter("/left/").size();
    EXPECT_EQ(started.filter("/next/").size(), 2);
    EXPECT_GE(fromLeft, 1);
    // At most one held job per worker is expected, with the worker count taken as
    // idealThreadCount, and never all 40.
    EXPECT_LE(fromLeft, QThread::idealThreadCount());
    EXPECT_LT(fromLeft, Pictures);
}

TEST_F(ShellListThumbnailsTest, RowsOnScreenComeBeforeTheRest) {
    constexpr int Pictures = 120;
    makeFolder("many", Pictures);
    // Holds every job until the rows on screen are known, so the start order shows the priority.
    Gate gate([](const QString&) { return true; });
    ShellList list;
    // A small window with 120 pictures makes the list scroll.
    showList(list, {400, 300});
    QSignalSpy filled(&list, &ShellList::fillComplete);
    list.setFolder(path("many"));
    ASSERT_TRUE(filled.wait(Timeout));
    auto* view = list.findChild<QListView*>();
    ASSERT_TRUE(QTest::qWaitFor([&] { return view->verticalScrollBar()->maximum() > 0; }, Timeout));
    // Painted after the scroll, the list tells the rows on screen; a timer started after that
    // paint runs after the list has told them.
    bool painted = false;
    struct PaintSpy : QObject {
        bool* painted;
        // Only notes paint events and returns false, so the viewport still paints.
        bool eventFilter(QObject*, QEvent* event) override {
            if (event->type() == QEvent::Paint)
                *painted = true;
            return false;
        }
    } spy;
    spy.painted = &painted;
    view->viewport()->installEventFilter(&spy);
    view->scrollToBottom();
    // Reset after scrolling, so only a paint after the scroll counts.
    painted = false;
    ASSERT_TRUE(QTest::qWaitFor([&] { return painted; }, Timeout));
    bool told = false;
    // A zero timer queued after that paint runs once control returns to the event loop, after the
    // list has reported its rows.
    QTimer::singleShot(0, [&] { told = true; });
    ASSERT_TRUE(QTest::qWaitFor([&] { return told; }, Timeout));

    QStringList onScreen;
    for (int row = 0; row < list.itemCount(); ++row) {
        if (view->viewport()->rect().intersects(view->visualRect(view->model()->index(row, 0))))
            onScreen.append(list.path(row));
    }
    ASSERT_FALSE(onScreen.isEmpty());
    // The first picture must be off screen after scrolling to the bottom; otherwise name order
    // alone could pass the check below.
    ASSERT_FALSE(onScreen.contains(path("many/p000.png")));
    gate.open();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !list.isMakingThumbnails(); }, Timeout));
    ASSERT_EQ(gate.started().size(), Pictures);

    // The jobs already running when the rows were told, then the rows on screen.
    const QStringList started = gate.started();
    const int running = QThread::idealThreadCount();
    // The first `running` starts were taken before the rows were told, and the visible rows must
    // come right after. For example, with 8 threads and 12 visible rows, each visible path lies in
    // started[8..19] or among the first 8.
    const QStringList next = started.mid(running, onScreen.size());
    for (const QString& name : onScreen)
        EXPECT_TRUE(next.contains(name) || started.indexOf(name) < running) << name.toStdString();
}

} // namespace
