/*
 * Shows an archive's entries in a tree view, fills them in batches from an ArchiveListingJob, and
 * runs UU decoding and extraction on worker threads while every dialog stays on the GUI thread.
 * ShowArchive clears the view and starts a listing; listingDone records the type and any error and
 * may offer to decode a UU file, whose decoded archive is then listed below its own row.
 * bextractClick gathers options from the extract dialog and hands them to extract, which runs
 * extractArchive on a separate pool and routes progress, overwrite questions, passwords and
 * per-entry failures back here. m_listing, m_decoding and m_extracting together make up isBusy.
 */
#include "viewers/archive/archivepanel.h"

#include "core/archive/archivetype.h"
#include "core/archive/uudecode.h"
#include "loaders/localpath.h"
#include "viewers/archive/archivelistingjob.h"
#include "viewers/archive/archiverow.h"
#include "viewers/archive/extractdialog.h"
#include "viewers/archive/overwritedialog.h"
#include "viewers/paneltoolbar.h"
#include "viewers/viewerhost.h"
#include "widgets/userdialogs.h"

#include <QApplication>
#include <QFileInfo>
#include <QFutureWatcher>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QMimeDatabase>
#include <QPointer>
#include <QProgressBar>
#include <QThreadPool>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <QtConcurrent>

using lumetra::ArchiveType;

// A pool apart from the global one and from the listing pool, created on first use.
Q_GLOBAL_STATIC(QThreadPool, extractionThreads)

ArchivePanel::ArchivePanel(ViewerHost* host, QWidget* parent) : QWidget(parent), m_host(host) {
    setObjectName("PanelZip");
    popmenuZip = new QMenu(this);
    Extract2 = popmenuZip->addAction("Extract...", this, &ArchivePanel::bextractClick);

    tbzip = new PanelToolBar(m_host, "tbzip", this);
    bextract = tbzip->addCommand("archive-extract", "Extract...");
    connect(bextract, &QAction::triggered, this, &ArchivePanel::bextractClick);

    ListView1 = new QTreeWidget(this);
    ListView1->setObjectName("ListView1");
    ListView1->setColumnCount(ArchiveRow::ColumnCount);
    ListView1->setHeaderLabels(archiveColumnCaptions());
    ListView1->setRootIsDecorated(false);
    ListView1->setUniformRowHeights(true);
    ListView1->setSelectionMode(QAbstractItemView::SingleSelection);
    ListView1->setSelectionBehavior(QAbstractItemView::SelectRows);
    ListView1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    ListView1->setContextMenuPolicy(Qt::CustomContextMenu);
    ListView1->header()->setSectionsClickable(true);
    // Shown once the user sorts; a new listing is in archive order.
    ListView1->header()->setSortIndicatorShown(false);
    // Size and offset headers are right-aligned to match the cells ArchiveRow aligns the same way.
    for (const int column : {ArchiveRow::Packed, ArchiveRow::Unpacked, ArchiveRow::FileOffset})
        ListView1->headerItem()->setTextAlignment(column, Qt::AlignRight | Qt::AlignVCenter);
    connect(ListView1, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& at) { popmenuZip->exec(ListView1->viewport()->mapToGlobal(at)); });
    // Double-clicking a row opens the same extract dialog as the toolbar button and the context
    // menu.
    connect(ListView1, &QTreeWidget::itemDoubleClicked, this, &ArchivePanel::bextractClick);
    // Sorting happens only here, on a header click; rows added later by a running listing are
    // appended in archive order.
    connect(ListView1->header(), &QHeaderView::sectionClicked, this,
            &ArchivePanel::ListView1ColumnClick);

    Panel3 = new QWidget(this);
    Panel3->setObjectName("Panel3");
    Panel3Label = new QLabel("Extracting...", Panel3);
    ProgressBar2 = new QProgressBar(Panel3);
    // Matches the 0 to 100 percent values the extraction's progress event delivers.
    ProgressBar2->setRange(0, 100);
    auto* strip = new QHBoxLayout(Panel3);
    strip->setContentsMargins(4, 2, 4, 2);
    strip->addWidget(Panel3Label);
    strip->addWidget(ProgressBar2, 1);
    // Hidden until setWorking(true) shows it for a decoding or an extraction.
    Panel3->hide();

    frmExtract = new TfrmExtract(this);
    // Only Accepted counts as going ahead with the extraction.
    runExtractDialog = [](TfrmExtract& dialog) { return dialog.exec() == QDialog::Accepted; };
    // Any answer other than Yes or No, such as closing the dialog, becomes Cancel, which
    // UnZIP1FileExists turns into stopping the whole extraction.
    askOverwrite = [this](const QString& file, bool& dontAskAgain) {
        switch (TfrmOverwrite::ask(this, file, dontAskAgain)) {
        case TfrmOverwrite::Yes:
            return lumetra::OverwriteAnswer::Yes;
        case TfrmOverwrite::No:
            return lumetra::OverwriteAnswer::No;
        default:
            return lumetra::OverwriteAnswer::Cancel;
        }
    };

    // Above the rows: why a listing is empty or stops early.
    m_listingMessage = new QLabel(this);
    m_listingMessage->setObjectName("ListingMessage");
    m_listingMessage->setWordWrap(true);
    m_listingMessage->setTextFormat(Qt::PlainText);
    m_listingMessage->setContentsMargins(6, 4, 6, 4);
    m_listingMessage->setStyleSheet("QLabel { background: #fff3cd; color: #5c4400; }");
    m_listingMessage->hide();

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(tbzip);
    layout->addWidget(m_listingMessage);
    layout->addWidget(ListView1, 1);
    layout->addWidget(Panel3);
}

