/*
 * Builds a read-only form from a single lstat call, so a link is described as itself rather than
 * as its target. The constructor normalizes the path, sets the window title, and then either fills
 * the rows through addFields and addField or shows the lstat error. For a folder, addFields
 * creates a FolderSizeCounter. showEvent starts it, showTally writes its progress and result into
 * the size row, and done() cancels it when the dialog closes.
 */
#include "widgets/propertiesdialog.h"

#include "loaders/localpath.h"
#include "widgets/filefacts.h"
#include "widgets/foldersizecounter.h"
#include "widgets/propertytexts.h"
#include "widgets/shellservices.h"

#include <QDateTime>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QVBoxLayout>
#include <cerrno>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

namespace {

QDateTime timeOf(const timespec& time) {
    // The nanoseconds are truncated to milliseconds; for example, 5 s and 999999999 ns give 5999
    // ms.
    return QDateTime::fromMSecsSinceEpoch(qint64(time.tv_sec) * 1000 + time.tv_nsec / 1000000);
}

// The link's target as stored, which may be relative and need not exist.
QString linkTarget(const std::filesystem::path& link) {
    // readlink writes no terminating null and returns the byte count, so the string is cut to that
    // length; an error leaves an empty target.
    std::string target(PATH_MAX, '\0');
    const ssize_t length = ::readlink(link.c_str(), target.data(), target.size());
    target.resize(length < 0 ? 0 : std::size_t(length));
    return fromLocalPath(target);
}

QString countText(qint64 count, const char* one, const char* many) {
    // one is used only for exactly 1, so the results read "0 files", "1 file", "2 files".
    return QString("%1 %2").arg(count).arg(count == 1 ? one : many);
}

} // namespace

PropertiesDialog::PropertiesDialog(const QString& path, std::string_view codePage, QWidget* parent)
    : QDialog(parent), m_fields(new QFormLayout) {
    // A trailing slash names the same entry but would leave it without a name.
    std::filesystem::path file = localPath(path);
    // Example: "/a/b/" has the relative path "a/b/" but an empty filename, so it becomes "/a/b".
    // The root "/" has no relative path and is kept as it is.
    if (file.has_relative_path() && !file.has_filename())
        file = file.parent_path();
    const QString entry = fromLocalPath(file.native());
    // A path with no filename, such as "/", uses the whole path as its name.
    const QString name = file.has_filename()
                             ? readablePath(fromLocalPath(file.filename().native()), codePage)
                             : readablePath(entry, codePage);
    setWindowTitle(name + " Properties");

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(m_fields);
    struct stat info {};
    // lstat does not follow a link, so the rows describe the link and the Target row shows where
    // it points.
    if (::lstat(file.c_str(), &info) == 0) {
        addField("Name:", name, "name");
        addFields(entry, info, codePage);
    } else {
        // errno is read straight after the failing lstat, before any other call can change it.
        const std::string reason = std::generic_category().message(errno);
        auto* error =
            new QLabel(QString("Cannot read the properties of %1: %2")
                           .arg(readablePath(entry, codePage), QString::fromStdString(reason)),
                       this);
        error->setObjectName("error");
        error->setWordWrap(true);
        layout->addWidget(error);
    }
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
}

void PropertiesDialog::addFields(const QString& path, const struct stat& info,
                                 std::string_view codePage) {
    const std::filesystem::path file = localPath(path);
    addField("Type:", ShellServices::typeName(path), "type");
    // The root has no relative path, so it gets no Location row.
    if (file.has_relative_path())
        addField("Location:", readablePath(fromLocalPath(file.parent_path().native()), codePage),
                 "location");
    if (S_ISLNK(info.st_mode))
        addField("Target:", readablePath(linkTarget(file), codePage), "target");
    if (S_ISDIR(info.st_mode)) {
        // The row starts empty; showTally fills it, first with zero counts and then with each
        // report from the counter.
        m_size = addField("Size:", QString(), "size");
        m_counter = new FolderSizeCounter(path, this);
        connect(m_counter, &FolderSizeCounter::progressed, this,
                [this](const FolderTally& tally) { showTally(tally, "counting..."); });
        connect(m_counter, &FolderSizeCounter::finished, this,
                [this](const FolderTally& tally, bool complete) {
                    showTally(tally, complete ? "complete" : "stopped");
                });
        showTally({}, "counting...");
    } else {
        m_size = addField("Size:", sizeText(info.st_size), "size");
    }
    // st_mtim and st_atim carry nanoseconds, which timeOf reduces to milliseconds.
    addField("Modified:", fileTimeText(timeOf(info.st_mtim)), "modified");
    addField("Accessed:", fileTimeText(timeOf(info.st_atim)), "accessed");
    addField("Permissions:", permissionText(info.st_mode), "permissions");
    addField("Owner:", ownerName(info.st_uid), "owner");
    addField("Group:", groupName(info.st_gid), "group");
}

QLabel* PropertiesDialog::addField(const QString& caption, const QString& value,
                                   const QString& name) {
    auto* label = new QLabel(value, this);
    label->setObjectName(name);
    label->setTextFormat(Qt::PlainText);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_fields->addRow(caption, label);
    return label;
}

void PropertiesDialog::showTally(const FolderTally& tally, const QString& state) {
    QString text = QString("%1 in %2, %3")
                       .arg(sizeText(tally.bytes), countText(tally.files, "file", "files"),
                            countText(tally.folders, "folder", "folders"));
    if (tally.unreadable > 0)
        text += ", " + countText(tally.unreadable, "folder", "folders") + " not readable";
    // The state follows in brackets, for example "(counting...)", or "(stopped)" when the count
    // did not finish.
    m_size->setText(text + " (" + state + ")");
}

void PropertiesDialog::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (m_counter)
        m_counter->start();
}

void PropertiesDialog::done(int result) {
    // done() runs for every way the dialog closes, including the Close button through reject(), so
    // the count never continues after the dialog has gone.
    if (m_counter)
        m_counter->cancel();
    QDialog::done(result);
}
