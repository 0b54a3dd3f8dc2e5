// The first frame of a video in the media panel against mpv's own:
//   xvfb-run -a videofirstframe_bench [RUNS]
// A 10 s 1080p H.264 MP4 with AAC sound is made with ffmpeg in the temp folder. The time from
// showFile to firstFrameShown is taken RUNS times (default 5) in one panel on screen, the first
// time with libmpv loaded and the player made; `mpv --vo=null --ao=null --frames=1 FILE` runs
// as many times as a child process. The medians count; the first time is printed too, and the
// longest stall of the window's thread while opening.
#include "childtime.h"
#include "heartbeat.h"
#include "quiethost.h"
#include "viewers/media/mediapanel.h"
#include "widgets/mediaplayer.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

double medianOf(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

bool makeVideo(const QString& path) {
    QProcess ffmpeg;
    ffmpeg.start("ffmpeg",
                 {"-v",        "error",   "-nostdin", "-y",
                  "-f",        "lavfi",   "-i",       "testsrc2=size=1920x1080:rate=25:duration=10",
                  "-f",        "lavfi",   "-i",       "sine=frequency=440:duration=10",
                  "-c:v",      "libx264", "-preset",  "veryfast",
                  "-pix_fmt",  "yuv420p", "-c:a",     "aac",
                  "-shortest", path});
    return ffmpeg.waitForFinished(600000) && ffmpeg.exitStatus() == QProcess::NormalExit &&
           ffmpeg.exitCode() == 0;
}

} // namespace

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    const int runs = argc > 1 ? std::max(1, QString(argv[1]).toInt()) : 5;
    QTemporaryDir folder;
    const QString video = folder.filePath("video1080.mp4");
    if (!folder.isValid() || !makeVideo(video)) {
        std::fprintf(stderr, "videofirstframe_bench: ffmpeg could not make the video\n");
        return 1;
    }
    MediaPlayer::setAudioOutputs("null");

    // One panel, as in the program: the first video also loads libmpv and sets up the player
    // and its OpenGL; the later ones reuse them.
    std::vector<double> ours;
    qint64 longestStall = 0;
    bool openGl = false;
    QuietHost host;
    MediaPanel panel(&host, nullptr);
    panel.resize(1280, 800);
    panel.show();
    if (!QTest::qWaitForWindowExposed(&panel)) {
        std::fprintf(stderr, "videofirstframe_bench: the window is not shown\n");
        return 1;
    }
    for (int i = 0; i < runs; ++i) {
        Heartbeat heartbeat;
        heartbeat.start();
        QElapsedTimer clock;
        clock.start();
        panel.showFile(video);
        QSignalSpy frame(panel.wmp, &MediaPlayer::firstFrameShown);
        if (!frame.wait(30000)) {
            std::fprintf(stderr, "videofirstframe_bench: no frame was shown\n");
            return 1;
        }
        ours.push_back(double(clock.nsecsElapsed()) / 1e9);
        longestStall = std::max(longestStall, heartbeat.longest());
        openGl = panel.wmp->usesOpenGl();
        panel.closeFile();
    }

    std::vector<double> theirs;
    for (int i = 0; i < runs; ++i) {
        const double seconds = childSeconds(
            {"mpv", "--no-config", "--vo=null", "--ao=null", "--frames=1", video.toStdString()});
        if (seconds < 0) {
            theirs.clear();
            break;
        }
        theirs.push_back(seconds);
    }

    const double oursMs = medianOf(ours) * 1e3;
    std::printf("video=1920x1080 h264 10s renderer=%s runs=%d\n", openGl ? "opengl" : "software",
                runs);
    if (theirs.empty()) {
        std::printf("lumetra_ms=%.1f mpv_ms=n/a ratio=n/a\n", oursMs);
    } else {
        const double theirsMs = medianOf(theirs) * 1e3;
        std::printf("lumetra_ms=%.1f mpv_ms=%.1f lumetra/mpv=%.2f\n", oursMs, theirsMs,
                    oursMs / theirsMs);
    }
    std::printf("lumetra_first_video_ms=%.1f (libmpv loaded, player made)\n", ours.front() * 1e3);
    std::printf("longest_stall_ms=%lld\n", static_cast<long long>(longestStall));
    return 0;
}
