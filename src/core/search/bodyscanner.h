#pragma once

#include "core/search/bodypattern.h"
#include "core/search/searchinfo.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string_view>
#include <vector>

namespace lumetra {

// The keywords of the body test, shared by the scanners of a search.
struct BodyKeywords {
    // Contents fold with the upper-casing of codePage. None when bodies are not searched.
    BodyKeywords(const SearchInfo& info, std::string_view codePage);

    std::vector<BodyPattern> patterns; // the non-empty keywords
    SearchLogic logic;
    std::size_t longest = 0; // bytes of the longest pattern
};

// Reads files block by block into a buffer of its own and looks for every keyword in each
// block, so that a file is read once whatever the number of keywords, and only as far as the
// answer needs: to the first keyword found with Or, to the last one with And.
class BodyScanner {
public:
    enum class Outcome { Found, NotFound, Unreadable, Stopped };

    BodyScanner(const BodyKeywords& keywords, std::size_t blockSize);

    // Searches the file fd from its current position. expectedSize (from fstat) spares the
    // read that would only see the end. stop is looked at before each block; afterBlock, when
    // set, is called after each.
    Outcome scan(int fd, std::uint64_t expectedSize, const std::atomic<bool>& stop,
                 const std::function<void()>& afterBlock = {});

private:
    const BodyKeywords& m_keywords;
    std::size_t m_blockSize;
    std::size_t m_carryRoom; // room before the block for the end of the previous one
    std::unique_ptr<unsigned char[], void (*)(void*)> m_buffer;
};

} // namespace lumetra
