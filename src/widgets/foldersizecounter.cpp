#include "widgets/foldersizecounter.h"

#include "loaders/localpath.h"

#include <QElapsedTimer>
#include <dirent.h>
#include <fcntl.h>
#include <memory>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace {

struct DirectoryCloser {
    void operator()(DIR* directory) const { ::closedir(directory); }
};
using Directory = std::unique_ptr<DIR, DirectoryCloser>;

} // namespace

FolderSizeCounter::FolderSizeCounter(const QString& folder, QObject* parent)
    : QObject(parent), m_folder(folder) {}

FolderSizeCounter::~FolderSizeCounter() {
    // The thread emits this object's signals, so it must end before the object does.
    if (m_worker.joinable()) {
        m_worker.request_stop();
        m_worker.join();
    }
}

void FolderSizeCounter::start() {
    if (!m_worker.joinable())
        m_worker = std::jthread([this](std::stop_token stop) { count(stop); });
}

void FolderSizeCounter::cancel() {
    m_worker.request_stop();
}

void FolderSizeCounter::count(const std::stop_token& stop) {
    FolderTally tally;
    QElapsedTimer sinceUpdate;
    struct stat top {};
    const std::string root = localPath(m_folder).string();
    if (::stat(root.c_str(), &top) != 0 || !S_ISDIR(top.st_mode)) {
        ++tally.unreadable;
        emit finished(tally, true);
        return;
    }
    // Paths rather than open handles wait their turn, so a deep tree needs no more than one
    // descriptor at a time.
    std::vector<std::string> pending{root};
    bool first = true;
    while (!pending.empty() && !stop.stop_requested()) {
        const std::string folder = std::move(pending.back());
        pending.pop_back();
        const Directory directory(::opendir(folder.c_str()));
        if (!directory) {
            ++tally.unreadable;
            continue;
        }
        const int descriptor = ::dirfd(directory.get());
        while (const dirent* entry = ::readdir(directory.get())) {
            if (stop.stop_requested())
                break;
            const std::string_view name = entry->d_name;
            if (name == "." || name == "..")
                continue;
            struct stat info {};
            if (::fstatat(descriptor, entry->d_name, &info, AT_SYMLINK_NOFOLLOW) != 0) {
                ++tally.files; // gone since it was listed, or its name cannot be looked up
                continue;
            }
            if (!S_ISDIR(info.st_mode)) {
                ++tally.files;
                if (S_ISREG(info.st_mode))
                    tally.bytes += info.st_size;
                continue;
            }
            ++tally.folders;
            if (info.st_dev == top.st_dev)
                pending.push_back(folder.ends_with('/') ? folder + entry->d_name
                                                        : folder + '/' + entry->d_name);
        }
        if (first || sinceUpdate.elapsed() >= 100) {
            first = false;
            sinceUpdate.start();
            emit progressed(tally);
        }
    }
    emit finished(tally, !stop.stop_requested());
}
