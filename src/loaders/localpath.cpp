#include "loaders/localpath.h"

#include <QByteArray>
#include <QFile>
#include <fcntl.h>
#include <unistd.h>

namespace {

constexpr char16_t EscapeBase = 0xDC00;

bool isContinuation(unsigned char c) {
    return (c & 0xC0) == 0x80;
}

// The length of the well-formed UTF-8 sequence at text[at], or 0 when it is ill-formed
// (truncated, overlong, a surrogate, beyond U+10FFFF).
std::size_t sequenceLength(std::string_view text, std::size_t at) {
    const auto lead = static_cast<unsigned char>(text[at]);
    if (lead < 0x80)
        return 1;
    std::size_t length = 0;
    char32_t lowest = 0;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
        lowest = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
        length = 3;
        lowest = 0x800;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        lowest = 0x10000;
    } else {
        return 0;
    }
    if (at + length > text.size())
        return 0;
    char32_t code = lead & (0x7F >> length);
    for (std::size_t i = 1; i < length; ++i) {
        const auto next = static_cast<unsigned char>(text[at + i]);
        if (!isContinuation(next))
            return 0;
        code = (code << 6) | (next & 0x3F);
    }
    if (code < lowest || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
        return 0;
    return length;
}

bool isEscape(QChar c) {
    return c.unicode() >= EscapeBase + 0x80 && c.unicode() <= EscapeBase + 0xFF;
}

} // namespace

QString fromLocalPath(std::string_view bytes) {
    QString path;
    path.reserve(qsizetype(bytes.size()));
    std::size_t runStart = 0;
    std::size_t at = 0;
    const auto flushRun = [&] {
        path += QString::fromUtf8(bytes.data() + runStart, qsizetype(at - runStart));
    };
    while (at < bytes.size()) {
        if (const std::size_t length = sequenceLength(bytes, at)) {
            at += length;
            continue;
        }
        flushRun();
        path += QChar(char16_t(EscapeBase + static_cast<unsigned char>(bytes[at])));
        runStart = ++at;
    }
    flushRun();
    return path;
}

std::filesystem::path localPath(const QString& path) {
    std::string bytes;
    bytes.reserve(std::size_t(path.size()));
    qsizetype runStart = 0;
    const auto flushRun = [&](qsizetype end) {
        const QByteArray utf8 = QStringView(path).mid(runStart, end - runStart).toUtf8();
        bytes.append(utf8.constData(), std::size_t(utf8.size()));
    };
    for (qsizetype i = 0; i < path.size(); ++i) {
        // A low surrogate after a high one is half of a real character, not an escape.
        if (!isEscape(path[i]) || (i > 0 && path[i - 1].isHighSurrogate()))
            continue;
        flushRun(i);
        bytes += static_cast<char>(path[i].unicode() - EscapeBase);
        runStart = i + 1;
    }
    flushRun(path.size());
    return std::filesystem::path(std::move(bytes));
}

bool openLocalFile(const QString& path, QFile& file) {
    const int fd = ::open(localPath(path).c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        return false;
    // Non-blocking only so that a FIFO put in its place cannot hang the open.
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    if (file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle))
        return true;
    ::close(fd);
    return false;
}

QString readablePath(const QString& path, std::string_view codePage) {
    if (std::none_of(path.begin(), path.end(), isEscape))
        return path;
    return QString::fromStdString(lumetra::narrowToUtf8(localPath(path).native(), codePage));
}
