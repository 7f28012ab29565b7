// The one id type of the engine's tables, and the one slot table that issues them. `index` names a slot,
// `generation` the occupant the id was issued for. When the occupant leaves, the slot's generation moves
// on, so an old id stops naming anything even after the slot is reused. Generation 0 is never issued: a
// default id is the null id of every table, and reads as false. `Tag` keeps ids of different tables from
// mixing. Scene objects and components, routines, tweens, contact bodies, path agents and sound voices all
// take their ids from an IdSlots.
#pragma once

#include <cstdint>
#include <limits>
#include <vector>

#include "engine/core/Growth.h"

namespace ff {

template <class Tag>
struct Id {
    std::uint32_t index = 0;
    std::uint32_t generation = 0;

    bool IsNull() const { return generation == 0; }
    explicit operator bool() const { return generation != 0; }
    friend bool operator==(const Id&, const Id&) = default;
};

// The slot side of a table of ids: generations and a free list. A slot's first generation is 1; the free
// slot released last is taken first. A slot whose generation has reached the last one is retired when its
// occupant leaves instead of counting round to 1, so no id ever names a later occupant of its slot; a
// retired slot names nothing and is never handed out again.
class IdSlots {
public:
    static constexpr std::uint32_t kLastGeneration = std::numeric_limits<std::uint32_t>::max();

    // `lastGeneration` (at least 1) is only ever lowered by tests, to reach retirement quickly.
    explicit IdSlots(std::uint32_t lastGeneration = kLastGeneration)
        : _lastGeneration(lastGeneration < 1 ? 1 : lastGeneration) {}

    // A free slot (reused first), with the generation its id carries.
    std::uint32_t Acquire() {
        if (!_free.empty()) {
            std::uint32_t index = _free.back();
            _free.pop_back();
            return index;
        }
        ReserveOneMore(_generations);
        _generations.push_back(1);
        return static_cast<std::uint32_t>(_generations.size() - 1);
    }
    // The occupant has left: its ids go stale and the slot can be taken again (unless it is retired).
    void Release(std::uint32_t index) {
        std::uint32_t& generation = _generations[index];
        if (generation == 0) return;  // retired already
        if (generation >= _lastGeneration) {
            generation = 0;
            ++_retired;
            return;
        }
        ++generation;
        ReserveOneMore(_free);
        _free.push_back(index);
    }
    // 0 for a retired slot.
    std::uint32_t Generation(std::uint32_t index) const { return _generations[index]; }
    // The id of the slot's present occupant.
    template <class IdType>
    IdType IdAt(std::uint32_t index) const {
        return IdType{index, _generations[index]};
    }
    template <class Tag>
    bool Names(Id<Tag> id) const {
        return id.generation != 0 && id.index < _generations.size() &&
               _generations[id.index] == id.generation;
    }
    // Slots handed out so far, retired ones included.
    std::uint32_t Size() const { return static_cast<std::uint32_t>(_generations.size()); }
    std::uint32_t RetiredCount() const { return _retired; }
    void Clear() {
        // Every slot moves on, so ids issued before the clear stay stale; the free list then hands out
        // the lowest slots first.
        _free.clear();
        for (std::uint32_t i = static_cast<std::uint32_t>(_generations.size()); i-- > 0;) Release(i);
    }

private:
    std::vector<std::uint32_t> _generations;
    std::vector<std::uint32_t> _free;
    std::uint32_t _lastGeneration;
    std::uint32_t _retired = 0;
};

}  // namespace ff
