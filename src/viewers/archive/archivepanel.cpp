#include "viewers/archive/archivepanel.h"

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
#include <QTreeWidget>
#include <QVBoxLayout>
#include <QtConcurrent>

using lumetra::ArchiveType;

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
    for (const int column : {ArchiveRow::Packed, ArchiveRow::Unpacked, ArchiveRow::FileOffset})
        ListView1->headerItem()->setTextAlignment(column, Qt::AlignRight | Qt::AlignVCenter);
    connect(ListView1, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& at) { popmenuZip->exec(ListView1->viewport()->mapToGlobal(at)); });
    connect(ListView1, &QTreeWidget::itemDoubleClicked, this, &ArchivePanel::bextractClick);
    connect(ListView1->header(), &QHeaderView::sectionClicked, this,
            &ArchivePanel::ListView1ColumnClick);

    Panel3 = new QWidget(this);
    Panel3->setObjectName("Panel3");
    Panel3Label = new QLabel("Extracting...", Panel3);
    ProgressBar2 = new QProgressBar(Panel3);
    ProgressBar2->setRange(0, 100);
    auto* strip = new QHBoxLayout(Panel3);
    strip->setContentsMargins(4, 2, 4, 2);
    strip->addWidget(Panel3Label);
    strip->addWidget(ProgressBar2, 1);
    Panel3->hide();

    frmExtract = new TfrmExtract(this);
    runExtractDialog = [](TfrmExtract& dialog) { return dialog.exec() == QDialog::Accepted; };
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

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(tbzip);
    layout->addWidget(ListView1, 1);
    layout->addWidget(Panel3);
}

ArchivePanel::~ArchivePanel() {
    *m_cancelExtraction = true;
}

bool ArchivePanel::isBusy() const {
    return (m_listing && m_listing->isRunning()) || m_extracting;
}

void ArchivePanel::ShowArchive() {
    const QString file = m_host->currentFile();
    m_host->bringToFront(this);
    stopListing();
    ListView1->clear();
    ListView1->header()->setSortIndicatorShown(false);
    m_archiveFile.clear();
    if (QFileInfo::exists(file))
        startListing(file);
    m_host->ShowFileInfo(file);
}

void ArchivePanel::stopListing() {
    if (m_listing) {
        m_listing->disconnect(this);
        // It may be the one whose signal is being handled; it goes once that is over.
        m_listing.release()->deleteLater();
    }
}

// The rows are added to those already listed, so that a decoded archive lists below its file.
void ArchivePanel::startListing(const QString& archive) {
    stopListing();
    m_archiveFile = archive;
    m_listing = std::make_unique<ArchiveListingJob>(archive);
    connect(m_listing.get(), &ArchiveListingJob::entriesRead, this, &ArchivePanel::appendRows);
    connect(m_listing.get(), &ArchiveListingJob::finished, this, &ArchivePanel::listingDone);
}

void ArchivePanel::appendRows(const std::vector<lumetra::ArchiveEntry>& entries) {
    QList<QTreeWidgetItem*> rows;
    rows.reserve(qsizetype(entries.size()));
    for (const lumetra::ArchiveEntry& entry : entries)
        rows << new ArchiveRow(entry, entry.isDirectory ? QString() : typeNameOf(entry.name));
    ListView1->setUpdatesEnabled(false);
    ListView1->addTopLevelItems(rows);
    ListView1->setUpdatesEnabled(true);
}

// The desktop's name for the kind of file, looked up once per extension; empty when it knows
// none, and the row keeps "EXT File".
QString ArchivePanel::typeNameOf(const std::string& name) {
    const QString fileName = QString::fromStdString(name);
    const QString extension = QFileInfo(fileName).suffix().toLower();
    const auto known = m_typeNames.constFind(extension);
    if (known != m_typeNames.constEnd())
        return *known;
    const QMimeType type =
        QMimeDatabase().mimeTypeForFile("x." + extension, QMimeDatabase::MatchExtension);
    const QString typeName = extension.isEmpty() || type.isDefault() ? QString() : type.comment();
    m_typeNames.insert(extension, typeName);
    return typeName;
}

void ArchivePanel::listingDone(ArchiveType type) {
    m_archiveType = type;
    bextract->setEnabled(true);
    if (type == ArchiveType::Uue && ListView1->topLevelItemCount() <= 1)
        OfferUUDecode();
    emit listingFinished();
}

void ArchivePanel::OfferUUDecode() {
    const QString uuFile = m_archiveFile;
    const std::string encoded = lumetra::uuEncodedName(localPath(uuFile));
    if (encoded.empty() ||
        lumetra::isArchiveExt(QFileInfo(QString::fromStdString(encoded)).suffix().toStdString()) <
            0)
        return;
    if (!UserDialogs::askYesNo(m_host->dialogParent(),
                               "Decode archive to a temp folder and open it?"))
        return;
    setWorking(true);
    if (!m_decodedFolder)
        m_decodedFolder = std::make_unique<QTemporaryDir>();
    const auto decoded = lumetra::uuDecodeTo(localPath(uuFile), localPath(m_decodedFolder->path()));
    setWorking(false);
    if (decoded) {
        // The decoded archive's rows go below the row of the encoded file.
        startListing(QFile::decodeName(decoded->c_str()));
    } else {
        UserDialogs::message(m_host->dialogParent(),
                             QString::fromStdString(decoded.error().message));
    }
    m_host->ShowFileInfo(uuFile);
}

