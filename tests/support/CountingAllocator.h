// Counting the heap for tests and benchmarks: the number of operator new calls a thread has made, and the
// bytes the C heap has handed out (which sees Detour's malloc calls as well as operator new).
//
// Include this header in exactly one source file of a program: it replaces the global operator new and
// delete of that program (a second file including it fails to link, which is the point). Every thread's
// allocations count. The count is one uncontended atomic add per allocation: a battle frame makes a few
// hundred, so a timed frame is slowed by a few microseconds at most.
#pragma once

#include <malloc.h>

#include <atomic>
#include <cstddef>
#include <cstdlib>
#include <new>

namespace fortfall::test {

namespace detail {
inline constinit std::atomic<long long> gAllocations{0};
}  // namespace detail

// operator new calls the program has made so far (array, nothrow and aligned forms included).
inline long long Allocations() { return detail::gAllocations.load(std::memory_order_relaxed); }

// Bytes in use on the C heap now: small blocks plus those mapped on their own.
inline double HeapInUseBytes() {
    struct mallinfo2 info = mallinfo2();
    return static_cast<double>(info.uordblks + info.hblkhd);
}

}  // namespace fortfall::test

// The array and nothrow forms call these in the standard library, so they are counted once each.
void* operator new(std::size_t size) {
    fortfall::test::detail::gAllocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
    throw std::bad_alloc();
}
void* operator new(std::size_t size, std::align_val_t align) {
    fortfall::test::detail::gAllocations.fetch_add(1, std::memory_order_relaxed);
    const std::size_t a = static_cast<std::size_t>(align);
    // aligned_alloc wants a size that is a multiple of the alignment.
    const std::size_t rounded = ((size == 0 ? 1 : size) + a - 1) / a * a;
    if (void* p = std::aligned_alloc(a, rounded)) return p;
    throw std::bad_alloc();
}
// Seeing this operator new and delete together, g++ takes the replacement pair for a mismatch of the
// built-in new with free(); they match: both are the C heap.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
#endif
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete(void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic pop
#endif
