#pragma once

#include <QDialog>
#include <QString>

class QCheckBox;
class QComboBox;
class QFileSystemModel;
class QGroupBox;
class QLineEdit;
class QListWidget;
class QModelIndex;
class QPushButton;
class QRadioButton;
class QTreeView;

// The "Extract" dialog of the archive panel: the target folder (typed, or picked in a folder
// tree), which files to extract and how. The panel keeps one instance, so the folder carries
// over from one extraction to the next. Control and handler names are the ones the rest of the
// program uses.
class TfrmExtract : public QDialog {
    Q_OBJECT
public:
    explicit TfrmExtract(QWidget* parent = nullptr);

    // Moves the folder tree to `folder`; a folder that does not exist is ignored.
    void setFolder(const QString& folder);
    // The folder the tree shows.
    QString folder() const { return m_folder; }
    // Whether a row of the archive list is selected; "Selected Files" needs one.
    void setHasSelection(bool hasSelection) { m_hasSelection = hasSelection; }

    bool selectedFiles() const;
    QString targetFolder() const;
    bool restoreFolders() const;
    bool confirmOverwrites() const;
    // 0 FileDate, 1 SystemDate, 2 MaxFileDate.
    int dateAttribute() const;

    void FormCreate();
    void FormActivate();
    void DirectoryListBox1Change();
    void RadioGroup1Click();
    void BitBtn1Click();
    void BitBtn2Click();
    void Button3Click();

    QLineEdit* Edit1;
    QComboBox* DriveComboBox1;
    QTreeView* DirectoryListBox1;
    QListWidget* FileListBox1;
    QPushButton* BitBtn1;
    QPushButton* BitBtn2;
    QPushButton* Button3;
    QGroupBox* RadioGroup1;
    QRadioButton* RadioSelected;
    QRadioButton* RadioAll;
    QCheckBox* CheckBox1;
    QCheckBox* CheckBox2;
    QComboBox* ComboBox1;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void fillDrives();
    void treeMoved(const QModelIndex& current);
    void selectDriveOf(const QString& folder);

    QFileSystemModel* m_folders;
    QString m_folder;
    bool m_hasSelection = false;
    bool m_movingTree = false;
};