// Setting the current extraction's flag is enough here: the worker's callbacks go through a
// separate context object and a QPointer, so once the panel is gone they do nothing. The listing
// job and a decoding's watcher go with their unique_ptrs, which cancels the listing and drops the
// decoding's result.
ArchivePanel::~ArchivePanel() {
    *m_cancelExtraction = true;
}

QThreadPool& ArchivePanel::extractionPool() {
    return *extractionThreads;
}

bool ArchivePanel::isBusy() const {
    // Busy while a listing's timer runs, a decoding's owner exists or an extraction has not yet
    // reported back.
    return (m_listing && m_listing->isRunning()) || m_decoding || m_extracting;
}

QString ArchivePanel::listingMessage() const {
    // isHidden rather than isVisible, so the message is reported even while the panel itself is
    // not on screen.
    return m_listingMessage->isHidden() ? QString() : m_listingMessage->text();
}

void ArchivePanel::showListingMessage(const QString& message) {
    m_listingMessage->setText(message);
    m_listingMessage->setVisible(!message.isEmpty());
}

void ArchivePanel::ShowArchive() {
    const QString file = m_host->currentFile();
    m_host->bringToFront(this);
    // Dropping the earlier listing or decoding first keeps its late batches out of the cleared
    // view.
    stopListing();
    ListView1->clear();
    ListView1->header()->setSortIndicatorShown(false);
    showListingMessage({});
    // Cleared so that extraction does nothing until a listing has started for a file that exists.
    m_archiveFile.clear();
    // A missing file leaves the view empty with no message, yet its file info is still shown.
    if (QFileInfo::exists(file))
        startListing(file);
    m_host->ShowFileInfo(file);
}

void ArchivePanel::stopListing() {
    // Resetting the owner deletes the watcher, so uuDecoded is never called for this decoding; the
    // decode task itself runs to its end on the pool.
    if (m_decoding) {
        m_decoding.reset();
        setWorking(false);
    }
    if (m_listing) {
        m_listing->cancel();
        // Nothing more from the old job reaches appendRows or listingDone, whatever it emits
        // before it is deleted.
        m_listing->disconnect(this);
        // It may be the one whose signal is being handled; it goes once that is over.
        m_listing.release()->deleteLater();
    }
}

