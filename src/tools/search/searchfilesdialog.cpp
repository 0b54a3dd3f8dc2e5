/*
 * Drives a file search from the Search Files dialog: startSearch turns the fields into search
 * settings, starts a lumetra::FileSearch and hands each report from the search's thread back to
 * this dialog's thread. Found files go through FoundFileRows, which makes the rows for the host's
 * found-files list in slices. The total is shown only once the search has ended (m_ended) and
 * every queued row is made, whichever of searchEnded and the drained signal comes last. Button1
 * serves as both Search and Stop, and its caption is what Button1Click tests.
 */
#include "tools/search/searchfilesdialog.h"

#include "core/search/filesearch.h"
#include "loaders/localpath.h"
#include "tools/search/foundfilerows.h"
#include "tools/search/searchhost.h"
#include "widgets/filerowlist.h"
#include "widgets/userdialogs.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>
#include <string>
#include <vector>

namespace {

// Always yields five entries in field order, empty fields included, each in the local path
// encoding.
std::vector<std::string> bytesOf(const std::array<QLineEdit*, 5>& edits) {
    std::vector<std::string> texts;
    for (const QLineEdit* edit : edits)
        texts.push_back(localPath(edit->text()).native());
    return texts;
}

} // namespace

// The rows feeder is a child of the dialog and fills the host's found-files list. The drained
// handler covers rows that finish after the search has ended; searchEnded covers the opposite
// order.
TfrmSearchFiles::TfrmSearchFiles(SearchHost& host, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowStaysOnTopHint | Qt::MSWindowsFixedSizeDialogHint),
      m_host(host), m_rows(new FoundFileRows(host.foundFilesList(), this)) {
    setObjectName("frmSearchFiles");
    setWindowTitle("Search Files");
    setModal(false);
    buildControls();
    connect(Button1, &QPushButton::clicked, this, &TfrmSearchFiles::Button1Click);
    connect(Button3, &QPushButton::clicked, this, &TfrmSearchFiles::Button3Click);
    connect(Button4, &QPushButton::clicked, this, &TfrmSearchFiles::Button4Click);
    connect(m_rows, &FoundFileRows::drained, this, [this] {
        if (m_ended)
            showTotal();
    });
}

// Asks a running search to stop before the m_search member is destroyed with the dialog.
TfrmSearchFiles::~TfrmSearchFiles() {
    requestStop();
}

void TfrmSearchFiles::buildControls() {
    auto* layout = new QVBoxLayout(this);

    auto* pathRow = new QHBoxLayout;
    pathRow->addWidget(new QLabel("Search Path:"));
    SearchPathEdit = new QLineEdit;
    SearchPathEdit->setObjectName("SearchPathEdit");
    SearchPathEdit->setMinimumWidth(320);
    pathRow->addWidget(SearchPathEdit, 1);
    Button3 = new QPushButton("...");
    Button3->setObjectName("Button3");
    Button3->setAutoDefault(false);
    pathRow->addWidget(Button3);
    layout->addLayout(pathRow);
    cbSub = new QCheckBox("Include subdirectory");
    cbSub->setObjectName("cbSub");
    cbSub->setChecked(true);
    layout->addWidget(cbSub);

    auto* keywords = new QFormLayout;
    for (int i = 0; i < 5; ++i) {
        sk[i] = new QLineEdit;
        sk[i]->setObjectName(QString("sk%1").arg(i + 1));
        keywords->addRow(QString("Search Keyword %1").arg(i + 1), sk[i]);
    }
    layout->addLayout(keywords);

    auto* andor = new QGroupBox("Logic relation among the keywords");
    andor->setObjectName("andor");
    auto* andorLayout = new QHBoxLayout(andor);
    andButton = new QRadioButton("AND");
    orButton = new QRadioButton("OR");
    andButton->setChecked(true);
    andorLayout->addWidget(andButton);
    andorLayout->addWidget(orButton);
    layout->addWidget(andor);

    auto* where = new QHBoxLayout;
    cbName = new QCheckBox("Find in File Name ");
    cbName->setObjectName("cbName");
    cbName->setChecked(true);
    cbBody = new QCheckBox("Find in file body");
    cbBody->setObjectName("cbBody");
    cbCaseSensitive = new QCheckBox("Case sensitive");
    cbCaseSensitive->setObjectName("cbCaseSensitive");
    where->addWidget(cbName);
    where->addWidget(cbBody);
    where->addWidget(cbCaseSensitive);
    layout->addLayout(where);

    auto* types = new QGroupBox("You can give at most 5 file types (e.g. : txt htm)  If you do not "
                                "give any file type ,search all .");
    auto* typesLayout = new QHBoxLayout(types);
    for (int i = 0; i < 5; ++i) {
        ft[i] = new QLineEdit;
        ft[i]->setObjectName(QString("ft%1").arg(i + 1));
        typesLayout->addWidget(ft[i]);
    }
    layout->addWidget(types);

    // Long paths are cut at the panel's edge rather than widening the dialog.
    Label3 = new QLabel;
    Label3->setObjectName("Label3");
    Label3->setMinimumWidth(1);
    Label3->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    Label3->setFrameShape(QFrame::StyledPanel);
    layout->addWidget(Label3);

    auto* buttons = new QHBoxLayout;
    Label1 = new QLabel;
    Label1->setObjectName("Label1");
    buttons->addWidget(Label1, 1);
    Button1 = new QPushButton("Search");
    Button1->setObjectName("Button1");
    Button1->setDefault(true);
    Button4 = new QPushButton("Close");
    Button4->setObjectName("Button4");
    Button4->setAutoDefault(false);
    buttons->addWidget(Button1);
    buttons->addWidget(Button4);
    layout->addLayout(buttons);
    // The dialog's size follows the layout's size hint, so the user cannot resize it.
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

void TfrmSearchFiles::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // While a search runs, the path and status labels are left as they are.
    if (searching())
        return;
    SearchPathEdit->setText(m_host.searchStartFolder());
    Label3->clear();
    Label1->clear();
}

