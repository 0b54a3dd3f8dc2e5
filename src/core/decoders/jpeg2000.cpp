#include "core/decoders/jpeg2000.h"

#include "core/decoders/decodelimits.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstddef>
#include <cstring>
#include <memory>
#include <openjpeg.h>
#include <string>
#include <vector>

namespace lumetra {
namespace {

// OpenJPEG keeps every sample as 32 bits; four full-size components of the largest picture.
constexpr std::uint64_t maxSampleBytes = 4 * kMaxDecodedImageBytes;
constexpr std::size_t maxStreamBuffer = std::size_t{1} << 20;
constexpr std::size_t maxMessageLength = 400;

constexpr std::array<std::uint8_t, 12> jp2Signature = {0x00, 0x00, 0x00, 0x0C, 0x6A, 0x50,
                                                       0x20, 0x20, 0x0D, 0x0A, 0x87, 0x0A};
constexpr std::array<std::uint8_t, 4> codestreamStart = {0xFF, 0x4F, 0xFF, 0x51};

template <std::size_t N>
bool startsWith(std::span<const std::uint8_t> bytes, const std::array<std::uint8_t, N>& prefix) {
    return bytes.size() >= N && std::equal(prefix.begin(), prefix.end(), bytes.begin());
}

Error invalid(const std::string& why) {
    return Error{EINVAL, "Not a valid JPEG 2000 image: " + why + "."};
}

// The span as OpenJPEG's stream reads it. Reads stop at the end; skips and seeks outside the
// bytes fail, since OpenJPEG loops on a skip that moves less than asked without failing.
struct MemorySource {
    std::span<const std::uint8_t> bytes;
    std::size_t at = 0;
};

OPJ_SIZE_T readMemory(void* buffer, OPJ_SIZE_T count, void* user) {
    auto& source = *static_cast<MemorySource*>(user);
    const std::size_t left = source.bytes.size() - source.at;
    if (left == 0) {
        return static_cast<OPJ_SIZE_T>(-1);
    }
    const std::size_t n = std::min<std::size_t>(count, left);
    std::memcpy(buffer, source.bytes.data() + source.at, n);
    source.at += n;
    return n;
}

OPJ_OFF_T skipMemory(OPJ_OFF_T count, void* user) {
    auto& source = *static_cast<MemorySource*>(user);
    const auto at = static_cast<OPJ_OFF_T>(source.at);
    if (count < -at || count > static_cast<OPJ_OFF_T>(source.bytes.size()) - at) {
        return -1;
    }
    source.at = static_cast<std::size_t>(at + count);
    return count;
}

OPJ_BOOL seekMemory(OPJ_OFF_T to, void* user) {
    auto& source = *static_cast<MemorySource*>(user);
    if (to < 0 || static_cast<std::uint64_t>(to) > source.bytes.size()) {
        return OPJ_FALSE;
    }
    source.at = static_cast<std::size_t>(to);
    return OPJ_TRUE;
}

void dropMessage(const char*, void*) {}

// Keeps OpenJPEG's errors for the returned message instead of letting them reach stderr.
void keepError(const char* message, void* user) {
    auto& kept = *static_cast<std::string*>(user);
    std::string text(message);
    while (!text.empty() && (text.back() == '\n' || text.back() == ' ')) {
        text.pop_back();
    }
    if (text.empty() || kept.size() >= maxMessageLength) {
        return;
    }
    if (!kept.empty()) {
        kept += "; ";
    }
    kept += text;
    if (kept.size() > maxMessageLength) {
        kept.resize(maxMessageLength);
    }
}

struct CodecDeleter {
    void operator()(opj_codec_t* codec) const { opj_destroy_codec(codec); }
};
struct StreamDeleter {
    void operator()(opj_stream_t* stream) const { opj_stream_destroy(stream); }
};
struct ImageDeleter {
    void operator()(opj_image_t* image) const { opj_image_destroy(image); }
};
struct CodestreamInfoDeleter {
    void operator()(opj_codestream_info_v2_t* info) const { opj_destroy_cstr_info(&info); }
};

std::uint32_t ceilDiv(std::uint32_t value, std::uint32_t by) {
    return static_cast<std::uint32_t>((std::uint64_t{value} + by - 1) / by);
}

std::uint32_t ceilDivPow2(std::uint32_t value, int power) {
    return static_cast<std::uint32_t>((std::uint64_t{value} + (std::uint64_t{1} << power) - 1) >>
                                      power);
}

// One file opened up to its headers. Stays put: the stream points at its source.
class Reader {
public:
    Reader() = default;
    Reader(const Reader&) = delete;
    Reader& operator=(const Reader&) = delete;

