#pragma once

#include "core/result.h"

#include <cstddef>
#include <istream>
#include <string>

// Longer lines are no password a person typed or a script meant: most likely the wrong file
// went to standard input, which must not be read into memory whole.
inline constexpr std::size_t MaxPasswordLength = 4096;

// The password of --password-stdin: the first line of IN without its line end (LF or CR LF).
// Fails when IN holds nothing at all or the line is longer than MaxPasswordLength.
lumetra::Result<std::string> readPasswordLine(std::istream& in);
