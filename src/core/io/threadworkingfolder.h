#pragma once

namespace lumetra {

// Moves the calling thread, and only it, into a folder for the scope: the thread first gets a
// working folder of its own (unshare(CLONE_FS)), so the process's other threads keep theirs.
// libarchive's extraction checks want names relative to the working folder. When the system
// refuses (a seccomp filter may forbid unshare), active() is false and nothing changed.
class ThreadWorkingFolder {
public:
    explicit ThreadWorkingFolder(int folderFd);
    ~ThreadWorkingFolder();
    ThreadWorkingFolder(const ThreadWorkingFolder&) = delete;
    ThreadWorkingFolder& operator=(const ThreadWorkingFolder&) = delete;

    bool active() const { return m_active; }

private:
    int m_previous = -1;
    bool m_active = false;
};

} // namespace lumetra