    Status open(std::span<const std::uint8_t> bytes) {
        OPJ_CODEC_FORMAT format = OPJ_CODEC_UNKNOWN;
        if (startsWith(bytes, jp2Signature)) {
            format = OPJ_CODEC_JP2;
        } else if (startsWith(bytes, codestreamStart)) {
            format = OPJ_CODEC_J2K;
        } else {
            return Error{EINVAL, "Not a JPEG 2000 image."};
        }
        m_source.bytes = bytes;
        m_codec.reset(opj_create_decompress(format));
        m_stream.reset(opj_stream_create(
            std::clamp(bytes.size(), std::size_t{4096}, maxStreamBuffer), OPJ_STREAM_READ));
        if (!m_codec || !m_stream) {
            return Error{ENOMEM, "Out of memory for the JPEG 2000 decoder."};
        }
        opj_set_info_handler(m_codec.get(), dropMessage, nullptr);
        opj_set_warning_handler(m_codec.get(), dropMessage, nullptr);
        opj_set_error_handler(m_codec.get(), keepError, &m_errors);
        opj_stream_set_read_function(m_stream.get(), readMemory);
        opj_stream_set_skip_function(m_stream.get(), skipMemory);
        opj_stream_set_seek_function(m_stream.get(), seekMemory);
        opj_stream_set_user_data(m_stream.get(), &m_source, nullptr);
        opj_stream_set_user_data_length(m_stream.get(), bytes.size());

        opj_dparameters_t parameters;
        opj_set_default_decoder_parameters(&parameters);
        opj_image_t* image = nullptr;
        const bool read = opj_setup_decoder(m_codec.get(), &parameters) &&
                          opj_read_header(m_stream.get(), m_codec.get(), &image);
        m_image.reset(image);
        if (!read || !m_image) {
            return failure("the headers cannot be read");
        }
        const opj_image_t& header = *m_image;
        if (header.numcomps == 0 || !header.comps || header.x1 <= header.x0 ||
            header.y1 <= header.y0) {
            return invalid("the image has no pixels");
        }
        for (std::uint32_t c = 0; c < header.numcomps; ++c) {
            if (header.comps[c].dx == 0 || header.comps[c].dy == 0) {
                return invalid("a component has no sample spacing");
            }
        }
        m_levels = readResolutionLevels();
        return success();
    }

    // An error carrying what OpenJPEG said.
    Error failure(const std::string& why) const {
        return invalid(m_errors.empty() ? why : why + " (" + m_errors + ")");
    }

    opj_codec_t* codec() const { return m_codec.get(); }
    opj_stream_t* stream() const { return m_stream.get(); }
    opj_image_t& image() const { return *m_image; }
    int resolutionLevels() const { return m_levels; }

private:
    int readResolutionLevels() const {
        const std::unique_ptr<opj_codestream_info_v2_t, CodestreamInfoDeleter> info(
            opj_get_cstr_info(m_codec.get()));
        if (!info || !info->m_default_tile_info.tccp_info || info->nbcomps == 0) {
            return 1;
        }
        std::uint32_t levels = info->m_default_tile_info.tccp_info[0].numresolutions;
        for (std::uint32_t c = 1; c < info->nbcomps; ++c) {
            levels = std::min(levels, info->m_default_tile_info.tccp_info[c].numresolutions);
        }
        return static_cast<int>(std::clamp<std::uint32_t>(levels, 1, 33));
    }

