#include "viewers/archive/extractdialog.h"

#include "core/io/fileerror.h"
#include "widgets/userdialogs.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QScopedValueRollback>
#include <QScreen>
#include <QStorageInfo>
#include <QTreeView>
#include <QVBoxLayout>
#include <cerrno>
#include <sys/stat.h>

namespace {

void centreOnScreen(QWidget* window) {
    const QScreen* screen = window->screen();
    if (!screen)
        return;
    QRect frame = window->frameGeometry();
    frame.moveCenter(screen->availableGeometry().center());
    window->move(frame.topLeft());
}

QString cleanFolder(const QString& folder) {
    return QDir::cleanPath(QDir(folder).absolutePath());
}

} // namespace

TfrmExtract::TfrmExtract(QWidget* parent) : QDialog(parent) {
    setWindowTitle("Extract");

    Edit1 = new QLineEdit(this);
    auto* extractToLabel = new QLabel("Extract &To:", this);
    extractToLabel->setBuddy(Edit1);

    auto* selectFolderLabel = new QLabel("Select Folder:", this);
    DriveComboBox1 = new QComboBox(this);

    m_folders = new QFileSystemModel(this);
    m_folders->setFilter(QDir::AllDirs | QDir::NoDotAndDotDot);
    m_folders->setRootPath(QDir::rootPath());
    DirectoryListBox1 = new QTreeView(this);
    DirectoryListBox1->setModel(m_folders);
    DirectoryListBox1->setHeaderHidden(true);
    for (int column = 1; column < m_folders->columnCount(); ++column)
        DirectoryListBox1->hideColumn(column);

    // Only a preview of what the folder holds: the files cannot be picked.
    FileListBox1 = new QListWidget(this);
    FileListBox1->setSelectionMode(QAbstractItemView::NoSelection);

    BitBtn1 = new QPushButton("&Extract", this);
    BitBtn1->setDefault(true);
    BitBtn2 = new QPushButton("Cancel", this);
    Button3 = new QPushButton("&New Folder", this);
    Button3->setToolTip("Create new folder");

    RadioGroup1 = new QGroupBox("Extract", this);
    RadioSelected = new QRadioButton("&Selected Files", RadioGroup1);
    RadioAll = new QRadioButton("&All Files", RadioGroup1);
    RadioAll->setChecked(true);
    auto* radioLayout = new QVBoxLayout(RadioGroup1);
    radioLayout->addWidget(RadioSelected);
    radioLayout->addWidget(RadioAll);

    CheckBox1 = new QCheckBox("&Restore Original Folders", this);
    CheckBox1->setChecked(true);
    CheckBox2 = new QCheckBox("&Confirm file overwrites", this);
    CheckBox2->setChecked(true);

    auto* dateLabel = new QLabel("DateAttribute:", this);
    ComboBox1 = new QComboBox(this);
    ComboBox1->addItems({"FileDate", "SystemDate", "MaxFileDate"});

    auto* browsers = new QHBoxLayout;
    browsers->addWidget(DirectoryListBox1, 3);
    browsers->addWidget(FileListBox1, 2);

    auto* left = new QVBoxLayout;
    left->addWidget(extractToLabel);
    left->addWidget(Edit1);
    left->addWidget(selectFolderLabel);
    left->addWidget(DriveComboBox1);
    left->addLayout(browsers, 1);

    auto* right = new QVBoxLayout;
    right->addWidget(BitBtn1);
    right->addWidget(BitBtn2);
    right->addWidget(Button3);
    right->addWidget(RadioGroup1);
    right->addWidget(CheckBox1);
    right->addWidget(CheckBox2);
    right->addWidget(dateLabel);
    right->addWidget(ComboBox1);
    right->addStretch(1);

    auto* layout = new QHBoxLayout(this);
    layout->addLayout(left, 1);
    layout->addLayout(right);
    resize(560, 360);

    connect(DriveComboBox1, &QComboBox::activated, this,
            [this](int index) { setFolder(DriveComboBox1->itemData(index).toString()); });
    connect(DirectoryListBox1->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex& current) { treeMoved(current); });
    connect(RadioSelected, &QRadioButton::clicked, this, &TfrmExtract::RadioGroup1Click);
    connect(RadioAll, &QRadioButton::clicked, this, &TfrmExtract::RadioGroup1Click);
    connect(BitBtn1, &QPushButton::clicked, this, &TfrmExtract::BitBtn1Click);
    connect(BitBtn2, &QPushButton::clicked, this, &TfrmExtract::BitBtn2Click);
    connect(Button3, &QPushButton::clicked, this, &TfrmExtract::Button3Click);

    fillDrives();
    FormCreate();
    setFolder(QDir::homePath());
}

void TfrmExtract::FormCreate() {
    ComboBox1->setCurrentIndex(0);
}

