/*
 * Builds a DesktopApplication from the text of a desktop entry, reading keys only from the
 * [Desktop Entry] group and undoing string escapes in the values it keeps. The name is chosen by
 * rank among the locale keys that localeKeys derives from the language. As a result, a
 * better-matching Name[...] replaces a worse one in whatever order they appear, and the plain Name
 * serves only as the fallback.
 */
#include "core/desktop/desktopentry.h"

#include "core/desktop/desktopfile.h"

#include <utility>

namespace lumetra {

namespace {

// A string value: \s \n \t \r and \\ stand for their characters.
std::string unescaped(std::string_view value) {
    std::string text;
    for (std::size_t i = 0; i < value.size(); ++i) {
        // A lone backslash at the end is kept as it is.
        if (value[i] != '\\' || i + 1 == value.size()) {
            text += value[i];
            continue;
        }
        switch (value[++i]) {
        case 's':
            text += ' ';
            break;
        case 'n':
            text += '\n';
            break;
        case 't':
            text += '\t';
            break;
        case 'r':
            text += '\r';
            break;
        case '\\':
            text += '\\';
            break;
        default:
            // An unknown escape keeps its backslash, so "\x" stays "\x".
            text += '\\';
            text += value[i];
            break;
        }
    }
    return text;
}

// The languages a localised key may carry for LANG "ll_CC.ENC@MOD", best first.
std::vector<std::string> localeKeys(std::string_view language) {
    // For example, "sr_RS@latin" yields sr_RS@latin, sr_RS, sr@latin and sr. Anything from '.' on
    // is dropped first, so a modifier written after the encoding is lost.
    language = language.substr(0, language.find('.'));
    const std::size_t at = language.find('@');
    const std::string_view modifier = at == std::string_view::npos ? "" : language.substr(at);
    language = language.substr(0, at);
    const std::string_view bare = language.substr(0, language.find('_'));
    std::vector<std::string> keys;
    for (const std::string& key :
         {std::string(language) + std::string(modifier), std::string(language),
          std::string(bare) + std::string(modifier), std::string(bare)}) {
        // A language without a region or modifier gives the same key up to four times; the rank
        // search stops caring after the first match. An empty language gives no keys, and "C" and
        // "POSIX" are never used.
        if (!key.empty() && key != "C" && key != "POSIX") {
            keys.push_back(key);
        }
    }
    return keys;
}

} // namespace

std::optional<DesktopApplication> parseDesktopEntry(std::string_view text, std::string id,
                                                    std::string_view language) {
    DesktopApplication application;
    application.id = std::move(id);
    const std::vector<std::string> nameKeys = localeKeys(language);
    // size() + 1 means no name yet, size() means the plain Name, and lower values are indexes of
    // the matched locale key.
    std::size_t nameRank = nameKeys.size() + 1; // how good the name found so far is
    bool isApplication = false;
    bool hidden = false;
    // Groups after the main one (actions) have keys of the same names.
    forEachDesktopKey(text, [&](const DesktopKey& entry) {
        // Returning false ends the walk at the first key of any other group, even one placed
        // before the main group.
        if (entry.group != "Desktop Entry") {
            return false;
        }
        const std::string_view key = entry.key;
        const std::string_view value = entry.value;
        if (key == "Type") {
            isApplication = value == "Application";
        } else if (key == "Exec") {
            application.exec = unescaped(value);
        } else if (key == "Icon") {
            application.icon = unescaped(value);
        } else if (key == "MimeType") {
            application.mimeTypes = desktopList(value);
        } else if (key == "Terminal") {
            application.terminal = value == "true";
        } else if (key == "Hidden" || key == "NoDisplay") {
            // Either key set to "true" hides the entry, and a later "false" does not undo it.
            hidden = hidden || value == "true";
        } else if (key == "Name" && nameRank > nameKeys.size()) {
            application.name = unescaped(value);
            nameRank = nameKeys.size();
        } else if (key.starts_with("Name[") && key.ends_with(']')) {
            const std::string_view locale = key.substr(5, key.size() - 6);
            // Only ranks better than the current one are tried, so a repeated or worse Name[...]
            // changes nothing.
            for (std::size_t rank = 0; rank < nameRank && rank < nameKeys.size(); ++rank) {
                if (nameKeys[rank] == locale) {
                    application.name = unescaped(value);
                    nameRank = rank;
                }
            }
        }
        return true;
    });
    if (!isApplication || hidden || application.exec.empty() || application.name.empty()) {
        return std::nullopt;
    }
    return application;
}

} // namespace lumetra
