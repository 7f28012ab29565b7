// The tween manager's index of targets: for each object that has tweens, the first and last of them (the
// tweens link the rest). An open-addressed table of only the targets that have tweens, keyed by the
// target's handle index: a battle has thousands of objects and a few hundred tweens, and a table indexed
// by handle would hold an entry for every object slot ever made.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace ff {

class TargetLists {
public:
    static constexpr uint32_t kNone = UINT32_MAX;
    struct List {
        uint32_t head = kNone;
        uint32_t tail = kNone;
    };

    // The target's list, or null when it has none.
    List* Find(uint32_t target) {
        if (_cells.empty()) return nullptr;
        for (size_t i = Home(target);; i = (i + 1) & Mask()) {
            if (_cells[i].target == target) return &_cells[i].list;
            if (_cells[i].target == kEmpty) return nullptr;
        }
    }
    const List* Find(uint32_t target) const { return const_cast<TargetLists*>(this)->Find(target); }

    // The target's list, made empty when it had none. The reference holds until the next Get or Erase.
    List& Get(uint32_t target) {
        if (List* list = Find(target)) return *list;
        if (2 * (_count + 1) > _cells.size()) Rehash(_cells.empty() ? 16 : 2 * _cells.size());
        size_t i = Home(target);
        while (_cells[i].target != kEmpty) i = (i + 1) & Mask();
        _cells[i].target = target;
        _cells[i].list = List{};
        ++_count;
        return _cells[i].list;
    }

    void Erase(uint32_t target) {
        if (_cells.empty()) return;
        size_t i = Home(target);
        while (_cells[i].target != target) {
            if (_cells[i].target == kEmpty) return;
            i = (i + 1) & Mask();
        }
        // Backward shift: later cells of the run move up when their home allows, so no tombstone is left.
        for (size_t j = (i + 1) & Mask(); _cells[j].target != kEmpty; j = (j + 1) & Mask()) {
            const size_t home = Home(_cells[j].target);
            const bool between = i <= j ? (i < home && home <= j) : (i < home || home <= j);
            if (between) continue;
            _cells[i] = _cells[j];
            i = j;
        }
        _cells[i].target = kEmpty;
        --_count;
    }

    size_t size() const { return _count; }

private:
    static constexpr uint32_t kEmpty = UINT32_MAX;
    struct Cell {
        uint32_t target = kEmpty;
        List list;
    };

    size_t Mask() const { return _cells.size() - 1; }
    size_t Home(uint32_t target) const {
        uint32_t h = target * 0x9E3779B1u;
        h ^= h >> 16;
        return h & Mask();
    }

    void Rehash(size_t cells) {
        std::vector<Cell> old;
        old.swap(_cells);
        _cells.assign(cells, Cell{});
        _count = 0;
        for (const Cell& c : old) {
            if (c.target != kEmpty) Get(c.target) = c.list;
        }
    }

    std::vector<Cell> _cells;  // a power of two of them, at most half full
    size_t _count = 0;
};

}  // namespace ff
