#include "core/decoders/jasperfamily.h"

#include "core/decoders/jpeg2000.h"

namespace lumetra {

JasperContent sniffJasperContent(std::span<const std::uint8_t> bytes) {
    const auto startsWith = [&](std::initializer_list<std::uint8_t> magic) {
        return bytes.size() >= magic.size() &&
               std::equal(magic.begin(), magic.end(), bytes.begin());
    };
    if (looksLikeJpeg2000(bytes)) {
        return JasperContent::Jpeg2000;
    }
    if (startsWith({'P', 'G'}) && bytes.size() > 2 && (bytes[2] == ' ' || bytes[2] == '\t')) {
        return JasperContent::Pgx;
    }
    if (bytes.size() >= 2 && bytes[0] == 'P' && bytes[1] >= '1' && bytes[1] <= '6') {
        return JasperContent::Pnm;
    }
    if (startsWith({0x59, 0xA6, 0x6A, 0x95})) {
        return JasperContent::SunRaster;
    }
    if (startsWith({'B', 'M'})) {
        return JasperContent::Bmp;
    }
    if (startsWith({0xFF, 0xD8, 0xFF})) {
        return JasperContent::Jpeg;
    }
    return JasperContent::Unknown;
}

} // namespace lumetra
