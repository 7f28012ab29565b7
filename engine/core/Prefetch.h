// Asks for memory a sweep will read a few steps ahead, so the waits on objects allocated one by one all
// over the heap overlap instead of coming in turn.
#pragma once

#include <cstddef>

namespace ff {

// How far ahead the engine's sweeps ask.
constexpr std::size_t kPrefetchAhead = 8;

inline void Prefetch(const void* p) {
#if defined(__GNUC__)
    __builtin_prefetch(p);
#else
    (void)p;
#endif
}

}  // namespace ff
