// Replaces every form of the global operator new and delete so that the
// measuring programs can count the heap allocations of a parse. The counters
// have to be global: operator new has nowhere else to put them.
#include "alloc_counter.hpp"

#include <atomic>
#include <cstddef>
#include <cstdlib>
#include <new>

namespace {

// Each operator new adds one to a count and the requested size to a byte total, then takes memory
// from malloc or aligned_alloc. The delete forms leave both totals alone, so the figures only
// grow: they tell what was requested, not what is in use. The throwing forms go through
// allocate_or_throw, while the nothrow forms call allocate directly and pass its null on. Both
// totals are process-wide, so allocations from other threads are counted too.
std::atomic<std::uint64_t> allocation_count{0};
std::atomic<std::uint64_t> allocated_bytes{0};

// Counts before asking, so a request that fails is counted as well. malloc(0) may return null,
// which allocate_or_throw would take for exhaustion, hence the one byte; the total still grows by
// 0.
void* allocate(std::size_t size) noexcept {
    allocation_count.fetch_add(1, std::memory_order_relaxed);
    allocated_bytes.fetch_add(size, std::memory_order_relaxed);
    return std::malloc(size == 0 ? 1 : size);
}

// Size 20 at alignment 16 asks for (20 + 15) / 16 * 16 = 32 bytes but adds 20 to the total; size 0
// asks for one whole alignment unit.
void* allocate(std::size_t size, std::align_val_t align) noexcept {
    allocation_count.fetch_add(1, std::memory_order_relaxed);
    allocated_bytes.fetch_add(size, std::memory_order_relaxed);
    const auto a = static_cast<std::size_t>(align);
    // aligned_alloc wants a size that is a multiple of the alignment.
    const std::size_t rounded = size == 0 ? a : (size + a - 1) / a * a;
    return std::aligned_alloc(a, rounded);
}

void* allocate_or_throw(std::size_t size) {
    if (void* p = allocate(size)) return p;
    throw std::bad_alloc();
}

void* allocate_or_throw(std::size_t size, std::align_val_t align) {
    if (void* p = allocate(size, align)) return p;
    throw std::bad_alloc();
}

} // namespace

vur::bench::AllocStats vur::bench::alloc_stats() noexcept {
    // Two separate loads: the pair belongs together only while no other thread is allocating.
    return {allocation_count.load(std::memory_order_relaxed), allocated_bytes.load(std::memory_order_relaxed)};
}

void* operator new(std::size_t size) { return allocate_or_throw(size); }
void* operator new[](std::size_t size) { return allocate_or_throw(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept { return allocate(size); }
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept { return allocate(size); }
void* operator new(std::size_t size, std::align_val_t align) { return allocate_or_throw(size, align); }
void* operator new[](std::size_t size, std::align_val_t align) { return allocate_or_throw(size, align); }
void* operator new(std::size_t size, std::align_val_t align, const std::nothrow_t&) noexcept {
    return allocate(size, align);
}
void* operator new[](std::size_t size, std::align_val_t align, const std::nothrow_t&) noexcept {
    return allocate(size, align);
}

// free takes memory from both malloc and aligned_alloc, so every delete form can ignore its size
// and alignment.
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete(void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete(void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }
void operator delete(void* p, std::align_val_t, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, std::align_val_t, const std::nothrow_t&) noexcept { std::free(p); }
