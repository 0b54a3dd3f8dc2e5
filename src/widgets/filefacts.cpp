#include "widgets/filefacts.h"

#include "loaders/localpath.h"

#include <QLocale>
#include <sys/stat.h>

FileFacts fileFacts(const QString& path) {
    const std::filesystem::path file = localPath(path);
    struct stat info {};
    FileFacts facts;
    facts.found = ::stat(file.c_str(), &info) == 0 || ::lstat(file.c_str(), &info) == 0;
    if (facts.found) {
        facts.size = qint64(info.st_size);
        facts.modified = QDateTime::fromMSecsSinceEpoch(qint64(info.st_mtim.tv_sec) * 1000 +
                                                        info.st_mtim.tv_nsec / 1000000);
    }
    return facts;
}

QString fileTimeText(const QDateTime& time) {
    const QLocale locale = QLocale::system();
    if (!time.isValid())
        return locale.toString(QTime(0, 0), QLocale::ShortFormat);
    if (time.time() == QTime(0, 0))
        return locale.toString(time.date(), QLocale::ShortFormat);
    return locale.toString(time, QLocale::ShortFormat);
}

QDate dayOfFileTimeText(const QString& text) {
    const QLocale locale = QLocale::system();
    const qsizetype blank = text.indexOf(u' ');
    if (blank < 0)
        return {};
    const QDate day = locale.toDate(text.left(blank), QLocale::ShortFormat);
    if (day.isValid())
        return day;
    const QDateTime time = locale.toDateTime(text, QLocale::ShortFormat);
    return time.isValid() ? time.date() : locale.toDate(text, QLocale::ShortFormat);
}
