// std::bit_cast where the standard library has it; the compiler's own builtin (what std::bit_cast is made
// of) where it does not yet (libc++ 13, the browser build's).
#pragma once

#include <bit>
#include <type_traits>

namespace ff {

template <class To, class From>
constexpr To BitCast(const From& from) noexcept {
    static_assert(sizeof(To) == sizeof(From) && std::is_trivially_copyable_v<To> && std::is_trivially_copyable_v<From>);
#if defined(__cpp_lib_bit_cast)
    return std::bit_cast<To>(from);
#else
    return __builtin_bit_cast(To, from);
#endif
}

}  // namespace ff
