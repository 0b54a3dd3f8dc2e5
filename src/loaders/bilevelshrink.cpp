#include "loaders/bilevelshrink.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

namespace {

// Weights are fixed-point fractions of kOne; each target pixel's weights add up to kOne.
constexpr std::uint32_t kOne = 4096;

// Which source pixels each target pixel covers, and how much of each.
struct AxisWeights {
    std::vector<int> first;             // first source pixel of each target pixel
    std::vector<int> start;             // where its weights begin in `weights`
    std::vector<std::uint16_t> weights; // one per covered source pixel
    int count(int target) const { return start[target + 1] - start[target]; }
};

AxisWeights axisWeights(int source, int target) {
    AxisWeights axis;
    axis.first.resize(target);
    axis.start.resize(target + 1);
    const double scale = double(source) / target;
    for (int t = 0; t < target; ++t) {
        const double from = t * scale;
        const double to = std::min<double>(source, (t + 1) * scale);
        const int first = std::min(source - 1, int(std::floor(from)));
        const int last = std::clamp(int(std::ceil(to)) - 1, first, source - 1);
        axis.first[t] = first;
        axis.start[t] = int(axis.weights.size());
        std::uint32_t sum = 0;
        for (int s = first; s <= last; ++s) {
            const double covered = std::min<double>(to, s + 1) - std::max<double>(from, s);
            auto weight = static_cast<std::uint32_t>(std::lround(covered / scale * kOne));
            if (s == last)
                weight = kOne - std::min(sum, kOne); // rounding never loses ink
            sum += weight;
            axis.weights.push_back(static_cast<std::uint16_t>(weight));
        }
    }
    axis.start[target] = int(axis.weights.size());
    return axis;
}

// Each byte of a row as eight 0/1 values, most significant bit first.
const std::array<std::array<std::uint8_t, 8>, 256>& bitTable() {
    static const auto table = [] {
        std::array<std::array<std::uint8_t, 8>, 256> bits{};
        for (int byte = 0; byte < 256; ++byte)
            for (int bit = 0; bit < 8; ++bit)
                bits[byte][bit] = (byte >> (7 - bit)) & 1;
        return bits;
    }();
    return table;
}

// Where each source pixel's ink goes when the axis shrinks: a pixel overlaps at most two
// target pixels, `first` and the one after.
struct Spread {
    std::vector<int> first;
    std::vector<std::uint16_t> weight;     // into `first`
    std::vector<std::uint16_t> nextWeight; // into the one after, 0 when none
};

Spread spreadOf(const AxisWeights& axis, int source) {
    Spread spread{std::vector<int>(source, -1), std::vector<std::uint16_t>(source, 0),
                  std::vector<std::uint16_t>(source, 0)};
    for (int t = 0; t + 1 < int(axis.start.size()); ++t) {
        for (int k = 0, n = axis.count(t); k < n; ++k) {
            const int s = axis.first[t] + k;
            if (spread.first[s] < 0) {
                spread.first[s] = t;
                spread.weight[s] = axis.weights[axis.start[t] + k];
            } else {
                spread.nextWeight[s] = axis.weights[axis.start[t] + k];
            }
        }
    }
    return spread;
}

// The ink of one source row over the target columns, 0 to kOne each. A fax row is mostly
// white, so when the row shrinks only its black pixels are visited.
class RowInk {
public:
    RowInk(int width, int target, bool oneIsBlack)
        : m_columns(axisWeights(width, target)), m_width(width), m_target(target),
          m_oneIsBlack(oneIsBlack), m_bits((width + 7) / 8 * 8) {
        if (target <= width)
            m_spread = spreadOf(m_columns, width);
    }

