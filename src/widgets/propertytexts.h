#pragma once

#include <QString>
#include <sys/types.h>

// How the Properties dialog writes a file's size, permissions and owners.

// "12,345 bytes (12.3 kB)": the exact count with group separators, then the size in SI units
// once it reaches a kilobyte.
QString sizeText(qint64 bytes);

// "rwsr-x--- (4750)": the permission letters as ls writes them, set-user-ID, set-group-ID and
// sticky in the execute places, then the octal mode.
QString permissionText(mode_t mode);

// The user's or group's name, or its number when the system knows no name for it.
QString ownerName(uid_t user);
QString groupName(gid_t group);
