/*
 * Turns an application's Exec line into argument vectors. splitArguments breaks the line into
 * words, and commandLinesFor then runs one Expansion over all files when %F or %U stands alone as
 * an argument, or else one Expansion per file with only that file. Expansion replaces field codes
 * with paths, file URLs, the icon, the name or the entry's path, and it drops an argument made
 * only of codes that stand for nothing.
 */
#include "core/desktop/execline.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <system_error>

namespace lumetra {

namespace {

// Splits the Exec line into arguments: blanks separate them, double quotes group, and inside
// quotes a backslash takes the next character literally.
std::optional<std::vector<std::string>> splitArguments(const std::string& exec) {
    // A quote may start inside a word, so a"b c" becomes "ab c". A lone "" gives an empty argument
    // because inArgument is set. Outside quotes, backslashes are kept as they are.
    std::vector<std::string> arguments;
    std::string argument;
    bool inArgument = false;
    bool quoted = false;
    for (std::size_t i = 0; i < exec.size(); ++i) {
        const char c = exec[i];
        if (quoted) {
            if (c == '"') {
                quoted = false;
            } else if (c == '\\' && i + 1 < exec.size()) {
                argument += exec[++i];
            } else {
                argument += c;
            }
        } else if (c == ' ' || c == '\t' || c == '\n') {
            if (inArgument) {
                arguments.push_back(std::move(argument));
                argument.clear();
                inArgument = false;
            }
        } else {
            inArgument = true;
            if (c == '"') {
                quoted = true;
            } else {
                argument += c;
            }
        }
    }
    // An unclosed quote rejects the whole line rather than guessing where the argument ends.
    if (quoted) {
        return std::nullopt;
    }
    if (inArgument) {
        arguments.push_back(std::move(argument));
    }
    return arguments;
}

// A file:// URL of the path's bytes, percent-encoding all but the unreserved characters.
std::string fileUrl(const std::filesystem::path& path) {
    std::string url = "file://";
    std::error_code error; // no working folder: the path as it is
    std::filesystem::path absolute = std::filesystem::absolute(path, error);
    // When the working folder cannot be read, a relative path gives a URL that is relative too.
    if (error) {
        absolute = path;
    }
    for (const unsigned char c : absolute.native()) {
        if (std::isalnum(c) != 0 && c < 0x80) {
            url += static_cast<char>(c);
        } else if (c == '/' || c == '-' || c == '.' || c == '_' || c == '~') {
            url += static_cast<char>(c);
        } else {
            char escape[4];
            std::snprintf(escape, sizeof escape, "%%%02X", c);
            url += escape;
        }
    }
    return url;
}

// Only an argument that is exactly the code counts. "--files=%F" goes through codeValue and gets
// the first file only.
bool isListCode(const std::string& argument) {
    return argument == "%F" || argument == "%U";
}

bool takesFiles(const std::string& argument) {
    for (const char* code : {"%f", "%F", "%u", "%U"}) {
        if (argument.find(code) != std::string::npos) {
            return true;
        }
    }
    return false;
}

class Expansion {
public:
    Expansion(const DesktopApplication& application,
              const std::vector<std::filesystem::path>& files)
        : m_application(application), m_files(files) {}

    // The arguments for one launch, an argument with a field code standing for what it means.
    CommandLine expand(const std::vector<std::string>& arguments) const {
        CommandLine line;
        for (const std::string& argument : arguments) {
            // A list code becomes one argument per file, or none at all when there are no files.
            if (isListCode(argument)) {
                for (const std::filesystem::path& file : m_files) {
                    line.push_back(argument == "%F" ? file.native() : fileUrl(file));
                }
            } else if (argument == "%i") {
                if (!m_application.icon.empty()) {
                    line.push_back("--icon");
                    line.push_back(m_application.icon);
                }
            } else if (std::optional<std::string> expanded = expandCodes(argument)) {
                line.push_back(std::move(*expanded));
            }
        }
        return line;
    }

private:
    // Nothing when the argument was only a code that stands for nothing.
    std::optional<std::string> expandCodes(const std::string& argument) const {
        // With no files, "%f" gives nothing and its argument is dropped, while "--x=%f" gives
        // "--x=". "%%" gives "%", and a '%' at the end is kept.
        std::string text;
        bool onlyEmptyCodes = true;
        for (std::size_t i = 0; i < argument.size(); ++i) {
            if (argument[i] != '%' || i + 1 == argument.size()) {
                text += argument[i];
                onlyEmptyCodes = false;
                continue;
            }
            const std::string value = codeValue(argument[++i]);
            onlyEmptyCodes = onlyEmptyCodes && value.empty();
            text += value;
        }
        if (onlyEmptyCodes && text.empty()) {
            return std::nullopt;
        }
        return text;
    }

    // Deprecated and unknown codes stand for nothing.
    std::string codeValue(char code) const {
        // In per-file expansion m_files holds exactly one path, so %f and %u always name that
        // file.
        const std::filesystem::path* file = m_files.empty() ? nullptr : &m_files.front();
        switch (code) {
        case '%':
            return "%";
        case 'f':
        case 'F':
            return file ? file->native() : std::string();
        case 'u':
        case 'U':
            return file ? fileUrl(*file) : std::string();
        case 'c':
            return m_application.name;
        case 'k':
            return m_application.file;
        default:
            return {};
        }
    }

    const DesktopApplication& m_application;
    const std::vector<std::filesystem::path>& m_files;
};

} // namespace

std::optional<std::vector<CommandLine>>
commandLinesFor(const DesktopApplication& application,
                const std::vector<std::filesystem::path>& files) {
    std::optional<std::vector<std::string>> arguments = splitArguments(application.exec);
    if (!arguments || arguments->empty()) {
        return std::nullopt;
    }
    if (application.terminal) {
        // The terminal words go in before the checks below, which look at them as well.
        arguments->insert(arguments->begin(), {"x-terminal-emulator", "-e"});
    }
    std::vector<CommandLine> lines;
    // A list code anywhere means a single launch with all files.
    if (std::any_of(arguments->begin(), arguments->end(), isListCode)) {
        lines.push_back(Expansion(application, files).expand(*arguments));
        return lines;
    }
    // An Exec line without a file code still gets the file, as its last argument.
    const bool appendFile = std::none_of(arguments->begin(), arguments->end(), takesFiles);
    // With no files this returns an empty list of lines rather than nothing.
    for (const std::filesystem::path& file : files) {
        // Expansion keeps a reference to `one`, which lives until its expand call has finished.
        const std::vector<std::filesystem::path> one{file};
        CommandLine line = Expansion(application, one).expand(*arguments);
        if (appendFile) {
            line.push_back(file.native());
        }
        lines.push_back(std::move(line));
    }
    return lines;
}

} // namespace lumetra
