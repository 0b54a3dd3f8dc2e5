/*
 * Reads a file in blocks into one aligned buffer and runs every keyword's pattern over each block,
 * with the tail of the previous block kept just before it so that occurrences across a block
 * boundary are seen. A bit per keyword records which have been found: Or ends at the first one,
 * And at the last one. Reading also ends at end of file, on a read error, on a stop request, or
 * once a short read reaches the size seen at opening.
 */
#include "core/search/bodyscanner.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <unistd.h>

namespace lumetra {

namespace {

constexpr std::size_t BufferAlignment = 4096;

// Rounds size up to a multiple of step, e.g. 70 with step 64 gives 128.
std::size_t roundedUp(std::size_t size, std::size_t step) {
    return (size + step - 1) / step * step;
}

} // namespace

BodyKeywords::BodyKeywords(const SearchInfo& info, std::string_view codePage) : logic(info.logic) {
    if (!info.inBody || info.noKeyword)
        return;
    const ByteMap upper = info.caseSensitive ? ByteMap{} : codePageUpperCase(codePage);
    for (const std::string& keyword : info.keywords) {
        if (keyword.empty())
            continue;
        patterns.emplace_back(keyword, info.caseSensitive, upper);
        longest = std::max(longest, patterns.back().size());
    }
}

// m_carryRoom is longest rounded up to 64, never less than the longest - 1 bytes ever carried. A
// block size of zero becomes one.
BodyScanner::BodyScanner(const BodyKeywords& keywords, std::size_t blockSize)
    : m_keywords(keywords), m_blockSize(std::max<std::size_t>(blockSize, 1)),
      m_carryRoom(roundedUp(keywords.longest, 64)), m_buffer(nullptr, &std::free) {}

BodyScanner::Outcome BodyScanner::scan(int fd, std::uint64_t expectedSize,
                                       const std::atomic<bool>& stop,
                                       const std::function<void()>& afterBlock) {
    const std::vector<BodyPattern>& patterns = m_keywords.patterns;
    if (patterns.empty())
        return Outcome::NotFound;
    if (!m_buffer) {
        // Allocated on first use, so that a search of names alone holds no buffers.
        m_buffer.reset(static_cast<unsigned char*>(std::aligned_alloc(
            BufferAlignment, roundedUp(m_carryRoom + m_blockSize, BufferAlignment))));
        if (!m_buffer)
            return Outcome::Unreadable;
    }
    // Blocks are read to just after the carry room, where the last bytes of the previous block
    // are put, so that an occurrence across two blocks is found.
    unsigned char* const block = m_buffer.get() + m_carryRoom;
    std::size_t carried = 0;
    std::uint64_t total = 0;
    std::uint32_t found = 0;
    const std::uint32_t all = (std::uint32_t(1) << patterns.size()) - 1;
    for (;;) {
        if (stop.load(std::memory_order_relaxed))
            return Outcome::Stopped;
        const ssize_t count = ::read(fd, block, m_blockSize);
        if (count < 0) {
            // A read interrupted by a signal is tried again, and stop is looked at first.
            if (errno == EINTR)
                continue;
            return Outcome::Unreadable;
        }
        if (count == 0)
            return Outcome::NotFound;
        total += static_cast<std::uint64_t>(count);
        if (afterBlock)
            afterBlock();
        // begin takes in the carried bytes, so a keyword split over two reads lies wholly in
        // [begin, end).
        const unsigned char* const begin = block - carried;
        const unsigned char* const end = block + count;
        for (std::size_t i = 0; i < patterns.size(); ++i) {
            // A keyword already found is not searched for again.
            if (found & std::uint32_t(1) << i || !patterns[i].find(begin, end))
                continue;
            if (m_keywords.logic == SearchLogic::Or)
                return Outcome::Found;
            found |= std::uint32_t(1) << i;
        }
        if (found == all)
            return Outcome::Found;
        // A short read of a regular file is its end; the size seen at opening tells.
        if (static_cast<std::size_t>(count) < m_blockSize && total >= expectedSize)
            return Outcome::NotFound;
        // Only the last longest - 1 bytes can begin an occurrence that ends in the next block.
        // E.g. longest 10 and a 3-byte read after 9 carried bytes: end - begin is 12, so the last
        // 9 are kept, 6 old and 3 new.
        carried =
            std::min<std::size_t>(static_cast<std::size_t>(end - begin), m_keywords.longest - 1);
        std::memmove(block - carried, end - carried, carried);
    }
}

} // namespace lumetra