void TfrmExtract::fillDrives() {
    QStringList roots{QDir::rootPath(), QDir::homePath()};
    for (const QStorageInfo& volume : QStorageInfo::mountedVolumes()) {
        if (volume.isValid() && volume.isReady())
            roots << volume.rootPath();
    }
    roots.removeDuplicates();
    for (const QString& root : roots)
        DriveComboBox1->addItem(root, root);
}

void TfrmExtract::selectDriveOf(const QString& folder) {
    // The entry holding the folder: the longest root that is a prefix of it.
    int best = -1;
    qsizetype bestLength = -1;
    for (int i = 0; i < DriveComboBox1->count(); ++i) {
        const QString root = DriveComboBox1->itemData(i).toString();
        const bool holds = folder == root || root == QDir::rootPath() ||
                           folder.startsWith(root + QLatin1Char('/'));
        if (holds && root.size() > bestLength) {
            best = i;
            bestLength = root.size();
        }
    }
    if (best >= 0)
        DriveComboBox1->setCurrentIndex(best);
}

void TfrmExtract::setFolder(const QString& folder) {
    const QString path = cleanFolder(folder);
    if (!QFileInfo(path).isDir())
        return;
    m_folder = path;
    // Should the model give no index for it, the folder still becomes the target.
    const QModelIndex index = m_folders->index(path);
    if (index.isValid()) {
        const QScopedValueRollback moving(m_movingTree, true);
        DirectoryListBox1->setCurrentIndex(index);
        DirectoryListBox1->scrollTo(index);
    }
    // Also when the tree was there already: the folder's files may have changed.
    DirectoryListBox1Change();
}

void TfrmExtract::treeMoved(const QModelIndex& current) {
    if (m_movingTree || !current.isValid())
        return;
    m_folder = m_folders->filePath(current);
    DirectoryListBox1Change();
}

void TfrmExtract::DirectoryListBox1Change() {
    Edit1->setText(m_folder);
    selectDriveOf(m_folder);
    FileListBox1->clear();
    const QStringList files =
        QDir(m_folder).entryList(QDir::Files, QDir::Name | QDir::IgnoreCase | QDir::LocaleAware);
    for (const QString& name : files) {
        auto* item = new QListWidgetItem(name, FileListBox1);
        item->setFlags(Qt::NoItemFlags);
    }
}

void TfrmExtract::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    centreOnScreen(this);
    FormActivate();
}

void TfrmExtract::FormActivate() {
    if (m_hasSelection)
        RadioSelected->setChecked(true);
    else
        RadioAll->setChecked(true);
    Edit1->setText(m_folder);
    Edit1->selectAll();
    Edit1->setFocus();
}

void TfrmExtract::RadioGroup1Click() {
    if (RadioSelected->isChecked() && !m_hasSelection)
        RadioAll->setChecked(true);
}

void TfrmExtract::BitBtn1Click() {
    const QString typed = Edit1->text();
    if (typed.isEmpty())
        return;
    // A relative name is taken inside the folder the tree shows.
    const QString path = QDir(m_folder).absoluteFilePath(typed);
    if (QFileInfo(path).isDir()) {
        setFolder(path);
        accept();
        return;
    }
    UserDialogs::message(this, typed + "...not found.");
    Edit1->setFocus();
}

void TfrmExtract::BitBtn2Click() {
    reject();
}

void TfrmExtract::Button3Click() {
    const QString name =
        UserDialogs::askText(this, "Create New Folder", "New folder name:", "NewFolder");
    if (name.isEmpty())
        return;
    // The name is one folder inside the tree's folder, never a path leading elsewhere.
    if (name.contains(QLatin1Char('/')) || name == QLatin1String(".") ||
        name == QLatin1String("..")) {
        UserDialogs::message(this, "Invalid folder name: " + name);
        return;
    }
    const QString base = QDir(m_folder).filePath(name);
    // exists() follows links, so a dangling link is asked for too: it holds the name as well.
    QString path = base;
    for (int suffix = 1; QFileInfo::exists(path) || QFileInfo(path).isSymLink(); ++suffix)
        path = base + QString::number(suffix);
    if (::mkdir(QFile::encodeName(path).constData(), 0777) != 0) {
        const int code = errno;
        const lumetra::Error error =
            lumetra::fileError("Cannot create folder", QFile::encodeName(path).toStdString(), code);
        UserDialogs::message(this, QString::fromStdString(error.message));
        return;
    }
    setFolder(path);
}

bool TfrmExtract::selectedFiles() const {
    return RadioSelected->isChecked();
}

QString TfrmExtract::targetFolder() const {
    return Edit1->text();
}

bool TfrmExtract::restoreFolders() const {
    return CheckBox1->isChecked();
}

bool TfrmExtract::confirmOverwrites() const {
    return CheckBox2->isChecked();
}

int TfrmExtract::dateAttribute() const {
    return ComboBox1->currentIndex();
}
