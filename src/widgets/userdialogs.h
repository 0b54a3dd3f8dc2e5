#pragma once

#include <QFont>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

class QPrinter;
class QWidget;

// Every modal dialog the program asks the user through: message boxes, the save dialog, the
// print dialog and the font dialog. Tests replace them with scripted answers so that nothing
// blocks on a modal window.
class UserDialogs {
public:
    struct SaveRequest {
        QString title;
        QString folder;   // initial folder
        QString fileName; // preset file name, may be empty
        QString filter;   // e.g. "All (*)"
        QString defaultSuffix;
        // When set, receives the filter the file was saved under (one of `filter`'s).
        QString* chosenFilter = nullptr;
    };

    struct OpenRequest {
        QString title;
        QString filter; // e.g. "Music (*.mp3 *.wav)"
        bool several = false;
    };

    struct Handlers {
        std::function<void(const QString& text, const QString& title)> message;
        // Empty result: cancelled.
        std::function<QString(const SaveRequest&)> saveFileName;
        // False: cancelled; otherwise the printer is set up to print.
        std::function<bool(QPrinter&)> printer;
        // nullopt: cancelled.
        std::function<std::optional<QFont>(const QFont& initial)> font;
        // Empty result: cancelled.
        std::function<QString(const QString& caption)> folder;
        // Empty result: cancelled.
        std::function<QString(const QString& caption, const QString& prompt,
                              const QString& proposal)>
            text;
        // A question answered Yes (true) or No.
        std::function<bool(const QString& text)> question;
        // nullopt: cancelled.
        std::function<std::optional<QString>(const QString& caption, const QString& prompt)>
            password;
        // Empty result: cancelled.
        std::function<QStringList(const OpenRequest&)> openFileNames;
    };

    // A modal information box; `title` defaults to the application's name.
    static void message(QWidget* parent, const QString& text, const QString& title = {});
    static QString saveFileName(QWidget* parent, const SaveRequest& request);
    static bool choosePrinter(QWidget* parent, QPrinter& printer);
    static std::optional<QFont> chooseFont(QWidget* parent, const QFont& initial);
    static QString chooseFolder(QWidget* parent, const QString& caption);
    // A line of text, starting as `proposal`; empty when cancelled.
    static QString askText(QWidget* parent, const QString& caption, const QString& prompt,
                           const QString& proposal);
    // Yes or No, with the question icon, or the warning icon when `warning`.
    static bool askYesNo(QWidget* parent, const QString& text, bool warning = false);
    // A line typed with its characters masked; nullopt when cancelled.
    static std::optional<QString> askPassword(QWidget* parent, const QString& caption,
                                              const QString& prompt);

    // Existing files chosen to open, in the order the dialog gives them; empty when cancelled.
    static QStringList openFileNames(QWidget* parent, const OpenRequest& request);

    // Replaces the dialogs that have a handler; default-constructed handlers bring the real
    // dialogs back.
    static void setHandlers(Handlers handlers);
};
