#include "core/archive/libarchivereader.h"

#include "core/archive/archivepath.h"

#include <archive.h>
#include <archive_entry.h>
#include <locale.h>

namespace lumetra {

void ArchiveFree::operator()(archive* reader) const {
    archive_read_free(reader);
}

ArchiveReader newArchiveReader(ArchiveType type, bool streamingZip) {
    ArchiveReader reader(archive_read_new());
    archive* a = reader.get();
    switch (type) {
    case ArchiveType::Zip:
    case ArchiveType::ZipExe:
    case ArchiveType::Jar:
        if (streamingZip) {
            archive_read_support_format_zip_streamable(a);
        } else {
            archive_read_support_format_zip(a);
        }
        break;
    case ArchiveType::GZip:
        archive_read_support_filter_gzip(a);
        archive_read_support_format_raw(a);
        break;
    case ArchiveType::Other:
        // bzip2 or xz files hold one stream, which the raw format takes. Every other format but
        // mtree, whose reader takes plain text for a list of files of this computer ("hello"
        // would be one) and reads them from the disk.
        archive_read_support_filter_all(a);
        for (const auto support :
             {archive_read_support_format_7zip, archive_read_support_format_ar,
              archive_read_support_format_cab, archive_read_support_format_cpio,
              archive_read_support_format_iso9660, archive_read_support_format_lha,
              archive_read_support_format_rar, archive_read_support_format_rar5,
              archive_read_support_format_tar, archive_read_support_format_warc,
              archive_read_support_format_xar, archive_read_support_format_zip,
              archive_read_support_format_raw}) {
            support(a);
        }
        break;
    default:
        archive_read_support_filter_all(a);
        archive_read_support_format_all(a);
        break;
    }
    return reader;
}

ScopedUtf8Locale::ScopedUtf8Locale() {
    static const locale_t utf8 = newlocale(LC_CTYPE_MASK, "C.UTF-8", locale_t(nullptr));
    if (utf8 != locale_t(nullptr)) {
        m_previous = uselocale(utf8);
    }
}

ScopedUtf8Locale::~ScopedUtf8Locale() {
    if (m_previous != nullptr) {
        uselocale(static_cast<locale_t>(m_previous));
    }
}

std::string libarchiveEntryPath(archive_entry* entry) {
    const char* name = archive_entry_pathname(entry);
    if (name == nullptr) {
        name = archive_entry_pathname_utf8(entry);
    }
    std::string path = normalizeEntryPath(name != nullptr ? name : "");
    if (archive_entry_filetype(entry) == AE_IFDIR && !path.empty() && path.back() != '/') {
        path += '/';
    }
    return path;
}

std::string libarchiveError(archive* reader, const std::string& fallback) {
    const char* message = archive_error_string(reader);
    return message != nullptr && *message != '\0' ? message : fallback;
}

} // namespace lumetra
