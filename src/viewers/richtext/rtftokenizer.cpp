/*
 * Turns an RTF byte stream into tokens, one per call to next(). next() skips line breaks, records
 * where the token starts, and hands the first byte to readToken, which picks the group, control or
 * text reader. m_pos is the only state, and each reader moves it past what it consumed. Token data
 * are slices of the input, never copies. \bin consumes its payload, so binary bytes are never read
 * again as RTF.
 */
#include "rtftokenizer.h"

#include <algorithm>
#include <climits>

namespace {

bool isLetter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

// The offset is left at 0 here; next() fills it in after the token is read.
RtfToken token(RtfToken::Type type, QByteArrayView data = {}, int param = 0,
               bool hasParam = false) {
    return RtfToken{type, data, param, hasParam};
}

// -1 marks a byte that is not a hex digit, which readControl uses to fall back to a plain symbol.
int hexValue(char c) {
    if (isDigit(c))
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

} // namespace

RtfToken RtfTokenizer::next() {
    // Line breaks in RTF are formatting of the file, not of the text.
    while (m_pos < m_input.size() && (m_input[m_pos] == '\r' || m_input[m_pos] == '\n'))
        ++m_pos;
    // Taken after the line breaks are skipped, so offset points at the token's own first byte.
    const qsizetype start = m_pos;
    RtfToken read = readToken();
    read.offset = start;
    return read;
}

RtfToken RtfTokenizer::readToken() {
    // At the end this returns a default End token on every call without moving m_pos.
    if (atEnd())
        return {};
    switch (m_input[m_pos]) {
    case '{':
        ++m_pos;
        return token(RtfToken::Type::GroupStart);
    case '}':
        ++m_pos;
        return token(RtfToken::Type::GroupEnd);
    case '\\':
        ++m_pos;
        return readControl();
    default:
        return readText();
    }
}

RtfToken RtfTokenizer::readControl() {
    // A backslash that is the last byte yields End, so the lone backslash produces no token of its
    // own.
    if (atEnd())
        return {};
    const char first = m_input[m_pos];
    if (!isLetter(first)) {
        ++m_pos;
        if (first == '\'') {
            // m_pos is already past the quote. Each of the two digits is checked for bounds and
            // validity separately.
            const int high = m_pos < m_input.size() ? hexValue(m_input[m_pos]) : -1;
            const int low = m_pos + 1 < m_input.size() ? hexValue(m_input[m_pos + 1]) : -1;
            // Only the backslash and quote are consumed here; "\'4g" gives a ControlSymbol with
            // param '\'' and then the text "4g".
            if (high < 0 || low < 0)
                return token(RtfToken::Type::ControlSymbol, {}, '\'');
            m_pos += 2;
            // For example, "\'e9" gives HexByte with param 14 * 16 + 9 = 233.
            return token(RtfToken::Type::HexByte, {}, high * 16 + low, true);
        }
        // A backslash before a line break is an old way to write \par.
        const char symbol = first == '\r' ? '\n' : first;
        // Going through unsigned char keeps bytes of 0x80 and above positive in param.
        return token(RtfToken::Type::ControlSymbol, {}, static_cast<unsigned char>(symbol));
    }

    const qsizetype nameStart = m_pos;
    while (m_pos < m_input.size() && isLetter(m_input[m_pos]))
        ++m_pos;
    RtfToken word =
        token(RtfToken::Type::ControlWord, m_input.sliced(nameStart, m_pos - nameStart));

    bool negative = false;
    // A hyphen counts as a sign only before a digit; in "\li-x" the "-x" stays in the input as
    // text.
    if (m_pos + 1 < m_input.size() && m_input[m_pos] == '-' && isDigit(m_input[m_pos + 1])) {
        negative = true;
        ++m_pos;
    }
    // Out-of-range numbers saturate instead of wrapping; the digits are all consumed.
    long long value = 0;
    while (m_pos < m_input.size() && isDigit(m_input[m_pos])) {
        word.hasParam = true;
        // The value never exceeds INT_MAX, so value * 10 cannot overflow long long.
        // "\fs99999999999" gives INT_MAX, and with a minus sign -INT_MAX.
        value = std::min<long long>(value * 10 + (m_input[m_pos] - '0'), INT_MAX);
        ++m_pos;
    }
    word.param = static_cast<int>(negative ? -value : value);
    // Only one space is the delimiter; a second space starts a Text token.
    if (m_pos < m_input.size() && m_input[m_pos] == ' ')
        ++m_pos;

    if (word.data == QByteArrayView("bin")) {
        // The length is the parameter clamped to [0, bytes left]. "\bin5" with 3 bytes left gives
        // 3 bytes; a missing or negative parameter gives an empty Binary token.
        const qsizetype length =
            std::min<qsizetype>(std::max(word.param, 0), m_input.size() - m_pos);
        word.type = RtfToken::Type::Binary;
        word.data = m_input.sliced(m_pos, length);
        m_pos += length;
    }
    return word;
}

RtfToken RtfTokenizer::readText() {
    // This always consumes at least one byte: next() has skipped line breaks, and readToken
    // handled braces and backslashes.
    const qsizetype start = m_pos;
    while (m_pos < m_input.size()) {
        const char c = m_input[m_pos];
        // Stopping at CR and LF lets next() drop them, so text across lines arrives as several
        // Text tokens.
        if (c == '\\' || c == '{' || c == '}' || c == '\r' || c == '\n')
            break;
        ++m_pos;
    }
    return token(RtfToken::Type::Text, m_input.sliced(start, m_pos - start));
}
