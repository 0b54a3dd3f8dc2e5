#pragma once

#include <array>
#include <string_view>

namespace lumetra {

// Each byte mapped to another (or to itself).
using ByteMap = std::array<unsigned char, 256>;

// The upper-casing of text in a single-byte code page, as the content search folds it: every
// byte that stands for a lower-case letter maps to the byte of its upper-case letter when the
// code page has one (windows-1252: a-z, à-þ without ÷, š, œ, ž, ÿ); every other byte, the bytes
// of multi-byte code pages above ASCII among them, to itself. Zero maps to zero and nothing
// else does. An unknown code page name means DefaultCodePage.
ByteMap codePageUpperCase(std::string_view codePage);

} // namespace lumetra
