#include "core/io/threadworkingfolder.h"

#include <fcntl.h>
#include <sched.h>
#include <unistd.h>

namespace lumetra {

namespace {

// unshare cannot be undone, and once is enough for a thread.
thread_local bool ownWorkingFolder = false;

} // namespace

ThreadWorkingFolder::ThreadWorkingFolder(int folderFd) {
    if (!ownWorkingFolder) {
        if (::unshare(CLONE_FS) != 0) {
            return;
        }
        ownWorkingFolder = true;
    }
    // O_PATH opens the current folder even without read permission on it.
    m_previous = ::open(".", O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (m_previous < 0) {
        return;
    }
    if (::fchdir(folderFd) != 0) {
        ::close(m_previous);
        m_previous = -1;
        return;
    }
    m_active = true;
}

ThreadWorkingFolder::~ThreadWorkingFolder() {
    if (m_previous >= 0) {
        if (m_active) {
            [[maybe_unused]] const int back = ::fchdir(m_previous);
        }
        ::close(m_previous);
    }
}

} // namespace lumetra
