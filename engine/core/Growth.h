// How the engine's tables of objects, bodies, agents and routines grow: doubling while small, then by a
// quarter, so that the tables of a large battle hold little more than their entries. Doubling alone gives
// a table of 2,100 bodies room for 4,096 and keeps it at the battle's peak.
#pragma once

#include <algorithm>
#include <cstddef>

namespace ff {

// The room a table of `capacity` grows to next.
constexpr std::size_t GrownRoom(std::size_t capacity) {
    return capacity < 1024 ? std::max<std::size_t>(16, 2 * capacity) : capacity + capacity / 4;
}

// Room for `count` elements in `v`, grown in the steps above (so that a table filled one by one still
// reallocates only O(log n) times).
template <class Vector>
void ReserveFor(Vector& v, std::size_t count) {
    if (count <= v.capacity()) return;
    std::size_t room = v.capacity();
    while (room < count) room = GrownRoom(room);
    v.reserve(room);
}

// Room for one more element.
template <class Vector>
void ReserveOneMore(Vector& v) {
    ReserveFor(v, v.size() + 1);
}

}  // namespace ff
