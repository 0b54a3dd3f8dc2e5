/*
 * Base fixture for the UI tests. It creates an image panel on a recording host and shows it with a
 * 500 x 400 picture box. Its helpers make test files in a temporary folder, resize the box, and
 * show a file, waiting until its decode ends.
 */
#pragma once

#include "recordinghost.h"
#include "temporaryfolder.h"
#include "viewers/image/imagepanel.h"
#include "viewers/image/picturebox.h"
#include "viewers/paneltoolbar.h"

#include <QAction>
#include <QFile>
#include <QImage>
#include <QTest>
#include <cstdlib>
#include <gtest/gtest.h>
#include <memory>
#include <string>

inline bool commandExists(const char* name) {
    // Uses the shell's command -v, so a program counts as present when it is on the search path.
    return std::system((std::string("command -v ") + name + " >/dev/null 2>&1").c_str()) == 0;
}

// The image panel alone, with its picture box sized as the test needs.
class ImagePanelTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Nothing can be written without the temporary folder, so the test stops here.
        ASSERT_TRUE(m_folder.isValid());
        m_panel = std::make_unique<ImagePanel>(&m_host);
        m_panel->show();
        setBoxSize(QSize(500, 400));
    }

    void setBoxSize(QSize box) {
        // The panel is made taller by the toolbar's height, so the box itself gets the requested
        // height.
        m_panel->resize(box.width(), box.height() + m_panel->tbimg->sizeHint().height());
        (void)QTest::qWaitFor([&] { return m_panel->sboximg->size() == box; }, 2000);
        // The wait's result is ignored. This assertion reports a box that never reached the size.
        ASSERT_EQ(m_panel->sboximg->size(), box);
    }

    QString makePicture(const QString& name, QSize size, const char* format = nullptr) {
        QImage picture(size, QImage::Format_RGB32);
        picture.fill(Qt::darkCyan);
        const QString path = m_folder.filePath(name);
        // The picture is one flat colour, since the tests that use it need only its size and
        // format.
        EXPECT_TRUE(picture.save(path, format));
        return path;
    }

    QString makeFile(const QString& name, const QByteArray& bytes) {
        QFile file(m_folder.filePath(name));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        // The file is closed, and its bytes written out, when it goes out of scope on return.
        return file.fileName();
    }

    // Shows the file and waits until the decode is over.
    void show(const QString& path, lumetra::ImageLoader loader, int format = 0, int page = 0) {
        // ShowImage reads the path from the host, so the path is set first. In ShowImage's
        // arguments the page comes before the format.
        m_host.m_file = path;
        m_panel->ShowImage(loader, page, format);
        ASSERT_TRUE(QTest::qWaitFor([&] { return !m_panel->isDecoding(); }, 10000));
    }

    void showPng(const QString& path) { show(path, lumetra::ImageLoader::LibraryImage, 4); }

    void chooseActualSize() {
        m_panel->ActualSize1->trigger();
        EXPECT_TRUE(m_panel->ActualSize1->isChecked());
    }

    // Members are destroyed in reverse order: the panel, which holds the host's address, goes
    // first, and the folder goes last.
    TemporaryFolder m_folder;
    RecordingHost m_host;
    std::unique_ptr<ImagePanel> m_panel;
};
