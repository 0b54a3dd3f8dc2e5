#pragma once

// Shared by the picture benchmarks: photo-like pictures, programs timed by wall clock, medians.
#include "childtime.h"

#include <QByteArrayList>
#include <QFileInfo>
#include <QImage>
#include <QStandardPaths>
#include <QStringList>
#include <algorithm>
#include <chrono>
#include <cmath>
#include <fcntl.h>
#include <initializer_list>
#include <spawn.h>
#include <sys/wait.h>
#include <vector>

extern char** environ;

namespace imagebench {

// Shading, sharp-edged patches and sensor-like noise: encoders find about as much to code as
// in a photo, so decoders do about as much work as on one.
inline QImage photoLike(int width, int height, unsigned seed = 1) {
    QImage image(width, height, QImage::Format_RGB32);
    if (image.isNull())
        return image;
    // Shading varies slowly along each axis; precomputing it keeps the fill fast.
    std::vector<int> columns(static_cast<std::size_t>(width) * 3);
    std::vector<int> rows(static_cast<std::size_t>(height) * 3);
    for (int c = 0; c < 3; ++c) {
        for (int x = 0; x < width; ++x)
            columns[x * 3 + c] = int(50 * std::sin(x * (0.0011 + 0.0004 * c) + c) +
                                     12 * std::sin(x * (0.021 + 0.005 * c)));
        for (int y = 0; y < height; ++y)
            rows[y * 3 + c] = int(45 * std::cos(y * (0.0016 + 0.0003 * c) + 2 * c) +
                                  10 * std::sin(y * (0.017 + 0.004 * c)));
    }
    unsigned noise = seed * 2654435761u + 1;
    for (int y = 0; y < height; ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < width; ++x) {
            // Patches of a few hundred pixels with their own brightness give hard edges.
            const unsigned patch = ((x / 283) * 7919u) ^ ((y / 197) * 104729u) ^ seed;
            const int lift = int((patch * 2246822519u) >> 26) - 32;
            int value[3];
            for (int c = 0; c < 3; ++c) {
                noise = noise * 1664525u + 1013904223u;
                const int grain = int((noise >> 24) & 15) + int((noise >> 16) & 15) - 15;
                value[c] =
                    std::clamp(118 + columns[x * 3 + c] + rows[y * 3 + c] + lift + grain, 0, 255);
            }
            line[x] = qRgb(value[0], value[1], value[2]);
        }
    }
    return image;
}

inline double medianOf(std::vector<double> values) {
    if (values.empty())
        return -1;
    std::sort(values.begin(), values.end());
    const std::size_t middle = values.size() / 2;
    return values.size() % 2 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

inline double millisecondsSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
        .count();
}

// The first of the programs that exists, as a full path; empty when none does. An absolute
// name comes first so that a wrapper earlier in PATH adds no shell start to the figures.
inline QString findTool(std::initializer_list<const char*> names) {
    for (const char* name : names) {
        const QString path = QString::fromLocal8Bit(name);
        const QFileInfo info(path);
        if (info.isAbsolute()) {
            if (info.isExecutable())
                return path;
            continue;
        }
        if (const QString found = QStandardPaths::findExecutable(path); !found.isEmpty())
            return found;
    }
    return {};
}

// Wall time in milliseconds of a program run to its end with its output discarded, start-up
// included; negative when it could not be started or failed.
inline double timeProgram(const QStringList& command) {
    std::vector<std::string> words;
    for (const QString& word : command)
        words.push_back(word.toLocal8Bit().toStdString());
    const double seconds = childSeconds(words);
    return seconds < 0 ? -1 : seconds * 1000.0;
}

// Medians of several figures gathered run by run; a failed run makes the median negative.
struct Samples {
    std::vector<double> values;
    bool failed = false;

    void add(double milliseconds) {
        if (milliseconds < 0)
            failed = true;
        else
            values.push_back(milliseconds);
    }
    double median() const { return failed ? -1 : medianOf(values); }
};

} // namespace imagebench
