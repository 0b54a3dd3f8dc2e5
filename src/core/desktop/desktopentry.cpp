#include "core/desktop/desktopentry.h"

#include <utility>

namespace lumetra {

namespace {

std::string_view trimmed(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) {
        text.remove_prefix(1);
    }
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r')) {
        text.remove_suffix(1);
    }
    return text;
}

// A string value: \s \n \t \r and \\ stand for their characters.
std::string unescaped(std::string_view value) {
    std::string text;
    for (std::size_t i = 0; i < value.size(); ++i) {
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
            text += '\\';
            text += value[i];
            break;
        }
    }
    return text;
}

// A list value: items end with ';', "\;" is a semicolon inside one.
std::vector<std::string> listOf(std::string_view value) {
    std::vector<std::string> items;
    std::string item;
    for (std::size_t i = 0; i < value.size(); ++i) {
        if (value[i] == '\\' && i + 1 < value.size() && value[i + 1] == ';') {
            item += ';';
            ++i;
        } else if (value[i] == ';') {
            if (!item.empty()) {
                items.push_back(std::move(item));
            }
            item.clear();
        } else {
            item += value[i];
        }
    }
    if (!item.empty()) {
        items.push_back(std::move(item));
    }
    return items;
}

// The languages a localised key may carry for LANG "ll_CC.ENC@MOD", best first.
std::vector<std::string> localeKeys(std::string_view language) {
    language = language.substr(0, language.find('.'));
    const std::size_t at = language.find('@');
    const std::string_view modifier = at == std::string_view::npos ? "" : language.substr(at);
    language = language.substr(0, at);
    const std::string_view bare = language.substr(0, language.find('_'));
    std::vector<std::string> keys;
    for (const std::string& key :
         {std::string(language) + std::string(modifier), std::string(language),
          std::string(bare) + std::string(modifier), std::string(bare)}) {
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
    std::size_t nameRank = nameKeys.size() + 1; // how good the name found so far is
    bool inEntry = false;
    bool isApplication = false;
    bool hidden = false;
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        const std::string_view line = trimmed(text.substr(0, end));
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
        if (line.empty() || line.front() == '#') {
            continue;
        }
        if (line.front() == '[') {
            // Groups after the main one (actions) have keys of the same names.
            if (inEntry) {
                break;
            }
            inEntry = line == "[Desktop Entry]";
            continue;
        }
        const std::size_t equals = line.find('=');
        if (!inEntry || equals == std::string_view::npos) {
            continue;
        }
        const std::string_view key = trimmed(line.substr(0, equals));
        const std::string_view value = trimmed(line.substr(equals + 1));
        if (key == "Type") {
            isApplication = value == "Application";
        } else if (key == "Exec") {
            application.exec = unescaped(value);
        } else if (key == "Icon") {
            application.icon = unescaped(value);
        } else if (key == "MimeType") {
            application.mimeTypes = listOf(value);
        } else if (key == "Terminal") {
            application.terminal = value == "true";
        } else if (key == "Hidden" || key == "NoDisplay") {
            hidden = hidden || value == "true";
        } else if (key == "Name" && nameRank > nameKeys.size()) {
            application.name = unescaped(value);
            nameRank = nameKeys.size();
        } else if (key.starts_with("Name[") && key.ends_with(']')) {
            const std::string_view locale = key.substr(5, key.size() - 6);
            for (std::size_t rank = 0; rank < nameRank && rank < nameKeys.size(); ++rank) {
                if (nameKeys[rank] == locale) {
                    application.name = unescaped(value);
                    nameRank = rank;
                }
            }
        }
    }
    if (!isApplication || hidden || application.exec.empty() || application.name.empty()) {
        return std::nullopt;
    }
    return application;
}

} // namespace lumetra