// The rows are added to those already listed, so that a decoded archive lists below its file.
void ArchivePanel::startListing(const QString& archive) {
    // uuDecoded calls this without ShowArchive, so the finished job is dropped here too; the view
    // is not cleared.
    stopListing();
    m_archiveFile = archive;
    // No QObject parent: the unique_ptr owns the job until stopListing hands it to deleteLater.
    m_listing = std::make_unique<ArchiveListingJob>(archive);
    connect(m_listing.get(), &ArchiveListingJob::entriesRead, this, &ArchivePanel::appendRows);
    connect(m_listing.get(), &ArchiveListingJob::finished, this, &ArchivePanel::listingDone);
    // Empty until listingDone stores the new listing's name, so a decode offer never uses the
    // previous file's.
    m_uuEncodedName.clear();
}

void ArchivePanel::appendRows(const std::vector<lumetra::ArchiveEntry>& entries) {
    QList<QTreeWidgetItem*> rows;
    rows.reserve(qsizetype(entries.size()));
    for (const lumetra::ArchiveEntry& entry : entries)
        rows << new ArchiveRow(entry, entry.isDirectory ? QString() : typeNameOf(entry.name));
    // Updates are suspended so a batch of many rows is repainted once.
    ListView1->setUpdatesEnabled(false);
    ListView1->addTopLevelItems(rows);
    ListView1->setUpdatesEnabled(true);
}

// The desktop's name for the kind of file, looked up once per extension; empty when it knows
// none, and the row keeps "EXT File".
QString ArchivePanel::typeNameOf(const std::string& name) {
    const QString fileName = QString::fromStdString(name);
    // For "Docs/Report.PDF" the key is "pdf"; a name without a dot gives an empty key, cached like
    // any other.
    const QString extension = QFileInfo(fileName).suffix().toLower();
    const auto known = m_typeNames.constFind(extension);
    if (known != m_typeNames.constEnd())
        return *known;
    const QMimeType type =
        QMimeDatabase().mimeTypeForFile("x." + extension, QMimeDatabase::MatchExtension);
    // An empty extension, or one the database knows only as its default type, caches an empty name
    // so it is not looked up again.
    const QString typeName = extension.isEmpty() || type.isDefault() ? QString() : type.comment();
    m_typeNames.insert(extension, typeName);
    return typeName;
}

void ArchivePanel::listingDone(const ArchiveListingOutcome& outcome) {
    m_archiveType = outcome.type;
    m_uuEncodedName = outcome.uuName;
    // Enabled whatever the outcome, including a listing that ended with an error.
    bextract->setEnabled(true);
    if (!outcome.error.isEmpty()) {
        // An error after some rows gets a second line saying they are listed; with no rows the
        // error stands alone. Rows from an earlier listing in the same view count too.
        const QString shown = ListView1->topLevelItemCount() > 0
                                  ? outcome.error + "\nThe entries read before it are listed."
                                  : outcome.error;
        // A decoded archive's message goes below the one of its UU file.
        const QString before = listingMessage();
        showListingMessage(before.isEmpty() ? shown : before + '\n' + shown);
    }
    // Only a UU listing with no more than one row is offered for decoding; with two or more rows
    // no offer is made.
    if (outcome.type == ArchiveType::Uue && ListView1->topLevelItemCount() <= 1)
        OfferUUDecode();
    // Sent after any decode question has been answered; a decoding it started is still running at
    // this point.
    emit listingFinished();
}

