#pragma once

#include <cstdint>
#include <optional>

namespace lumetra {

// DOS date and time fields (ZIP, CAB, RAR 4, LHA) to Unix seconds; they are local time.
// mktime is slow (it checks the zone file each call), and most entries share their day and
// hour, so the last hour's start is remembered.
class DosTimeConverter {
public:
    // nullopt for a date of 0 or a field out of range.
    std::optional<std::int64_t> convert(std::uint16_t date, std::uint16_t time);

private:
    bool m_valid = false;
    std::uint32_t m_key = 0;
    std::int64_t m_hourStart = 0;
};

} // namespace lumetra
