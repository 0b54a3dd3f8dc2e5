#include "core/archive/externalarchiver.h"

#include "core/archive/archivepath.h"
#include "core/io/terminalchild.h"

#include <cerrno>
#include <charconv>
#include <ctime>
#include <nlohmann/json.hpp>

namespace lumetra {

namespace {

using Json = nlohmann::json;

// lsar's output is outside input: any member may be missing or of another type than expected.
const Json* memberOf(const Json& object, std::string_view key) {
    if (!object.is_object()) {
        return nullptr;
    }
    const auto found = object.find(key);
    return found == object.end() ? nullptr : &*found;
}

std::optional<std::int64_t> integerOf(const Json* value) {
    if (value == nullptr) {
        return std::nullopt;
    }
    if (value->is_number_unsigned()) {
        const auto number = value->get<std::uint64_t>();
        return number <= static_cast<std::uint64_t>(INT64_MAX)
                   ? std::optional<std::int64_t>(static_cast<std::int64_t>(number))
                   : std::nullopt;
    }
    return value->is_number_integer() ? std::optional<std::int64_t>(value->get<std::int64_t>())
                                      : std::nullopt;
}

bool flagOf(const Json& object, std::string_view key) {
    const Json* value = memberOf(object, key);
    if (value == nullptr) {
        return false;
    }
    return value->is_boolean() ? value->get<bool>() : integerOf(value).value_or(0) != 0;
}

std::string textOf(const Json& object, std::string_view key) {
    const Json* value = memberOf(object, key);
    return value != nullptr && value->is_string() ? value->get<std::string>() : std::string();
}

int digitsAt(std::string_view text, std::size_t at, std::size_t count) {
    int value = -1;
    if (at + count <= text.size()) {
        const auto parsed = std::from_chars(text.data() + at, text.data() + at + count, value);
        if (parsed.ptr != text.data() + at + count) {
            value = -1;
        }
    }
    return value;
}

// "2024-05-01 13:45:10 +0200" to Unix seconds.
std::optional<std::int64_t> parseLsarDate(std::string_view text) {
    if (text.size() < 25 || text[4] != '-' || text[10] != ' ' || text[19] != ' ') {
        return std::nullopt;
    }
    std::tm parts{};
    parts.tm_year = digitsAt(text, 0, 4) - 1900;
    parts.tm_mon = digitsAt(text, 5, 2) - 1;
    parts.tm_mday = digitsAt(text, 8, 2);
    parts.tm_hour = digitsAt(text, 11, 2);
    parts.tm_min = digitsAt(text, 14, 2);
    parts.tm_sec = digitsAt(text, 17, 2);
    const int zoneHours = digitsAt(text, 21, 2);
    const int zoneMinutes = digitsAt(text, 23, 2);
    if (parts.tm_mon < 0 || parts.tm_mday < 0 || parts.tm_hour < 0 || parts.tm_min < 0 ||
        parts.tm_sec < 0 || zoneHours < 0 || zoneMinutes < 0 ||
        (text[20] != '+' && text[20] != '-')) {
        return std::nullopt;
    }
    const std::int64_t zone = (zoneHours * 3600 + zoneMinutes * 60) * (text[20] == '-' ? -1 : 1);
    return static_cast<std::int64_t>(timegm(&parts)) - zone;
}

ExternalEntry entryFrom(const Json& item) {
    ExternalEntry external;
    external.index = static_cast<int>(integerOf(memberOf(item, "XADIndex")).value_or(-1));
    external.isLink = flagOf(item, "XADIsLink");
    ArchiveEntry& entry = external.entry;
    setEntryPath(entry, normalizeEntryPath(textOf(item, "XADFileName")),
                 flagOf(item, "XADIsDirectory"));
    if (const auto size = integerOf(memberOf(item, "XADFileSize"))) {
        entry.unpackedSize = static_cast<std::uint64_t>(*size);
    }
    if (const auto size = integerOf(memberOf(item, "XADCompressedSize"))) {
        entry.packedSize = static_cast<std::uint64_t>(*size);
    }
    entry.modified = parseLsarDate(textOf(item, "XADLastModificationDate"));
    entry.encrypted = flagOf(item, "XADIsEncrypted");
    entry.method = textOf(item, "XADCompressionName");
    entry.comment = textOf(item, "XADComment");
    if (const auto offset = integerOf(memberOf(item, "XADDataOffset"))) {
        entry.offset = static_cast<std::uint64_t>(*offset);
    }
    if (const auto mode = integerOf(memberOf(item, "XADPosixPermissions"))) {
        setEntryAttributes(entry, dosAttributesFromMode(static_cast<std::uint32_t>(*mode)));
    } else if (const auto dos = integerOf(memberOf(item, "XADDOSFileAttributes"))) {
        // ARJ archives made on Unix keep a mode in the DOS field.
        setEntryAttributes(entry, *dos > 0xFF
                                      ? dosAttributesFromMode(static_cast<std::uint32_t>(*dos))
                                      : static_cast<std::uint32_t>(*dos & 0x37));
    } else if (const auto windows = integerOf(memberOf(item, "XADWindowsFileAttributes"))) {
        setEntryAttributes(entry, static_cast<std::uint32_t>(*windows & 0x37));
    }
    // Each format names its checksum: ARJCRC32, 7zCRC32, ...
    for (const auto& [key, value] : item.items()) {
        if (std::string_view(key).ends_with("CRC32")) {
            if (const auto crc = integerOf(&value)) {
                entry.crc32 = static_cast<std::uint32_t>(*crc);
            }
        }
    }
    return external;
}

// 7z asks for a password on standard input when it needs one; without one it reads the end.
std::optional<std::string> passwordInput(const std::string& password) {
    if (password.empty()) {
        return std::nullopt;
    }
    return password + "\n";
}

// "2024-05-01 13:45:10.1234567" in local time, as 7z shows it, to Unix seconds.
std::optional<std::int64_t> parse7zDate(std::string_view text) {
    if (text.size() < 19 || text[4] != '-' || text[10] != ' ') {
        return std::nullopt;
    }
    std::tm parts{};
    parts.tm_year = digitsAt(text, 0, 4) - 1900;
    parts.tm_mon = digitsAt(text, 5, 2) - 1;
    parts.tm_mday = digitsAt(text, 8, 2);
    parts.tm_hour = digitsAt(text, 11, 2);
    parts.tm_min = digitsAt(text, 14, 2);
    parts.tm_sec = digitsAt(text, 17, 2);
    parts.tm_isdst = -1;
    if (parts.tm_mon < 0 || parts.tm_mday < 0 || parts.tm_hour < 0 || parts.tm_min < 0 ||
        parts.tm_sec < 0) {
        return std::nullopt;
    }
    return static_cast<std::int64_t>(std::mktime(&parts));
}

std::optional<std::uint64_t> unsignedOf(std::string_view text, int base = 10) {
    std::uint64_t value = 0;
    const auto parsed = std::from_chars(text.data(), text.data() + text.size(), value, base);
    if (text.empty() || parsed.ptr != text.data() + text.size()) {
        return std::nullopt;
    }
    return value;
}

// One "Key = value" line of an entry in 7z's technical listing.
void apply7zField(ExternalEntry& external, std::string_view key, std::string_view value,
                  bool& isDirectory) {
    ArchiveEntry& entry = external.entry;
    if (key == "Path") {
        entry.path = std::string(value);
    } else if (key == "Folder") {
        isDirectory = value == "+";
    } else if (key == "Attributes") {
        // "D drwxr-xr-x", "A -rw-r--r--", "RA", "A lrwxrwxrwx": DOS letters, then the Unix mode.
        const std::size_t space = value.find(' ');
        const std::string_view letters = value.substr(0, space);
        isDirectory = isDirectory || letters.find('D') != std::string_view::npos;
        external.isLink =
            space != std::string_view::npos && value.substr(space + 1).starts_with('l');
        std::uint32_t dos = 0;
        for (const char letter : letters) {
            const std::size_t bit = std::string_view("RHS_DA").find(letter);
            dos |= bit == std::string_view::npos || letter == '_' ? 0u : 1u << bit;
        }
        if (dos != 0) {
            setEntryAttributes(entry, dos);
        }
    } else if (key == "Block") {
        external.block = unsignedOf(value);
    } else if (key == "Size") {
        entry.unpackedSize = unsignedOf(value);
    } else if (key == "Packed Size") {
        entry.packedSize = unsignedOf(value);
    } else if (key == "Modified") {
        entry.modified = parse7zDate(value);
    } else if (key == "CRC") {
        if (const auto crc = unsignedOf(value, 16)) {
            entry.crc32 = static_cast<std::uint32_t>(*crc);
        }
    } else if (key == "Encrypted") {
        entry.encrypted = value == "+";
    } else if (key == "Method") {
        entry.method = std::string(value);
    }
}

} // namespace

bool haveExternalArchiver() {
    return findProgram("lsar") && findProgram("unar");
}

ExternalListing listWithLsar(const std::filesystem::path& archive,
                             const std::function<bool()>& cancelled) {
    ExternalListing listing;
    const auto lsar = findProgram("lsar");
    if (!lsar) {
        listing.error = Error{ENOENT, "Listing this archive needs lsar (Debian package unar)."};
        return listing;
    }
    const ChildOutcome outcome = runChild(*lsar, {"-j", "--", archive.string()}, true, cancelled);
    if (outcome.cancelled) {
        listing.error = Error{ECANCELED, "Listing cancelled."};
        return listing;
    }
    // Malformed output gives a discarded value, no exception.
    const Json document = Json::parse(outcome.output, nullptr, false);
    const Json* contents = document.is_discarded() ? nullptr : memberOf(document, "lsarContents");
    if (contents == nullptr || !contents->is_array()) {
        // lsar stops its output short when the names themselves are encrypted.
        const bool namesEncrypted = outcome.started && outcome.exitCode == 2;
        listing.error = namesEncrypted
                            ? Error{EACCES, EncryptedNamesMessage}
                            : Error{EINVAL, "lsar cannot read \"" + archive.string() + "\"."};
        return listing;
    }
    for (const Json& item : *contents) {
        if (!item.is_object() || flagOf(item, "XADIsResourceFork")) {
            continue;
        }
        ExternalEntry entry = entryFrom(item);
        if (entry.index >= 0 && !entry.entry.path.empty()) {
            listing.entries.push_back(std::move(entry));
        }
    }
    if (const Json* properties = memberOf(document, "lsarProperties")) {
        listing.comment = textOf(*properties, "XADComment");
        listing.solid = flagOf(*properties, "XADIsSolid");
    }
    if (outcome.exitCode != 0) {
        listing.error = Error{EINVAL, "lsar reports damage in \"" + archive.string() + "\"."};
    }
    return listing;
}

ChildOutcome runUnar(const std::filesystem::path& archive, const std::filesystem::path& folder,
                     std::span<const int> indexes, const std::string& password,
                     const std::function<bool()>& cancelled) {
    const auto unar = findProgram("unar");
    if (!unar) {
        return {};
    }
    // -D: no folder of its own, -f: replace (the folder is fresh), -nr: archives inside stay
    // archives, -k skip: no Mac resource fork files.
    std::vector<std::string> arguments = {
        "-D", "-f", "-nr", "-k", "skip", "-o", folder.string(), "-i", "--", archive.string()};
    for (const int index : indexes) {
        arguments.push_back(std::to_string(index));
    }
    if (password.empty()) {
        arguments.insert(arguments.begin(), "-q");
        return runChild(*unar, arguments, false, cancelled);
    }
    // unar takes a password from its arguments or, when it is not quiet, from its terminal.
    return runChildOnTerminal(*unar, arguments, password, cancelled);
}

bool have7z() {
    return findProgram("7z").has_value();
}

ExternalListing listWith7z(const std::filesystem::path& archive, const std::string& password,
                           const std::function<bool()>& cancelled) {
    ExternalListing listing;
    const auto sevenZip = findProgram("7z");
    if (!sevenZip) {
        listing.error = Error{ENOENT, "Listing this archive needs 7z (Debian package p7zip-full)."};
        return listing;
    }
    const ChildOutcome outcome = runChild(*sevenZip, {"l", "-slt", "--", archive.string()}, true,
                                          cancelled, 256u << 20, passwordInput(password));
    if (outcome.cancelled) {
        listing.error = Error{ECANCELED, "Listing cancelled."};
        return listing;
    }
    // The header block ends at a line of dashes; the entries follow, each "Path = " first.
    const std::string_view output = outcome.output;
    const std::size_t dashes = output.find("\n----------\n");
    if (outcome.exitCode != 0 || dashes == std::string_view::npos) {
        // 7z prompts on its standard output only when the names are encrypted.
        listing.needsPassword = outcome.started && output.find("Enter password") != output.npos;
        listing.error = Error{listing.needsPassword ? EACCES : EINVAL,
                              listing.needsPassword
                                  ? (password.empty() ? EncryptedNamesMessage
                                                      : "Wrong password for the archive's names.")
                                  : "7z cannot read \"" + archive.string() + "\"."};
        return listing;
    }
    listing.solid = output.substr(0, dashes).find("\nSolid = +\n") != output.npos;
    std::optional<ExternalEntry> current;
    bool isDirectory = false;
    const auto finish = [&] {
        if (current && !current->entry.path.empty()) {
            setEntryPath(current->entry, normalizeEntryPath(current->entry.path), isDirectory);
            if (!current->entry.path.empty()) {
                listing.entries.push_back(std::move(*current));
            }
        }
        current.reset();
        isDirectory = false;
    };
    for (std::size_t at = dashes + 12; at < output.size();) {
        const std::size_t end = std::min(output.find('\n', at), output.size());
        const std::string_view line = output.substr(at, end - at);
        at = end + 1;
        const std::size_t equals = line.find(" = ");
        if (equals == std::string_view::npos) {
            continue;
        }
        const std::string_view key = line.substr(0, equals);
        if (key == "Path") {
            finish();
            current.emplace();
            current->index = static_cast<int>(listing.entries.size());
        }
        if (current) {
            apply7zField(*current, key, line.substr(equals + 3), isDirectory);
        }
    }
    finish();
    return listing;
}

ChildOutcome run7z(const std::filesystem::path& archive, const std::filesystem::path& folder,
                   const std::string& password, const std::function<bool()>& cancelled) {
    const auto sevenZip = findProgram("7z");
    if (!sevenZip) {
        return {};
    }
    // -y answers the overwrite questions (the folder is fresh); the password is the only thing
    // 7z reads from its standard input. -bd: no progress display.
    const std::vector<std::string> arguments = {
        "x", "-y", "-bd", "-o" + folder.string(), "--", archive.string()};
    return runChild(*sevenZip, arguments, false, cancelled, 0, passwordInput(password));
}

} // namespace lumetra