// Decoding reads and writes the whole file, so it runs beside the listings, not on this thread.
void ArchivePanel::OfferUUDecode() {
    // Copies, because a later ShowArchive may change both members before the decode finishes;
    // uuFile is carried to uuDecoded for the file info shown at the end.
    const QString uuFile = m_archiveFile;
    const std::string encoded = m_uuEncodedName;
    // Only an encoded file whose extension isArchiveExt knows (a non-negative result) is offered;
    // an empty name ends it as well.
    if (encoded.empty() ||
        lumetra::isArchiveExt(QFileInfo(QString::fromStdString(encoded)).suffix().toStdString()) <
            0)
        return;
    if (!UserDialogs::askYesNo(m_host->dialogParent(),
                               "Decode archive to a temp folder and open it?"))
        return;
    setWorking(true);
    // One temporary folder, made on first use and kept for the panel's lifetime, so every decoded
    // file stays on disk while it is listed.
    if (!m_decodedFolder)
        m_decodedFolder = std::make_unique<QTemporaryDir>();
    using Decoded = std::pair<QString, QString>; // the decoded file, or the error
    // A fresh owner per decoding; stopListing's reset deletes it with the watcher, so a stopped
    // decoding never reaches uuDecoded.
    m_decoding = std::make_unique<QObject>();
    auto* watcher = new QFutureWatcher<Decoded>(m_decoding.get());
    connect(watcher, &QFutureWatcher<Decoded>::finished, this, [this, watcher, uuFile] {
        const Decoded result = watcher->result();
        // Released and deleted later because this lambda runs inside a signal of the watcher that
        // the owner holds.
        m_decoding.release()->deleteLater();
        uuDecoded(uuFile, result.first, result.second);
    });
    watcher->setFuture(QtConcurrent::run(
        &ArchiveListingJob::pool(),
        [file = localPath(uuFile), folder = localPath(m_decodedFolder->path())]() -> Decoded {
            const auto decoded = lumetra::uuDecodeTo(file, folder);
            if (!decoded)
                return {QString(), QString::fromStdString(decoded.error().message)};
            // The pair holds the decoded file first and an empty error on success, or an empty
            // file and the error message on failure.
            return {QFile::decodeName(decoded->c_str()), QString()};
        }));
}

void ArchivePanel::uuDecoded(const QString& uuFile, const QString& decoded, const QString& error) {
    setWorking(false);
    // An empty decoded path means failure, and the error is shown instead.
    if (!decoded.isEmpty()) {
        // The decoded archive's rows go below the row of the encoded file.
        startListing(decoded);
    } else {
        UserDialogs::message(m_host->dialogParent(), error);
    }
    // The info pane goes back to the UU file whether or not decoding worked.
    m_host->ShowFileInfo(uuFile);
}

void ArchivePanel::ListView1ColumnClick(int column) {
    // Clicking the sorted column again flips the order; another column starts ascending. Column
    // and order persist across archives: with column 2 ascending, a first click on column 2 in the
    // next archive sorts it descending.
    if (column == ArchiveSortColumn) {
        ArchiveSortAscending = !ArchiveSortAscending;
    } else {
        ArchiveSortColumn = column;
        ArchiveSortAscending = true;
    }
    const Qt::SortOrder order = ArchiveSortAscending ? Qt::AscendingOrder : Qt::DescendingOrder;
    ListView1->sortItems(column, order);
    ListView1->header()->setSortIndicator(column, order);
    ListView1->header()->setSortIndicatorShown(true);
}

void ArchivePanel::setWorking(bool working) {
    // The bar restarts at 0 both when shown and when hidden; the wait cursor covers the whole
    // window.
    Panel3->setVisible(working);
    ProgressBar2->setValue(0);
    if (working)
        window()->setCursor(Qt::WaitCursor);
    else
        window()->unsetCursor();
}