    MemorySource m_source;
    std::string m_errors;
    std::unique_ptr<opj_codec_t, CodecDeleter> m_codec;
    std::unique_ptr<opj_stream_t, StreamDeleter> m_stream;
    std::unique_ptr<opj_image_t, ImageDeleter> m_image;
    int m_levels = 1;
};

// Where the image area lies on the reference grid, reduced.
struct Area {
    std::uint32_t x0 = 0;
    std::uint32_t y0 = 0;
    std::uint32_t width = 0;
    std::uint32_t height = 0;
};

Area reducedArea(const opj_image_t& image, int reduce) {
    const std::uint32_t x0 = ceilDivPow2(image.x0, reduce);
    const std::uint32_t y0 = ceilDivPow2(image.y0, reduce);
    return {x0, y0, ceilDivPow2(image.x1, reduce) - x0, ceilDivPow2(image.y1, reduce) - y0};
}

// A component's origin and size on its own grid, reduced, as OpenJPEG lays out its samples.
Area reducedComponent(const opj_image_t& image, const opj_image_comp_t& comp, int reduce) {
    const std::uint32_t x0 = ceilDivPow2(ceilDiv(image.x0, comp.dx), reduce);
    const std::uint32_t y0 = ceilDivPow2(ceilDiv(image.y0, comp.dy), reduce);
    return {x0, y0, ceilDivPow2(ceilDiv(image.x1, comp.dx), reduce) - x0,
            ceilDivPow2(ceilDiv(image.y1, comp.dy), reduce) - y0};
}

// One component's samples, picked by nearest sample for each output pixel and brought to
// 8 bits.
class Channel {
public:
    Channel(const opj_image_comp_t& comp, const Area& own, const Area& area)
        : m_data(comp.data), m_stride(comp.w), m_precision(static_cast<int>(comp.prec)),
          m_offset(comp.sgnd ? std::int64_t{1} << (comp.prec - 1) : 0),
          m_max((std::int64_t{1} << comp.prec) - 1) {
        // Image pixel X on the reduced grid lies over sample X / dx of the reduced component.
        m_columns.resize(area.width);
        for (std::uint32_t x = 0; x < area.width; ++x) {
            const std::uint32_t at = (area.x0 + x) / comp.dx;
            m_columns[x] = std::clamp(at, own.x0, own.x0 + own.width - 1) - own.x0;
        }
        m_rows.resize(area.height);
        for (std::uint32_t y = 0; y < area.height; ++y) {
            const std::uint32_t at = (area.y0 + y) / comp.dy;
            m_rows[y] = std::clamp(at, own.y0, own.y0 + own.height - 1) - own.y0;
        }
    }

    const OPJ_INT32* row(std::uint32_t y) const {
        return m_data + static_cast<std::size_t>(m_rows[y]) * m_stride;
    }

