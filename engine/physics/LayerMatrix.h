// Which of the 32 contact layers collide with which; symmetric, and every pair collides by default.
#pragma once

#include <array>
#include <cstdint>

namespace ff {

class LayerMatrix {
public:
    static constexpr int kLayerCount = 32;

    static bool ValidLayer(int layer) { return layer >= 0 && layer < kLayerCount; }

    // Sets both (a, b) and (b, a). An out-of-range layer logs an error and changes nothing.
    void Set(int a, int b, bool collide);
    bool Collide(int a, int b) const { return ValidLayer(a) && ValidLayer(b) && ((_rows[a] >> b) & 1u) != 0; }
    // Bit b of the result says whether `layer` collides with layer b.
    std::uint32_t Row(int layer) const { return ValidLayer(layer) ? _rows[layer] : 0u; }

private:
    std::array<std::uint32_t, kLayerCount> _rows = MakeAllColliding();

    static constexpr std::array<std::uint32_t, kLayerCount> MakeAllColliding() {
        std::array<std::uint32_t, kLayerCount> rows{};
        rows.fill(0xFFFFFFFFu);
        return rows;
    }
};

}  // namespace ff
