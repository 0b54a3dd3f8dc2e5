#pragma once

namespace lumetra {

// Whether the open folder fd lies on one of the kernel's own file systems (proc, sysfs,
// debugfs, cgroup, ...): their files describe the running system rather than hold data, and
// some never end (/proc/kcore) or block when read. A search walking into one from above skips it.
bool isKernelFileSystem(int fd);

} // namespace lumetra
