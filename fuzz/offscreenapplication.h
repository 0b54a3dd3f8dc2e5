#pragma once

#include <QGuiApplication>

// Fonts (text of documents and metafiles) need a GUI application; a fuzz target makes one,
// without a display, before its first input.
inline QGuiApplication* makeOffscreenApplication() {
    static int argc = 1;
    static char name[] = "fuzz";
    static char* argv[] = {name, nullptr};
    qputenv("QT_QPA_PLATFORM", "offscreen");
    return new QGuiApplication(argc, argv);
}
