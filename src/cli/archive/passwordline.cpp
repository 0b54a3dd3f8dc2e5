#include "cli/archive/passwordline.h"

lumetra::Result<std::string> readPasswordLine(std::istream& in) {
    constexpr int End = std::char_traits<char>::eof();
    int c = in.get();
    if (c == End)
        return lumetra::Error{0, "no password on standard input"};
    std::string line;
    // One byte more than a password may have leaves room for the CR of a CR LF line end.
    for (; c != End && c != '\n' && line.size() <= MaxPasswordLength; c = in.get())
        line += static_cast<char>(c);
    const bool wholeLine = c == End || c == '\n';
    if (line.ends_with('\r'))
        line.pop_back();
    if (!wholeLine || line.size() > MaxPasswordLength)
        return lumetra::Error{0, "the password on standard input is longer than " +
                                     std::to_string(MaxPasswordLength) + " bytes"};
    return line;
}
