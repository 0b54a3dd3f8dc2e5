#pragma once

#include "core/text/codepage.h"

#include <QDialog>

class FolderSizeCounter;
class QFormLayout;
class QLabel;
struct FolderTally;
struct stat;

// The Properties of one file, folder or link, read-only: name, type, location, a link's target,
// size, times, permissions and owners. A folder's size is the total of everything below it,
// counted in the background from the time the dialog shows until it is closed. A path that
// cannot be looked at shows why instead. The path holds file-system bytes (see localpath.h);
// names that are not UTF-8 are shown decoded from codePage.
class PropertiesDialog : public QDialog {
    Q_OBJECT
public:
    explicit PropertiesDialog(const QString& path,
                              std::string_view codePage = lumetra::DefaultCodePage,
                              QWidget* parent = nullptr);

    void done(int result) override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void addFields(const QString& path, const struct stat& info, std::string_view codePage);
    QLabel* addField(const QString& caption, const QString& value, const QString& name);
    void showTally(const FolderTally& tally, const QString& state);

    QFormLayout* m_fields;
    QLabel* m_size = nullptr;
    FolderSizeCounter* m_counter = nullptr;
};
