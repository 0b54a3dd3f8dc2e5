#pragma once

#include <QString>
#include <functional>

class QWidget;

// Every message box of the program goes through here, so that tests can record the
// messages instead of blocking on a modal box.
class UserMessages {
public:
    using Sink = std::function<void(QWidget* parent, const QString& text)>;

    // A modal message box with the application's title and an OK button.
    static void show(QWidget* parent, const QString& text);

    // Replaces the message boxes; an empty sink brings them back.
    static void setSink(Sink sink);
};