    // False for a row without ink; `sums` is then left untouched.
    bool sum(const uchar* line, std::uint16_t* sums) {
        const int bytes = (m_width + 7) / 8;
        const std::uint8_t flip = m_oneIsBlack ? 0 : 0xFF;
        // Bits past the width are not pixels.
        const std::uint8_t lastMask = std::uint8_t(0xFF00 >> (m_width - (bytes - 1) * 8));
        const auto byteAt = [&](int i) {
            const std::uint8_t byte = line[i] ^ flip;
            return i == bytes - 1 ? std::uint8_t(byte & lastMask) : byte;
        };
        bool anyInk = false;
        for (int i = 0; i < bytes && !anyInk; ++i)
            anyInk = byteAt(i) != 0;
        if (!anyInk)
            return false;
        if (!m_spread.first.empty()) {
            std::fill(sums, sums + m_target, 0);
            for (int i = 0; i < bytes; ++i) {
                std::uint8_t byte = byteAt(i);
                while (byte != 0) {
                    const int bit = std::countl_zero(byte);
                    byte = std::uint8_t(byte & ~(0x80 >> bit));
                    const int x = i * 8 + bit;
                    const int t = m_spread.first[x];
                    sums[t] = std::uint16_t(sums[t] + m_spread.weight[x]);
                    if (m_spread.nextWeight[x] != 0)
                        sums[t + 1] = std::uint16_t(sums[t + 1] + m_spread.nextWeight[x]);
                }
            }
            return true;
        }
        const auto& table = bitTable();
        for (int i = 0; i < bytes; ++i)
            std::memcpy(m_bits.data() + i * 8, table[byteAt(i)].data(), 8);
        for (int t = 0; t < m_target; ++t) {
            const std::uint8_t* source = m_bits.data() + m_columns.first[t];
            const std::uint16_t* weight = m_columns.weights.data() + m_columns.start[t];
            std::uint32_t total = 0;
            for (int k = 0, n = m_columns.count(t); k < n; ++k)
                total += source[k] * weight[k];
            sums[t] = static_cast<std::uint16_t>(total);
        }
        return true;
    }

private:
    AxisWeights m_columns;
    Spread m_spread; // only when the row shrinks
    int m_width;
    int m_target;
    bool m_oneIsBlack;
    std::vector<std::uint8_t> m_bits;
};

} // namespace

QImage shrinkBilevel(const QImage& mono, QSize target) {
    if (mono.format() != QImage::Format_Mono || mono.isNull() || target.isEmpty())
        return {};
    const int width = mono.width();
    const int height = mono.height();
    // Which of the two colours is ink: fax pages map 1 to black, other pictures may not.
    const bool oneIsBlack = mono.colorCount() < 2 || qGray(mono.color(1)) < qGray(mono.color(0));
    QImage out(target, QImage::Format_Grayscale8);
    if (out.isNull())
        return {};
    const AxisWeights rows = axisWeights(height, target.height());

    // Each source row's ink over the target columns; rows without ink are not stored.
    RowInk rowInk(width, target.width(), oneIsBlack);
    // Left uninitialised: only rows with ink are written and read.
    const std::unique_ptr<std::uint16_t[]> ink(
        new std::uint16_t[std::size_t(height) * target.width()]);
    std::vector<bool> inked(height);
    for (int y = 0; y < height; ++y)
        inked[y] = rowInk.sum(mono.constScanLine(y), ink.get() + std::size_t(y) * target.width());

    std::vector<std::uint32_t> total(target.width());
    for (int t = 0; t < target.height(); ++t) {
        uchar* line = out.scanLine(t);
        std::fill(total.begin(), total.end(), 0);
        bool anyInk = false;
        const std::uint16_t* weight = rows.weights.data() + rows.start[t];
        for (int k = 0, n = rows.count(t); k < n; ++k) {
            const int y = rows.first[t] + k;
            if (!inked[y])
                continue;
            anyInk = true;
            const std::uint16_t* sums = ink.get() + std::size_t(y) * target.width();
            for (int x = 0; x < target.width(); ++x)
                total[x] += std::uint32_t{sums[x]} * weight[k];
        }
        if (!anyInk) {
            std::memset(line, 255, target.width());
            continue;
        }
        for (int x = 0; x < target.width(); ++x)
            line[x] = static_cast<uchar>(255 - ((total[x] * 255 + kOne * kOne / 2) >> 24));
    }
    if (mono.dotsPerMeterX() > 0)
        out.setDotsPerMeterX(mono.dotsPerMeterX() * target.width() / width);
    if (mono.dotsPerMeterY() > 0)
        out.setDotsPerMeterY(mono.dotsPerMeterY() * target.height() / height);
    return out;
}
