#pragma once

#include <QComboBox>

// The drop-down of places and volumes on the main toolbar: Home, the root, every mounted
// volume, and the folder the tree is on.
class ShellCombo : public QComboBox {
    Q_OBJECT
public:
    explicit ShellCombo(QWidget* parent = nullptr);

    // Shows the folder without reporting it as chosen.
    void setCurrentFolder(const QString& path);

    // Volumes come and go: the list is read again each time it opens.
    void showPopup() override;

signals:
    // The user picked an entry.
    void folderChosen(const QString& path);

private:
    void fillPlaces();
    int findFolder(const QString& path) const;

    QString m_current;
};