void ArchivePanel::bextractClick() {
    // Nothing happens before a listing has started or while an extraction is running.
    if (m_archiveFile.isEmpty() || m_extracting)
        return;
    // The target defaults to the archive's folder only until the first extraction; after that the
    // dialog keeps whatever folder it last had.
    if (!ActiveExtractor)
        frmExtract->setFolder(QFileInfo(m_archiveFile).absolutePath());
    const QList<QTreeWidgetItem*> selected = ListView1->selectedItems();
    frmExtract->setHasSelection(!selected.isEmpty());
    if (!runExtractDialog(*frmExtract))
        return;
    // Choosing selected files with no row selected ends without a message.
    if (frmExtract->selectedFiles() && selected.isEmpty())
        return;
    // The type of the archive shown, also while its listing still runs.
    const ArchiveType type = lumetra::identifyArchive(localPath(m_archiveFile));
    if (!lumetra::canExtract(type)) {
        UserDialogs::message(m_host->dialogParent(), "Extract not supported for this filetype");
        return;
    }
    // Once set, later clicks no longer reset the dialog's folder.
    ActiveExtractor = type;

    lumetra::ExtractOptions options;
    options.targetFolder = localPath(frmExtract->targetFolder());
    options.useStoredDirs = frmExtract->restoreFolders();
    options.dateAttribute = lumetra::DateAttribute(frmExtract->dateAttribute());
    options.confirmOverwrites = frmExtract->confirmOverwrites();
    // With confirmation each existing file is asked about through UnZIP1FileExists; without it
    // files are overwritten silently.
    options.overwriteMode =
        options.confirmOverwrites ? lumetra::OverwriteMode::Ask : lumetra::OverwriteMode::Overwrite;
    setWorking(true);
    if (frmExtract->selectedFiles()) {
        // For a CAB, answering Yes to "Cancel operation?" ends the extraction here, before any
        // member is added.
        if (type == ArchiveType::Cab && !confirmCabSelection()) {
            // Cancelled: the target folder is shown all the same.
            setWorking(false);
            emit extractionFinished(QFile::decodeName(options.targetFolder.c_str()));
            return;
        }
        // Each selected row adds its entryPath; when all files were chosen members stays empty.
        for (const QTreeWidgetItem* row : selected)
            options.members.push_back(
                static_cast<const ArchiveRow*>(row)->entryPath().toStdString());
    }
    extract(options);
}

bool ArchivePanel::confirmCabSelection() {
    const QString warning =
        QString("If extracting more than a single file... because of CABs continuous ") +
        "compressed stream method, it is much faster to decompress all " +
        "files from the archive and then delete from disk those you " +
        "do not wish to keep.  For more info on CAB files, see the " +
        "documentation on TUnCAB.\n" + "Cancel operation?";
    // A Yes answers "Cancel operation?", so true from this function means go ahead.
    return !UserDialogs::askYesNo(m_host->dialogParent(), warning, true);
}

