/*
 * Walks text in the desktop entry format line by line, tracking the current group and handing each
 * key=value line inside a group to a callback; it also splits list values at semicolons. The
 * DesktopKey views point into the given text, so they are valid only while that text lives.
 */
#include "core/desktop/desktopfile.h"

#include <utility>

namespace lumetra {

namespace {

std::string_view trimmed(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) {
        text.remove_prefix(1);
    }
    // A trailing '\r' is dropped as well, so files with CRLF line ends give the same keys.
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r')) {
        text.remove_suffix(1);
    }
    return text;
}

} // namespace

void forEachDesktopKey(std::string_view text, const std::function<bool(const DesktopKey&)>& visit) {
    std::string_view group;
    bool inGroup = false;
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        const std::string_view line = trimmed(text.substr(0, end));
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
        if (line.empty() || line.front() == '#') {
            continue;
        }
        if (line.front() == '[') {
            // A header without a closing bracket leaves no group, so its keys are skipped until
            // the next valid header.
            inGroup = line.back() == ']';
            group = inGroup ? line.substr(1, line.size() - 2) : std::string_view();
            continue;
        }
        // Only the first '=' separates key from value, so values may contain '='.
        const std::size_t equals = line.find('=');
        if (!inGroup || equals == std::string_view::npos) {
            continue;
        }
        if (!visit({group, trimmed(line.substr(0, equals)), trimmed(line.substr(equals + 1))})) {
            return;
        }
    }
}

std::vector<std::string> desktopList(std::string_view value) {
    std::vector<std::string> items;
    std::string item;
    for (std::size_t i = 0; i < value.size(); ++i) {
        // Only "\;" is unescaped here; other backslashes stay for the caller.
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

} // namespace lumetra
