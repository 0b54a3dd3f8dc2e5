#include "loaders/bilevelshrink.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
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
    const AxisWeights columns = axisWeights(width, target.width());
    const AxisWeights rows = axisWeights(height, target.height());
    const auto& table = bitTable();

    // Ink of each source row over the target columns, 0 to kOne.
    std::vector<std::uint16_t> ink(std::size_t(height) * target.width());
    std::vector<std::uint8_t> bits((width + 7) / 8 * 8);
    for (int y = 0; y < height; ++y) {
        const uchar* line = mono.constScanLine(y);
        for (int i = 0; i < (width + 7) / 8; ++i) {
            const std::uint8_t byte = oneIsBlack ? line[i] : std::uint8_t(~line[i]);
            std::memcpy(bits.data() + i * 8, table[byte].data(), 8);
        }
        std::uint16_t* sums = ink.data() + std::size_t(y) * target.width();
        for (int t = 0; t < target.width(); ++t) {
            const std::uint8_t* source = bits.data() + columns.first[t];
            const std::uint16_t* weight = columns.weights.data() + columns.start[t];
            std::uint32_t sum = 0;
            for (int k = 0, n = columns.count(t); k < n; ++k)
                sum += source[k] * weight[k];
            sums[t] = static_cast<std::uint16_t>(sum);
        }
    }
    std::vector<std::uint32_t> total(target.width());
    for (int t = 0; t < target.height(); ++t) {
        std::fill(total.begin(), total.end(), 0);
        const std::uint16_t* weight = rows.weights.data() + rows.start[t];
        for (int k = 0, n = rows.count(t); k < n; ++k) {
            const std::uint16_t* sums =
                ink.data() + std::size_t(rows.first[t] + k) * target.width();
            for (int x = 0; x < target.width(); ++x)
                total[x] += std::uint32_t{sums[x]} * weight[k];
        }
        uchar* line = out.scanLine(t);
        for (int x = 0; x < target.width(); ++x)
            line[x] = static_cast<uchar>(255 - ((total[x] * 255 + kOne * kOne / 2) >> 24));
    }
    if (mono.dotsPerMeterX() > 0)
        out.setDotsPerMeterX(mono.dotsPerMeterX() * target.width() / width);
    if (mono.dotsPerMeterY() > 0)
        out.setDotsPerMeterY(mono.dotsPerMeterY() * target.height() / height);
    return out;
}