// The worker reaches this thread through a context object that outlives the panel until the
// extraction ends, so that a question asked while the window goes away finds no dangling panel.
void ArchivePanel::extract(const lumetra::ExtractOptions& options) {
    m_extracting = true;
    // A new flag per extraction, so a Cancel in an earlier one cannot stop this one; an earlier
    // worker still holds its own flag.
    m_cancelExtraction = std::make_shared<std::atomic<bool>>(false);
    // No parent, and deleted only in the finished handler, so invokeMethod always has a live
    // target while the worker runs.
    auto* context = new QObject;
    const QPointer<ArchivePanel> panel(this);
    const auto cancel = m_cancelExtraction;
    lumetra::ExtractEvents events;
    events.progress = [context, panel](int percent) {
        QMetaObject::invokeMethod(
            context,
            [panel, percent] {
                if (panel)
                    panel->ProgressBar2->setValue(percent);
            },
            Qt::QueuedConnection);
    };
    events.fileExists = [context, panel](const std::string& path, bool& dontAskAgain) {
        // Returned as Cancel if the panel is gone by the time the call runs.
        lumetra::OverwriteAnswer answer = lumetra::OverwriteAnswer::Cancel;
        // Blocking: the worker waits for the answer, so capturing answer, path and dontAskAgain by
        // reference is sound, as they live on the worker's stack for the whole wait.
        QMetaObject::invokeMethod(
            context,
            [&] {
                if (panel)
                    answer = panel->UnZIP1FileExists(path, dontAskAgain);
            },
            Qt::BlockingQueuedConnection);
        return answer;
    };
    events.password = [context, panel](const std::string& entry) {
        // Stays nullopt when the password dialog is cancelled or the panel is gone.
        std::optional<std::string> password;
        QMetaObject::invokeMethod(
            context,
            [&] {
                if (panel)
                    password = panel->UnZIP1GetPassword(entry);
            },
            Qt::BlockingQueuedConnection);
        return password;
    };
    events.entryDone = [context, panel](const std::string& entry, bool crcFailed,
                                        const std::string& error) {
        // Entries that succeeded cost no round trip to this thread.
        if (error.empty())
            return;
        QMetaObject::invokeMethod(
            context,
            [&] {
                if (panel)
                    panel->UnZIP1End(entry, crcFailed, error);
            },
            Qt::BlockingQueuedConnection);
    };
    // Sees the flag set by a Cancel answer or by the panel's destructor at the worker's next
    // check.
    events.cancelled = [cancel] { return cancel->load(); };

    const QString folder = QFile::decodeName(options.targetFolder.c_str());
    // Parented to context, so it is deleted along with it.
    auto* watcher = new QFutureWatcher<lumetra::ExtractResult>(context);
    connect(watcher, &QFutureWatcher<lumetra::ExtractResult>::finished, context,
            [context, panel, watcher, folder] {
                if (panel)
                    panel->extractionDone(watcher->result(), folder);
                // Deleted later because this runs inside the watcher's own signal; with the panel
                // gone the result is simply dropped.
                context->deleteLater();
            });
    watcher->setFuture(
        QtConcurrent::run(&extractionPool(), [archive = localPath(m_archiveFile), options, events] {
            return lumetra::extractArchive(archive, options, events);
        }));
}

void ArchivePanel::extractionDone(const lumetra::ExtractResult& result, const QString& folder) {
    setWorking(false);
    m_extracting = false;
    // unsupported and error each get their own message, and both may show.
    if (result.unsupported)
        UserDialogs::message(m_host->dialogParent(), "Extract not supported for this filetype");
    if (result.error)
        UserDialogs::message(m_host->dialogParent(), QString::fromStdString(result.error->message));
    // Each entry had its message while extracting; the count closes them.
    const int notExtracted = result.failed + int(result.refused.size());
    // For 2 failed and 1 refused entry the message reads "3 files could not be extracted."
    if (notExtracted > 0)
        UserDialogs::message(m_host->dialogParent(),
                             QString::number(notExtracted) + " files could not be extracted.");
    // The folder is reported whatever the result, so the main window shows it even after a
    // failure.
    emit extractionFinished(folder);
}

lumetra::OverwriteAnswer ArchivePanel::UnZIP1FileExists(const std::string& path,
                                                        bool& dontAskAgain) {
    const lumetra::OverwriteAnswer answer =
        askOverwrite(QFile::decodeName(path.c_str()), dontAskAgain);
    // Cancel also sets the shared flag, so the worker stops at its next cancelled check as well as
    // receiving the answer.
    if (answer == lumetra::OverwriteAnswer::Cancel)
        *m_cancelExtraction = true;
    return answer;
}

// The entry name is not used; every entry gets the same prompt.
std::optional<std::string> ArchivePanel::UnZIP1GetPassword(const std::string&) {
    const std::optional<QString> password =
        UserDialogs::askPassword(m_host->dialogParent(), "Encrypted file...", "Enter password");
    if (!password)
        return std::nullopt;
    return password->toStdString();
}

// One message for each entry that was not extracted, with its reason.
void ArchivePanel::UnZIP1End(const std::string& entry, bool crcFailed, const std::string& error) {
    // A CRC failure shows a fixed text in place of the error message.
    const QString reason = crcFailed ? QString("OnEnd Event...") : QString::fromStdString(error);
    UserDialogs::message(m_host->dialogParent(),
                         QString::fromStdString(entry) + "\nExtract failed\n\n" + reason);
}
