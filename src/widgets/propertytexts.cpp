/*
 * Writes a file's facts as text for the Properties dialog. Sizes use the system locale with group
 * separators forced on. Permissions are written as ls letters followed by the octal mode. Owner
 * and group names come from getpwuid_r and getgrgid_r, with lookUp growing the buffer until the
 * entry fits.
 */
#include "widgets/propertytexts.h"

#include <QLocale>
#include <cerrno>
#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

// The buffer size the C library suggests for getpwuid_r and getgrgid_r, or a generous guess
// where it has none; a lookup that needs more is retried with twice the room.
std::vector<char> lookupBuffer(int suggestion) {
    const long size = ::sysconf(suggestion);
    return std::vector<char>(size > 0 ? std::size_t(size) : 1024);
}

template <typename Entry, typename Lookup>
const Entry* lookUp(Entry& entry, std::vector<char>& buffer, Lookup lookup) {
    Entry* found = nullptr;
    int error = 0;
    // ERANGE means the buffer is too small, so it doubles, for example 1024, 2048, 4096. Any other
    // error gives null, and the caller then shows the number.
    while ((error = lookup(&entry, buffer.data(), buffer.size(), &found)) == ERANGE)
        buffer.resize(buffer.size() * 2);
    // found is also null when no entry exists even though error is 0.
    return error == 0 ? found : nullptr;
}

} // namespace

QString sizeText(qint64 bytes) {
    QLocale locale = QLocale::system();
    // Group separators are turned on even where the locale's options would omit them.
    locale.setNumberOptions(locale.numberOptions() & ~QLocale::OmitGroupSeparator);
    if (bytes == 1)
        return QStringLiteral("1 byte");
    const QString exact = locale.toString(bytes) + " bytes";
    // Below 1000 no SI part is added. In an English locale, 1500 gives "1,500 bytes (1.5 kB)".
    if (bytes < 1000)
        return exact;
    return QString("%1 (%2)").arg(exact,
                                  locale.formattedDataSize(bytes, 1, QLocale::DataSizeSIFormat));
}

QString permissionText(mode_t mode) {
    QString letters;
    for (int bit = 0; bit < 9; ++bit)
        letters += (mode & (S_IRUSR >> bit)) ? "rwx"[bit % 3] : '-';
    const auto special = [&](int place, mode_t flag, mode_t execute, char16_t lower) {
        // A special bit shows in lower case over a set execute bit and in upper case over a clear
        // one; for example, 04650 gives rwSr-x---.
        if (mode & flag)
            letters[place] = (mode & execute) ? QChar(lower) : QChar(lower).toUpper();
    };
    special(2, S_ISUID, S_IXUSR, u's');
    special(5, S_ISGID, S_IXGRP, u's');
    special(8, S_ISVTX, S_IXOTH, u't');
    // Masking with 07777 drops the file-type bits, and the number is padded to four octal digits,
    // so 0750 shows as "0750".
    return QString("%1 (%2)").arg(letters).arg(mode & 07777, 4, 8, QChar(u'0'));
}

QString ownerName(uid_t id) {
    passwd entry{};
    std::vector<char> buffer = lookupBuffer(_SC_GETPW_R_SIZE_MAX);
    const passwd* found =
        lookUp(entry, buffer, [id](passwd* into, char* room, std::size_t size, passwd** result) {
            return ::getpwuid_r(id, into, room, size, result);
        });
    return found ? QString::fromLocal8Bit(found->pw_name) : QString::number(id);
}

QString groupName(gid_t id) {
    struct group entry {};
    std::vector<char> buffer = lookupBuffer(_SC_GETGR_R_SIZE_MAX);
    const struct group* found =
        lookUp(entry, buffer,
               [id](struct group* into, char* room, std::size_t size, struct group** result) {
                   return ::getgrgid_r(id, into, room, size, result);
               });
    return found ? QString::fromLocal8Bit(found->gr_name) : QString::number(id);
}
