/*
 * Keeps the table as a flat list of lines read three at a time. lookup parses flag and code only
 * for entries whose extension matches.
 */
#include "core/dispatch/filetypetable.h"

#include "core/decimal.h"

namespace lumetra {

FileTypeTable::FileTypeTable(std::vector<std::string> lines) : m_lines(std::move(lines)) {}

void FileTypeTable::setEnabled(std::size_t entry, bool enabled) {
    m_lines[entry * 3 + 1] = enabled ? "1" : "0";
}

Result<FileTypeTable::Match> FileTypeTable::lookup(std::string_view extension) const {
    Match match;
    for (std::size_t entry = 0; entry < entryCount(); ++entry) {
        // There is no early exit, so the last match wins. Yet an unparsable match returns an error
        // even when a later match is valid.
        if (m_lines[entry * 3] != extension)
            continue;
        const auto flag = parseDecimal(m_lines[entry * 3 + 1]);
        const auto code = parseDecimal(m_lines[entry * 3 + 2]);
        if (!flag || !code)
            return Error{1, "The file type entry \"" + std::string(extension) +
                                "\" has a flag or code that is not a number."};
        match = {*flag, *code};
    }
    return match;
}

} // namespace lumetra
