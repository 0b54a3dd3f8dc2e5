#pragma once

#include <QDate>
#include <QDateTime>
#include <QString>

// What the status bar and the file lists say of a file: its size and modification time, as a
// directory listing reports them (a link by its target, a dangling link as itself).
struct FileFacts {
    bool found = false;
    qint64 size = 0;
    QDateTime modified; // invalid when the file was not found
};

FileFacts fileFacts(const QString& path);

// Date and time in the system's short formats: midnight shows the date alone, an invalid time
// the time 0:00 alone.
QString fileTimeText(const QDateTime& time);

// The day of a text written by fileTimeText: the part before the first blank read as a short
// date, or, where the short date format itself holds blanks, the whole text read back. Invalid
// when the text is neither.
QDate dayOfFileTimeText(const QString& text);
