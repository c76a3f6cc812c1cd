// Heap allocations seen by the replaced global operator new (alloc_counter.cpp),
// for the programs that link it in. Read it before and after a stretch of
// work and subtract.
#pragma once

#include <cstdint>

namespace vur::bench {

struct AllocStats {
    std::uint64_t count = 0;
    std::uint64_t bytes = 0;
};

AllocStats alloc_stats() noexcept;

inline AllocStats operator-(AllocStats a, AllocStats b) noexcept { return {a.count - b.count, a.bytes - b.bytes}; }

} // namespace vur::bench
