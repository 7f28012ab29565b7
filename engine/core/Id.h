// The one id type of the engine's tables: `index` names a slot, `generation` the occupant the id was
// issued for. When the occupant leaves, the slot's generation moves on, so an old id stops naming
// anything even after the slot is reused. Generation 0 is never issued: a default id is the null id of
// every table, and reads as false. `Tag` keeps ids of different tables from mixing.
#pragma once

#include <cstdint>
#include <vector>

namespace ff {

template <class Tag>
struct Id {
    std::uint32_t index = 0;
    std::uint32_t generation = 0;

    bool IsNull() const { return generation == 0; }
    explicit operator bool() const { return generation != 0; }
    friend bool operator==(const Id&, const Id&) = default;
};

// The slot side of a table of ids: generations and a free list. A slot's first generation is 1.
class IdSlots {
public:
    // A free slot (reused first), with the generation its id carries.
    std::uint32_t Acquire() {
        if (!_free.empty()) {
            std::uint32_t index = _free.back();
            _free.pop_back();
            return index;
        }
        _generations.push_back(1);
        return static_cast<std::uint32_t>(_generations.size() - 1);
    }
    // The occupant has left: its ids go stale and the slot can be taken again.
    void Release(std::uint32_t index) {
        if (++_generations[index] == 0) _generations[index] = 1;
        _free.push_back(index);
    }
    std::uint32_t Generation(std::uint32_t index) const { return _generations[index]; }
    template <class Tag>
    bool Names(Id<Tag> id) const {
        return id.generation != 0 && id.index < _generations.size() && _generations[id.index] == id.generation;
    }
    std::uint32_t Size() const { return static_cast<std::uint32_t>(_generations.size()); }
    void Clear() {
        // Every slot moves on, so ids issued before the clear stay stale.
        _free.clear();
        for (std::uint32_t i = static_cast<std::uint32_t>(_generations.size()); i-- > 0;) Release(i);
    }

private:
    std::vector<std::uint32_t> _generations;
    std::vector<std::uint32_t> _free;
};

}  // namespace ff
