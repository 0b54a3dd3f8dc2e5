// "Found Files" filling while a search runs: a name search that finds every one of N files
//   searchfill_bench [FILES]
// (default 50,000, in 100 folders made in the temp folder), through the search dialog into a
// shown found-files list, with a 1 ms heartbeat on the window's thread. Prints the time until
// the total is shown and the longest stall of the window.
#include "heartbeat.h"
#include "tools/search/searchfilesdialog.h"
#include "tools/search/searchhost.h"
#include "widgets/filerowlist.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

class ListHost : public SearchHost {
public:
    explicit ListHost(QString folder) : m_folder(std::move(folder)) { m_list.show(); }
    FileRowList* foundFilesList() override { return &m_list; }
    void showFoundFilesPage() override {}
    void setSearchRunning(bool) override {}
    QString searchStartFolder() const override { return m_folder; }
    std::string ansiCodePage() const override { return "windows-1252"; }

private:
    FileRowList m_list;
    QString m_folder;
};

} // namespace

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    const int files = argc > 1 ? std::stoi(argv[1]) : 50000;
    const fs::path folder =
        fs::temp_directory_path() / ("lumetra-searchfill-bench-" + std::to_string(::getpid()));
    for (int i = 0; i < files; ++i) {
        const fs::path sub = folder / ("folder" + std::to_string(i % 100));
        if (i < 100)
            fs::create_directories(sub);
        std::ofstream(sub / ("found" + std::to_string(i) + ".txt"));
    }

    ListHost host(QString::fromStdString(folder.native()));
    TfrmSearchFiles dialog(host);
    dialog.show();
    dialog.sk[0]->setText("found");
    QSignalSpy finished(&dialog, &TfrmSearchFiles::searchFinished);
    Heartbeat heartbeat;
    heartbeat.start();
    QElapsedTimer clock;
    clock.start();
    dialog.Button1->click();
    const bool done = finished.wait(600000);
    const qint64 elapsed = clock.elapsed();
    const int rows = host.foundFilesList()->itemCount();
    fs::remove_all(folder);
    if (!done || rows != files) {
        std::fprintf(stderr, "searchfill_bench: %d rows of %d\n", rows, files);
        return 1;
    }
    std::printf("rows=%d total_shown_ms=%lld longest_ui_stall_ms=%lld\n", rows,
                static_cast<long long>(elapsed), static_cast<long long>(heartbeat.longest()));
    return 0;
}