void TfrmSearchFiles::closeEvent(QCloseEvent* event) {
    requestStop();
    QDialog::closeEvent(event);
}

void TfrmSearchFiles::Button3Click() {
    QString folder = UserDialogs::chooseFolder(this, "Select Path to search");
    if (folder.isEmpty())
        return;
    // E.g. a chosen "/music" becomes "/music/".
    if (!folder.endsWith('/'))
        folder += '/';
    SearchPathEdit->setText(folder);
}

void TfrmSearchFiles::Button4Click() {
    requestStop();
    close();
}

void TfrmSearchFiles::Button1Click() {
    // Stop only asks the search to end; a new search is still refused until it has finished and
    // its rows are all made.
    if (Button1->text() == "Stop") {
        requestStop();
        Button1->setText("Search");
        return;
    }
    if (searching() || !m_rows->idle())
        return; // the last search is still handing over its rows
    startSearch();
}

void TfrmSearchFiles::startSearch() {
    Button1->setText("Stop");
    const auto info = lumetra::SearchInfo::fromFields(
        cbName->isChecked(), cbBody->isChecked(), cbCaseSensitive->isChecked(),
        orButton->isChecked() ? lumetra::SearchLogic::Or : lumetra::SearchLogic::And, bytesOf(sk),
        bytesOf(ft));
    // A failure to build the settings and a failure of checkSearchable both end here, with the
    // caption put back to Search.
    if (const lumetra::Status searchable = info ? lumetra::checkSearchable(*info) : info.error();
        !searchable) {
        UserDialogs::message(this, QString::fromStdString(searchable.error().message));
        Button1->setText("Search");
        return;
    }
    const std::string folder =
        lumetra::searchStartFolder(localPath(SearchPathEdit->text()).native());

    // The list is cleared before the search starts, so the rows of this search never mix with
    // those of the last.
    m_host.showFoundFilesPage();
    m_host.setSearchRunning(true);
    m_host.foundFilesList()->clear();
    Label1->setText("Searching...");
    m_ended = false;

    // The search reports from its own thread; what it says is handed to this one.
    const QPointer<TfrmSearchFiles> self(this);
    lumetra::SearchCallbacks callbacks;
    callbacks.found = [self](std::vector<lumetra::FoundFile>&& files) {
        QMetaObject::invokeMethod(self, [self, files = std::move(files)]() mutable {
            if (self)
                self->m_rows->append(std::move(files));
        });
    };
    callbacks.examining = [self](const std::string& path) {
        QMetaObject::invokeMethod(self, [self, path] {
            // Once searching() is false, a late path report is dropped rather than replacing the
            // total that showTotal writes into Label3.
            if (self && self->searching())
                self->Label3->setText(readablePath(fromLocalPath(path)));
        });
    };
    callbacks.finished = [self](const lumetra::SearchSummary& summary) {
        QMetaObject::invokeMethod(self, [self, summary] {
            if (self)
                self->searchEnded(summary);
        });
    };
    lumetra::SearchOptions options;
    options.codePage = m_host.ansiCodePage();
    m_search = std::make_unique<lumetra::FileSearch>(folder, cbSub->isChecked(), *info,
                                                     std::move(callbacks), options);
    // If the search cannot start, it counts as ended at once; the list was just cleared, so the
    // text reads "Total 0 files found."
    if (const lumetra::Status started = m_search->start(); !started) {
        m_search.reset();
        m_ended = true;
        showTotal();
    }
}

void TfrmSearchFiles::requestStop() {
    if (m_search)
        m_search->requestStop();
}

// Ignores a second finish report once m_search is gone. The search is waited for before it is
// destroyed; if rows are still queued, the drained signal shows the total later.
void TfrmSearchFiles::searchEnded(const lumetra::SearchSummary&) {
    if (!m_search)
        return;
    m_search->wait();
    m_search.reset();
    m_ended = true;
    if (m_rows->idle())
        showTotal();
}

// The count is of the rows in the list, e.g. 1200 rows give "Total 1200 files found."; this also
// clears the host's running flag and restores the Search caption.
void TfrmSearchFiles::showTotal() {
    Label1->setText("Searching...End.");
    Label3->setText(
        QString("Total %1 files found.").arg(m_host.foundFilesList()->topLevelItemCount()));
    m_host.foundFilesList()->viewport()->update();
    m_host.setSearchRunning(false);
    Button1->setText("Search");
    emit searchFinished();
}
