#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace lumetra {

// One key of a file in the desktop entry format (NAME.desktop, mimeapps.list): its group
// without the brackets, the key and its value as written, blanks around them trimmed.
struct DesktopKey {
    std::string_view group;
    std::string_view key;
    std::string_view value;
};

// Calls visit for every key of text in order, until it returns false. Comments, blank lines
// and keys before the first group are passed over.
void forEachDesktopKey(std::string_view text, const std::function<bool(const DesktopKey&)>& visit);

// A list value: items end with ';' and "\;" is a semicolon inside one; empty items are dropped.
std::vector<std::string> desktopList(std::string_view value);

} // namespace lumetra
