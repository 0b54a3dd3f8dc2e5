#include "core/config/inifile.h"

#include "core/config/linefile.h"
#include "core/decimal.h"
#include "core/io/atomicfile.h"
#include "core/text/asciicase.h"

#include <cerrno>
#include <charconv>

namespace lumetra {

namespace {

constexpr std::string_view kBlanks = " \t";

std::string_view trimBlanks(std::string_view text) {
    const std::size_t first = text.find_first_not_of(kBlanks);
    if (first == std::string_view::npos) {
        return {};
    }
    return text.substr(first, text.find_last_not_of(kBlanks) - first + 1);
}

// "[name]" with optional blanks; a missing ']' still makes a header, as in Windows.
std::optional<std::string_view> sectionName(std::string_view line) {
    line = trimBlanks(line);
    if (line.empty() || line.front() != '[') {
        return std::nullopt;
    }
    line.remove_prefix(1);
    return trimBlanks(line.substr(0, line.find(']')));
}

struct KeyLine {
    std::string_view key;
    std::size_t valueStart = 0; // index in the line where the value text begins
};

std::optional<KeyLine> keyLine(std::string_view line) {
    const std::string_view trimmed = trimBlanks(line);
    if (trimmed.empty() || trimmed.front() == ';' || trimmed.front() == '[') {
        return std::nullopt;
    }
    const std::size_t equals = line.find('=');
    if (equals == std::string_view::npos) {
        return std::nullopt;
    }
    std::size_t valueStart = line.find_first_not_of(kBlanks, equals + 1);
    if (valueStart == std::string_view::npos) {
        valueStart = line.size();
    }
    return KeyLine{trimBlanks(line.substr(0, equals)), valueStart};
}

std::string_view unquote(std::string_view value) {
    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') &&
        value.back() == value.front()) {
        return value.substr(1, value.size() - 2);
    }
    return value;
}

} // namespace

IniFile IniFile::load(const std::filesystem::path& path) {
    Result<IniFile> loaded = tryLoad(path);
    if (loaded) {
        return std::move(loaded).value();
    }
    IniFile unreadable;
    unreadable.m_loadError = loaded.error();
    return unreadable;
}

Result<IniFile> IniFile::tryLoad(const std::filesystem::path& path) {
    Result<std::string> bytes = readWholeFile(path);
    if (!bytes) {
        if (bytes.error().code == ENOENT) {
            return IniFile();
        }
        return bytes.error();
    }
    // Zero bytes mean another encoding (UTF-16) or no text at all: what this reader would see
    // of it is not what the file holds, and saving would replace the rest.
    if (bytes->find('\0') != std::string::npos) {
        return Error{EILSEQ, "Cannot read file \"" + path.string() + "\". It is not a text file."};
    }
    return parse(*bytes);
}

IniFile IniFile::parse(std::string_view text) {
    return IniFile(splitLines(text));
}

std::string IniFile::readString(std::string_view section, std::string_view key,
                                std::string_view defaultValue) const {
    const std::optional<std::size_t> index = findKey(section, key);
    if (!index) {
        return std::string(defaultValue);
    }
    const std::string_view line = m_lines[*index];
    return std::string(unquote(trimBlanks(line.substr(keyLine(line)->valueStart))));
}

int IniFile::readInt(std::string_view section, std::string_view key, int defaultValue) const {
    return parseDecimal(readString(section, key)).value_or(defaultValue);
}

void IniFile::writeString(std::string_view section, std::string_view key, std::string_view value) {
    value = value.substr(0, value.find_first_of(std::string_view("\r\n\0", 3)));

    if (const std::optional<std::size_t> index = findKey(section, key)) {
        std::string& line = m_lines[*index];
        line = line.substr(0, keyLine(line)->valueStart) + std::string(value);
        return;
    }

    std::string newLine = std::string(key) + "=" + std::string(value);
    if (const auto range = findSection(section)) {
        // After the last non-blank line, so the blank lines before the next section stay.
        std::size_t insertAt = range->second;
        while (insertAt > range->first + 1 && trimBlanks(m_lines[insertAt - 1]).empty()) {
            --insertAt;
        }
        m_lines.insert(m_lines.begin() + static_cast<std::ptrdiff_t>(insertAt), std::move(newLine));
        return;
    }

    if (!m_lines.empty() && !trimBlanks(m_lines.back()).empty()) {
        m_lines.emplace_back();
    }
    m_lines.push_back("[" + std::string(section) + "]");
    m_lines.push_back(std::move(newLine));
}

void IniFile::writeInt(std::string_view section, std::string_view key, int value) {
    writeString(section, key, std::to_string(value));
}

std::string IniFile::serialize() const {
    return joinLines(m_lines);
}

Status IniFile::save(const std::filesystem::path& path) const {
    if (m_loadError) {
        return *m_loadError;
    }
    return writeFileAtomically(path, serialize());
}

std::optional<std::pair<std::size_t, std::size_t>>
IniFile::findSection(std::string_view name) const {
    name = trimBlanks(name);
    for (std::size_t i = 0; i < m_lines.size(); ++i) {
        const std::optional<std::string_view> found = sectionName(m_lines[i]);
        if (!found || !equalsIgnoreCase(*found, name)) {
            continue;
        }
        std::size_t end = i + 1;
        while (end < m_lines.size() && !sectionName(m_lines[end])) {
            ++end;
        }
        return std::pair{i, end};
    }
    return std::nullopt;
}

std::optional<std::size_t> IniFile::findKey(std::string_view section, std::string_view key) const {
    const auto range = findSection(section);
    if (!range) {
        return std::nullopt;
    }
    key = trimBlanks(key);
    for (std::size_t i = range->first + 1; i < range->second; ++i) {
        const std::optional<KeyLine> line = keyLine(m_lines[i]);
        if (line && equalsIgnoreCase(line->key, key)) {
            return i;
        }
    }
    return std::nullopt;
}

} // namespace lumetra
