/*
 * Gives the media tests one shared set of small files, made once for the whole suite by ffmpeg
 * into one temporary folder, and helpers to show a player, open a file, wait for a play state and
 * judge a grabbed frame. SetUpTestSuite records in s_made whether every file was made, and each
 * test's SetUp stops at once when it was not, so a missing ffmpeg shows up as one clear failure
 * per test. Players use the null audio output, so nothing is heard.
 */
#pragma once

#include "ffmpegfiles.h"
#include "temporaryfolder.h"
#include "widgets/mediaplayer.h"

#include <QDir>
#include <QProcess>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>

// Lets gtest print a QStringList as [a, b] in failure messages, e.g. when two event logs differ.
inline void PrintTo(const QStringList& list, std::ostream* out) {
    *out << '[' << list.join(", ").toStdString() << ']';
}

// Tiny media files made once per suite by ffmpeg from its generated sources, and players that
// play silently.
class MediaFixture : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        MediaPlayer::setAudioOutputs("null");
        s_folder = std::make_unique<TemporaryFolder>();
        const QString clip = file("clip.mp4");
        // The && chain stops at the first ffmpeg run that fails; clip.mp4 is one second of 64x48
        // video with a tone, long.mp4 four seconds of 80x60 video only, tags.mp3 half a second of
        // tagged audio, and cover.mp3 that audio with the red cover.png attached as its picture.
        s_made = runFfmpeg({"-f", "lavfi", "-i", "testsrc=size=64x48:rate=25:duration=1", "-f",
                            "lavfi", "-i", "sine=frequency=440:duration=1", "-c:v", "libx264",
                            "-pix_fmt", "yuv420p", "-c:a", "aac", "-shortest", clip}) &&
                 runFfmpeg({"-f", "lavfi", "-i", "testsrc=size=80x60:rate=25:duration=4", "-c:v",
                            "libx264", "-pix_fmt", "yuv420p", file("long.mp4")}) &&
                 runFfmpeg({"-f", "lavfi", "-i", "sine=duration=0.5", "-metadata",
                            "title=Tiny Tune", "-metadata", "artist=Test Artist", "-metadata",
                            "album=Test Album", "-c:a", "libmp3lame", file("tags.mp3")}) &&
                 runFfmpeg({"-f", "lavfi", "-i", "color=red:size=32x32", "-frames:v", "1",
                            file("cover.png")}) &&
                 runFfmpeg({"-i", file("tags.mp3"), "-i", file("cover.png"), "-map", "0:a", "-map",
                            "1:v", "-c:a", "copy", "-c:v", "png", "-disposition:v", "attached_pic",
                            file("cover.mp3")});
        // Plain text under a video name, for the open-failure tests.
        QFile text(file("notes.mp4"));
        s_made = s_made && text.open(QIODevice::WriteOnly) && text.write("just some text\n") > 0;
        text.close();
        // The index of an MP4 from ffmpeg is at its end: a file cut short has none.
        QFile whole(clip);
        QFile cut(file("cut.mp4"));
        s_made = s_made && whole.open(QIODevice::ReadOnly) && cut.open(QIODevice::WriteOnly) &&
                 cut.write(whole.read(whole.size() / 2)) > 0;
    }
    static void TearDownTestSuite() { s_folder.reset(); }

    void SetUp() override { ASSERT_TRUE(s_made) << "ffmpeg could not make the media files"; }

    static QString folder() { return s_folder->path(); }
    static QString file(const QString& name) { return s_folder->filePath(name); }

    // A player shown on screen, as pictures are only drawn there.
    static std::unique_ptr<MediaPlayer> shownPlayer() {
        auto player = std::make_unique<MediaPlayer>();
        player->resize(320, 280);
        player->show();
        return player;
    }
    static void open(MediaPlayer& player, const QString& path) {
        player.setFileName(path);
        player.Open();
    }
    static bool waitForState(MediaPlayer& player, int state) {
        return QTest::qWaitFor([&] { return player.playState() == state; }, 10000);
    }
    // Whether most of the picture is neither black nor empty: testsrc is all colour bars.
    static bool isColourful(const QImage& picture) {
        if (picture.isNull())
            return false;
        const QImage image = picture.convertToFormat(QImage::Format_RGB32);
        qint64 lit = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                lit += qGray(image.pixel(x, y)) > 40 ? 1 : 0;
        // More than half the pixels must have a grey above 40; for 64x48 that is over 1536 of
        // 3072.
        return lit * 2 > qint64(image.width()) * image.height();
    }

private:
    static inline std::unique_ptr<TemporaryFolder> s_folder;
    static inline bool s_made = false;
};
