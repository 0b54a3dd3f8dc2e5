#include "core/search/kernelfilesystem.h"

#include <algorithm>
#include <array>
#include <sys/vfs.h>

namespace lumetra {

namespace {

// The f_type magic numbers of linux/magic.h.
constexpr std::array<unsigned long, 13> KernelFileSystems = {
    0x9fa0,     // proc
    0x62656572, // sysfs
    0x64626720, // debugfs
    0x74726163, // tracefs
    0x73636673, // securityfs
    0x27e0eb,   // cgroup
    0x63677270, // cgroup2
    0xcafe4a11, // bpf
    0x1cd1,     // devpts
    0x6165676c, // pstore
    0x62656570, // configfs
    0xde5e81e4, // efivarfs
    0x65735543, // fusectl
};

} // namespace

bool isKernelFileSystem(int fd) {
    struct statfs status {};
    if (::fstatfs(fd, &status) != 0)
        return false;
    const auto type = static_cast<unsigned long>(status.f_type);
    return std::find(KernelFileSystems.begin(), KernelFileSystems.end(), type) !=
           KernelFileSystems.end();
}

} // namespace lumetra