    std::uint8_t at(const OPJ_INT32* row, std::uint32_t x) const {
        const std::int64_t value = std::clamp<std::int64_t>(row[m_columns[x]] + m_offset, 0, m_max);
        if (m_precision >= 8) {
            return static_cast<std::uint8_t>(value >> (m_precision - 8));
        }
        return static_cast<std::uint8_t>(value * 255 / m_max);
    }

private:
    const OPJ_INT32* m_data;
    std::size_t m_stride;
    int m_precision;
    std::int64_t m_offset;
    std::int64_t m_max;
    std::vector<std::uint32_t> m_columns;
    std::vector<std::uint32_t> m_rows;
};

std::uint8_t clampByte(int value) {
    return static_cast<std::uint8_t>(std::clamp(value, 0, 255));
}

// sYCC to RGB with the rounding OpenJPEG's own tools use, so that both give the same pixels.
void yccToRgb(int y, int cb, int cr, std::uint8_t* out) {
    cb -= 128;
    cr -= 128;
    out[0] = clampByte(y + static_cast<int>(1.402 * cr));
    out[1] = clampByte(y - static_cast<int>(0.344 * cb + 0.714 * cr));
    out[2] = clampByte(y + static_cast<int>(1.772 * cb));
}

bool namesColourSpace(OPJ_COLOR_SPACE space) {
    return space == OPJ_CLRSPC_SRGB || space == OPJ_CLRSPC_GRAY || space == OPJ_CLRSPC_SYCC ||
           space == OPJ_CLRSPC_EYCC || space == OPJ_CLRSPC_CMYK;
}

// A raw codestream says nothing of colour; full-size luma beside subsampled chroma is YCC.
bool isYcc(const opj_image_t& image) {
    if (image.numcomps < 3) {
        return false;
    }
    if (image.color_space == OPJ_CLRSPC_SYCC) {
        return true;
    }
    const opj_image_comp_t* comps = image.comps;
    return !namesColourSpace(image.color_space) && comps[0].dx == 1 && comps[0].dy == 1 &&
           (comps[1].dx > 1 || comps[1].dy > 1 || comps[2].dx > 1 || comps[2].dy > 1);
}

// The components that make the picture, in the order grey or red, green, blue, then alpha;
// -1 where there is none.
struct Layout {
    int colour[3] = {0, 0, 0};
    int alpha = -1;
    bool ycc = false;
};

Layout layoutOf(const opj_image_t& image) {
    Layout layout;
    const std::uint32_t count = image.numcomps;
    if (count < 3) {
        layout.alpha = count == 2 ? 1 : -1;
        return layout;
    }
    layout.colour[1] = 1;
    layout.colour[2] = 2;
    layout.ycc = isYcc(image);
    // Past four components only one marked as alpha counts; CMYK's fourth is black.
    if (image.color_space != OPJ_CLRSPC_CMYK &&
        (count == 4 || (count > 4 && image.comps[3].alpha))) {
        layout.alpha = 3;
    }
    return layout;
}

RasterImage convert(const opj_image_t& image, const Area& area,
                    const std::vector<Channel>& channels, const Layout& layout) {
    RasterImage out;
    out.width = static_cast<int>(area.width);
    out.height = static_cast<int>(area.height);
    out.stride = static_cast<std::size_t>(area.width) * 4;
    out.format = RasterImage::Format::Rgba32;
    out.bytes.resize(out.stride * area.height);
    const bool grey = image.numcomps < 3;
    std::uint8_t* pixel = out.bytes.data();
    for (std::uint32_t y = 0; y < area.height; ++y) {
        const OPJ_INT32* c0 = channels[layout.colour[0]].row(y);
        const OPJ_INT32* c1 = channels[layout.colour[1]].row(y);
        const OPJ_INT32* c2 = channels[layout.colour[2]].row(y);
        const OPJ_INT32* a = layout.alpha >= 0 ? channels[layout.alpha].row(y) : nullptr;
        for (std::uint32_t x = 0; x < area.width; ++x, pixel += 4) {
            const std::uint8_t v0 = channels[layout.colour[0]].at(c0, x);
            if (grey) {
                pixel[0] = pixel[1] = pixel[2] = v0;
            } else if (layout.ycc) {
                yccToRgb(v0, channels[layout.colour[1]].at(c1, x),
                         channels[layout.colour[2]].at(c2, x), pixel);
            } else {
                pixel[0] = v0;
                pixel[1] = channels[layout.colour[1]].at(c1, x);
                pixel[2] = channels[layout.colour[2]].at(c2, x);
            }
            pixel[3] = a ? channels[layout.alpha].at(a, x) : 0xFF;
        }
    }
    return out;
}

} // namespace

bool looksLikeJpeg2000(std::span<const std::uint8_t> bytes) {
    return startsWith(bytes, jp2Signature) || startsWith(bytes, codestreamStart);
}

Result<Jpeg2000Info> probeJpeg2000(std::span<const std::uint8_t> bytes) {
    Reader reader;
    if (const Status opened = reader.open(bytes); !opened) {
        return opened.error();
    }
    const opj_image_t& image = reader.image();
    Jpeg2000Info info;
    info.width = static_cast<int>(std::min<std::uint32_t>(image.x1 - image.x0, INT32_MAX));
    info.height = static_cast<int>(std::min<std::uint32_t>(image.y1 - image.y0, INT32_MAX));
    info.resolutionLevels = reader.resolutionLevels();
    info.components = static_cast<int>(image.numcomps);
    return info;
}

Result<RasterImage> decodeJpeg2000(std::span<const std::uint8_t> bytes, int reduce) {
    Reader reader;
    if (const Status opened = reader.open(bytes); !opened) {
        return opened.error();
    }
    reduce = std::clamp(reduce, 0, reader.resolutionLevels() - 1);

    // The size checks come before OpenJPEG allocates anything for the samples.
    const opj_image_t& header = reader.image();
    const Area area = reducedArea(header, reduce);
    if (area.width == 0 || area.height == 0) {
        return invalid("the image has no pixels at this size");
    }
    if (std::uint64_t{area.width} * area.height * 4 > kMaxDecodedImageBytes) {
        return Error{EFBIG, "The JPEG 2000 image is too large: " + std::to_string(area.width) +
                                " x " + std::to_string(area.height) + " pixels."};
    }
    std::uint64_t sampleBytes = 0;
    for (std::uint32_t c = 0; c < header.numcomps; ++c) {
        const Area own = reducedComponent(header, header.comps[c], reduce);
        sampleBytes += std::uint64_t{own.width} * own.height * 4;
    }
    if (sampleBytes > maxSampleBytes) {
        return Error{
            EFBIG, "The JPEG 2000 image has too many samples: " + std::to_string(header.numcomps) +
                       " components of " + std::to_string(area.width) + " x " +
                       std::to_string(area.height) + " pixels."};
    }

    if (reduce > 0 &&
        !opj_set_decoded_resolution_factor(reader.codec(), static_cast<OPJ_UINT32>(reduce))) {
        return reader.failure("it cannot be decoded at reduced size");
    }
    // The boxes after the codestream are not needed, so opj_end_decompress is left out: a file
    // with a damaged tail still shows.
    if (!opj_decode(reader.codec(), reader.stream(), &reader.image())) {
        return reader.failure("it cannot be decoded");
    }

    // Decoding may expand a palette into new components, so the image is looked at afresh.
    const opj_image_t& image = reader.image();
    if (image.numcomps == 0 || !image.comps) {
        return reader.failure("it decodes to no components");
    }
    const Layout layout = layoutOf(image);
    const int used =
        std::max({layout.colour[0], layout.colour[1], layout.colour[2], layout.alpha}) + 1;
    std::vector<Channel> channels;
    channels.reserve(static_cast<std::size_t>(used));
    for (int c = 0; c < used; ++c) {
        const opj_image_comp_t& comp = image.comps[c];
        if (comp.dx == 0 || comp.dy == 0) {
            return invalid("a component has no sample spacing");
        }
        const Area own = reducedComponent(image, comp, reduce);
        if (!comp.data || comp.w != own.width || comp.h != own.height || own.width == 0 ||
            own.height == 0) {
            return invalid("a component decodes to samples of an unexpected size");
        }
        if (comp.prec == 0 || comp.prec > 31) {
            return Error{ENOTSUP, "JPEG 2000 components of " + std::to_string(comp.prec) +
                                      " bits are not supported."};
        }
        channels.emplace_back(comp, own, area);
    }
    return convert(image, area, channels, layout);
}

int jpeg2000ReduceFor(const Jpeg2000Info& info, int neededWidth, int neededHeight) {
    int reduce = 0;
    for (int next = 1; next < std::min(info.resolutionLevels, 32); ++next) {
        const std::uint32_t width =
            ceilDivPow2(static_cast<std::uint32_t>(std::max(info.width, 0)), next);
        const std::uint32_t height =
            ceilDivPow2(static_cast<std::uint32_t>(std::max(info.height, 0)), next);
        if (std::int64_t{width} < neededWidth || std::int64_t{height} < neededHeight) {
            break;
        }
        reduce = next;
    }
    return reduce;
}

} // namespace lumetra
