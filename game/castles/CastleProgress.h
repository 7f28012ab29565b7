// What a home castle part costs and how far it is built, in whole diamonds. A part's painter climbs from
// its start height to its fill height, a fixed height per diamond paid, so the painter's resting height
// (the stored progress) and the diamonds paid into the part are one and the same thing.
#pragma once

#include <algorithm>
#include <cmath>

namespace fortfall::CastleProgress {

// Painter height one diamond buys, in the painter's local units (a fill step of 3 diamonds raises it 0.6).
inline constexpr float HeightPerDiamond = 0.2f;

// Diamonds that take a painter from `start` to `fill`; a part with no climb costs nothing.
inline int Cost(float start, float fill) {
    if (!std::isfinite(start) || !std::isfinite(fill) || fill <= start) return 0;
    // The heights are scene data in millimetres: a climb of 60 units is 300 diamonds, not 301.
    return std::max(0, static_cast<int>(std::ceil((fill - start) / HeightPerDiamond - 0.01f)));
}

// Diamonds already paid into a part whose painter rests at `rest`, within 0 and the part's cost.
inline int Paid(float start, float fill, float rest) {
    int cost = Cost(start, fill);
    if (!std::isfinite(rest)) return 0;
    return std::clamp(static_cast<int>(std::lround((rest - start) / HeightPerDiamond)), 0, cost);
}

// The resting height of a painter with `paid` diamonds in its part.
inline float RestHeight(float start, float fill, int paid) {
    int cost = Cost(start, fill);
    if (paid >= cost) return std::max(start, fill);
    return start + static_cast<float>(std::max(0, paid)) * HeightPerDiamond;
}

// Whole per cent built, 100 only once the part is paid in full.
inline int Percent(int paid, int cost) {
    if (cost <= 0 || paid >= cost) return 100;
    return std::clamp(paid * 100 / cost, 0, 99);
}

}  // namespace fortfall::CastleProgress