void ArchivePanel::ListView1ColumnClick(int column) {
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
    Panel3->setVisible(working);
    ProgressBar2->setValue(0);
    if (working)
        window()->setCursor(Qt::WaitCursor);
    else
        window()->unsetCursor();
}

void ArchivePanel::bextractClick() {
    if (m_archiveFile.isEmpty() || m_extracting)
        return;
    if (!ActiveExtractor)
        frmExtract->setFolder(QFileInfo(m_archiveFile).absolutePath());
    const QList<QTreeWidgetItem*> selected = ListView1->selectedItems();
    frmExtract->setHasSelection(!selected.isEmpty());
    if (!runExtractDialog(*frmExtract))
        return;
    if (frmExtract->selectedFiles() && selected.isEmpty())
        return;
    if (!lumetra::canExtract(m_archiveType)) {
        UserDialogs::message(m_host->dialogParent(), "Extract not supported for this filetype");
        return;
    }
    ActiveExtractor = m_archiveType;

    lumetra::ExtractOptions options;
    options.targetFolder = localPath(frmExtract->targetFolder());
    options.useStoredDirs = frmExtract->restoreFolders();
    options.dateAttribute = lumetra::DateAttribute(frmExtract->dateAttribute());
    options.confirmOverwrites = frmExtract->confirmOverwrites();
    options.overwriteMode =
        options.confirmOverwrites ? lumetra::OverwriteMode::Ask : lumetra::OverwriteMode::Overwrite;
    if (frmExtract->selectedFiles()) {
        if (m_archiveType == ArchiveType::Cab && !confirmCabSelection())
            return;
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
    return !UserDialogs::askYesNo(m_host->dialogParent(), warning, true);
}

// The worker reaches this thread through a context object that outlives the panel until the
// extraction ends, so that a question asked while the window goes away finds no dangling panel.
void ArchivePanel::extract(const lumetra::ExtractOptions& options) {
    m_extracting = true;
    m_cancelExtraction = std::make_shared<std::atomic<bool>>(false);
    setWorking(true);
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
        lumetra::OverwriteAnswer answer = lumetra::OverwriteAnswer::Cancel;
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
                                        const std::string&) {
        if (!crcFailed)
            return;
        QMetaObject::invokeMethod(
            context,
            [&] {
                if (panel)
                    panel->UnZIP1End(entry, true);
            },
            Qt::BlockingQueuedConnection);
    };
    events.cancelled = [cancel] { return cancel->load(); };

    const QString folder = QFile::decodeName(options.targetFolder.c_str());
    auto* watcher = new QFutureWatcher<lumetra::ExtractResult>(context);
    connect(watcher, &QFutureWatcher<lumetra::ExtractResult>::finished, context,
            [context, panel, watcher, folder] {
                if (panel)
                    panel->extractionDone(watcher->result(), folder);
                context->deleteLater();
            });
    watcher->setFuture(QtConcurrent::run([archive = localPath(m_archiveFile), options, events] {
        return lumetra::extractArchive(archive, options, events);
    }));
}

void ArchivePanel::extractionDone(const lumetra::ExtractResult& result, const QString& folder) {
    setWorking(false);
    m_extracting = false;
    if (result.unsupported)
        UserDialogs::message(m_host->dialogParent(), "Extract not supported for this filetype");
    if (!result.refused.empty()) {
        QString names;
        for (const std::string& name : result.refused)
            names += '\n' + QString::fromStdString(name);
        UserDialogs::message(m_host->dialogParent(),
                             "These entries would be written outside the target folder and "
                             "were not extracted:" +
                                 names);
    }
    if (result.error)
        UserDialogs::message(m_host->dialogParent(), QString::fromStdString(result.error->message));
    emit extractionFinished(folder);
}

lumetra::OverwriteAnswer ArchivePanel::UnZIP1FileExists(const std::string& path,
                                                        bool& dontAskAgain) {
    const lumetra::OverwriteAnswer answer =
        askOverwrite(QFile::decodeName(path.c_str()), dontAskAgain);
    if (answer == lumetra::OverwriteAnswer::Cancel)
        *m_cancelExtraction = true;
    return answer;
}

std::optional<std::string> ArchivePanel::UnZIP1GetPassword(const std::string&) {
    const std::optional<QString> password =
        UserDialogs::askPassword(m_host->dialogParent(), "Encrypted file...", "Enter password");
    if (!password)
        return std::nullopt;
    return password->toStdString();
}

void ArchivePanel::UnZIP1End(const std::string& entry, bool crcFailed) {
    if (crcFailed)
        UserDialogs::message(m_host->dialogParent(),
                             QString::fromStdString(entry) + "\nExtract failed\n\nOnEnd Event...");
}
