// Lists of live items where removal leaves a null hole (so iteration order stays creation order and a
// removal mid-walk is safe); each item remembers its slot. Compacting closes the holes once they are many.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace ff {

template <class T>
void CompactSlots(std::vector<T*>& list, size_t& holes, int32_t T::*slot) {
    if (holes <= 64 || holes * 2 <= list.size()) return;
    size_t out = 0;
    for (T* item : list) {
        if (!item) continue;
        item->*slot = static_cast<int32_t>(out);
        list[out++] = item;
    }
    list.resize(out);
    holes = 0;
}

}  // namespace ff
