#pragma once

#include <QDialog>
#include <array>
#include <memory>

class FoundFileRows;
class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class SearchHost;

namespace lumetra {
class FileSearch;
struct SearchSummary;
} // namespace lumetra

// "Search Files": finds files below a folder by type and by up to five keywords in their names
// or contents, and lists them under "Found Files" while the search runs. Modeless and on top;
// the search runs on worker threads, so both windows stay usable and Stop, Close or closing the
// dialog end it at once.
class TfrmSearchFiles : public QDialog {
    Q_OBJECT
public:
    explicit TfrmSearchFiles(SearchHost& host, QWidget* parent = nullptr);
    ~TfrmSearchFiles() override;

    bool searching() const { return m_search != nullptr; }

    void Button1Click();
    void Button3Click();
    void Button4Click();

    QLineEdit* SearchPathEdit = nullptr;
    QPushButton* Button3 = nullptr;
    QCheckBox* cbSub = nullptr;
    std::array<QLineEdit*, 5> sk{};
    QRadioButton* andButton = nullptr;
    QRadioButton* orButton = nullptr;
    QCheckBox* cbName = nullptr;
    QCheckBox* cbBody = nullptr;
    QCheckBox* cbCaseSensitive = nullptr;
    std::array<QLineEdit*, 5> ft{};
    QLabel* Label3 = nullptr;
    QLabel* Label1 = nullptr;
    QPushButton* Button1 = nullptr;
    QPushButton* Button4 = nullptr;

signals:
    // The search has ended and its total is shown.
    void searchFinished();

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void buildControls();
    void startSearch();
    void requestStop();
    void searchEnded(const lumetra::SearchSummary& summary);
    void showTotal();

    SearchHost& m_host;
    FoundFileRows* m_rows;
    std::unique_ptr<lumetra::FileSearch> m_search;
    bool m_ended = false; // the search's threads are done; rows may still be waiting
};
