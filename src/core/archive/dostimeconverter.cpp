#include "core/archive/dostimeconverter.h"

#include <algorithm>
#include <ctime>

namespace lumetra {

std::optional<std::int64_t> DosTimeConverter::convert(std::uint16_t date, std::uint16_t time) {
    const int day = date & 0x1F;
    const int month = (date >> 5) & 0x0F;
    const int hour = (time >> 11) & 0x1F;
    if (date == 0 || day == 0 || month == 0 || month > 12 || hour > 23) {
        return std::nullopt;
    }
    const std::uint32_t key = std::uint32_t{date} << 8 | static_cast<std::uint32_t>(hour);
    if (!m_valid || key != m_key) {
        std::tm parts{};
        parts.tm_year = 80 + (date >> 9);
        parts.tm_mon = month - 1;
        parts.tm_mday = day;
        parts.tm_hour = hour;
        parts.tm_isdst = -1;
        m_hourStart = static_cast<std::int64_t>(std::mktime(&parts));
        m_key = key;
        m_valid = true;
    }
    const int minute = std::min((time >> 5) & 0x3F, 59);
    const int second = std::min((time & 0x1F) * 2, 59);
    return m_hourStart + minute * 60 + second;
}

} // namespace lumetra
