#pragma once

#include "core/archive/archiveentry.h"
#include "core/archive/archiveextractor.h"
#include "core/archive/archivetype.h"

#include <QTemporaryDir>
#include <QWidget>
#include <atomic>
#include <functional>
#include <memory>
#include <optional>

class ArchiveListingJob;
struct ArchiveListingOutcome;
class PanelToolBar;
class QAction;
class QLabel;
class QMenu;
class QProgressBar;
class QThreadPool;
class QTreeWidget;
class TfrmExtract;
class ViewerHost;

// The archive view: the entries of an archive in thirteen sortable columns, extraction of the
// selected or all entries into a chosen folder, and the decoding of UU-encoded archives.
// Listing and extraction run on worker threads; questions come back to this thread.
class ArchivePanel : public QWidget {
    Q_OBJECT
public:
    ArchivePanel(ViewerHost* host, QWidget* parent = nullptr);
    ~ArchivePanel() override;

    void ShowArchive();
    void OfferUUDecode();
    void bextractClick();
    void ListView1ColumnClick(int column);
    // A listing (or UU decoding) still running for an earlier file is cancelled and dropped.
    void stopListing();
    bool isBusy() const;
    // The threads extractions run on: never behind listings or the global pool's work.
    static QThreadPool& extractionPool();
    // Why the listing shown is empty or incomplete; empty when it is whole.
    QString listingMessage() const;

    // The dialogs an extraction shows; tests answer them.
    std::function<bool(TfrmExtract& dialog)> runExtractDialog;
    std::function<lumetra::OverwriteAnswer(const QString& file, bool& dontAskAgain)> askOverwrite;

    PanelToolBar* tbzip = nullptr;
    QAction* bextract = nullptr;
    QTreeWidget* ListView1 = nullptr;
    QMenu* popmenuZip = nullptr;
    QAction* Extract2 = nullptr;
    QWidget* Panel3 = nullptr;
    QLabel* Panel3Label = nullptr;
    QProgressBar* ProgressBar2 = nullptr;
    TfrmExtract* frmExtract = nullptr;

    std::optional<lumetra::ArchiveType> ActiveExtractor;
    int ArchiveSortColumn = 0;
    bool ArchiveSortAscending = false;

signals:
    // An extraction ended; the main window shows the folder it wrote to.
    void extractionFinished(const QString& folder);
    void listingFinished();

private:
    void startListing(const QString& archive);
    void listingDone(const ArchiveListingOutcome& outcome);
    void showListingMessage(const QString& message);
    void uuDecoded(const QString& uuFile, const QString& decoded, const QString& error);
    void appendRows(const std::vector<lumetra::ArchiveEntry>& entries);
    QString typeNameOf(const std::string& name);
    void setWorking(bool working);
    void extract(const lumetra::ExtractOptions& options);
    void extractionDone(const lumetra::ExtractResult& result, const QString& folder);
    bool confirmCabSelection();

    lumetra::OverwriteAnswer UnZIP1FileExists(const std::string& path, bool& dontAskAgain);
    std::optional<std::string> UnZIP1GetPassword(const std::string& entry);
    void UnZIP1End(const std::string& entry, bool crcFailed, const std::string& error);

    ViewerHost* m_host;
    // ZipTV1's state: the archive listed last and its type.
    QString m_archiveFile;
    lumetra::ArchiveType m_archiveType = lumetra::ArchiveType::Unknown;
    std::unique_ptr<ArchiveListingJob> m_listing;
    QLabel* m_listingMessage = nullptr;
    std::string m_uuEncodedName; // of the UU file listed last
    // Owns the watcher of a UU decoding under way; deleting it drops the result.
    std::unique_ptr<QObject> m_decoding;
    bool m_extracting = false;
    std::shared_ptr<std::atomic<bool>> m_cancelExtraction = std::make_shared<std::atomic<bool>>();
    QHash<QString, QString> m_typeNames; // by lower-case extension
    std::unique_ptr<QTemporaryDir> m_decodedFolder;
};
