#pragma once

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <vector>

// size bytes of xorshift64 output at path: fast to make, and no byte pattern a program under
// test could profit from (compression, deduplication).
inline void writeRandomFile(const std::filesystem::path& path, std::uint64_t size) {
    // Up to 1 MiB at a time, and no more than the file needs, as benchmarks make many small ones.
    std::vector<std::uint64_t> block(std::min<std::uint64_t>(1 << 17, (size + 7) / 8));
    std::uint64_t state = 0x9E3779B97F4A7C15u;
    std::ofstream out(path, std::ios::binary);
    for (std::uint64_t left = size; left > 0;) {
        for (std::uint64_t& word : block) {
            state ^= state << 13;
            state ^= state >> 7;
            state ^= state << 17;
            word = state;
        }
        const auto count =
            static_cast<std::streamsize>(std::min<std::uint64_t>(left, block.size() * 8));
        out.write(reinterpret_cast<const char*>(block.data()), count);
        left -= static_cast<std::uint64_t>(count);
    }
}
