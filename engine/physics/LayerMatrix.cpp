/*
 * Stores one layer pair's collide flag in both layers' row masks, so a lookup from either side
 * agrees.
 */
#include "engine/physics/LayerMatrix.h"

#include <string>

#include "engine/core/Log.h"

namespace ff {

void LayerMatrix::Set(int a, int b, bool collide) {
    if (!ValidLayer(a) || !ValidLayer(b)) {
        Log::Error("contacts: layer pair (" + std::to_string(a) + ", " + std::to_string(b) +
                   ") is outside 0-31; collision matrix unchanged");
        return;
    }
    // Set(2, 5, false) clears bit 5 of row 2 and bit 2 of row 5.
    const std::uint32_t bitA = 1u << a;
    const std::uint32_t bitB = 1u << b;
    if (collide) {
        _rows[a] |= bitB;
        _rows[b] |= bitA;
    } else {
        _rows[a] &= ~bitB;
        _rows[b] &= ~bitA;
    }
}

}  // namespace ff
