#pragma once

#include <QString>
#include <cstdint>
#include <span>

// Narrow metafile text in the code page its font's character set names.
QString decodeMetafileText(std::span<const std::uint8_t> bytes, int charset);
