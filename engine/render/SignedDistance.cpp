#include "engine/render/SignedDistance.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace ff {
namespace {

constexpr float kFar = 1e20f;  // finite, so that far minus far stays a number

// Exact squared Euclidean distance transform of one row or column (lower envelope of parabolas,
// Felzenszwalb and Huttenlocher); grid values are squared distances to the nearest seed.
void Transform1d(float* grid, int offset, int stride, int length, std::vector<float>& f,
                 std::vector<int>& v, std::vector<float>& z) {
    const float infinity = std::numeric_limits<float>::infinity();
    for (int q = 0; q < length; ++q) f[q] = grid[offset + q * stride];
    int k = 0;
    v[0] = 0;
    z[0] = -infinity;
    z[1] = infinity;
    for (int q = 1; q < length; ++q) {
        float s = 0.0f;
        do {
            int r = v[k];
            s = ((f[q] + static_cast<float>(q * q)) - (f[r] + static_cast<float>(r * r))) /
                static_cast<float>(2 * (q - r));
        } while (s <= z[k] && --k >= 0);
        ++k;
        v[k] = q;
        z[k] = s;
        z[k + 1] = infinity;
    }
    k = 0;
    for (int q = 0; q < length; ++q) {
        while (z[k + 1] < static_cast<float>(q)) ++k;
        float d = static_cast<float>(q - v[k]);
        grid[offset + q * stride] = d * d + f[v[k]];
    }
}

void Transform2d(std::vector<float>& grid, int width, int height) {
    int longest = std::max(width, height);
    std::vector<float> f(static_cast<std::size_t>(longest));
    std::vector<int> v(static_cast<std::size_t>(longest));
    std::vector<float> z(static_cast<std::size_t>(longest) + 1);
    for (int x = 0; x < width; ++x) Transform1d(grid.data(), x, width, height, f, v, z);
    for (int y = 0; y < height; ++y) Transform1d(grid.data(), y * width, 1, width, f, v, z);
}

}  // namespace

std::vector<std::uint8_t> CoverageToSignedDistance(const std::vector<std::uint8_t>& coverage, int width,
                                                   int height, float spread) {
    std::size_t count = static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
    std::vector<std::uint8_t> out(count, 0);
    if (width <= 0 || height <= 0 || coverage.size() < count || spread <= 0.0f) return out;
    // Distances to the nearest inside pixel (outer) and to the nearest outside pixel (inner). Edge
    // pixels start at the sub-pixel distance their coverage implies, which keeps curves smooth.
    std::vector<float> outer(count), inner(count);
    for (std::size_t i = 0; i < count; ++i) {
        float a = static_cast<float>(coverage[i]) / 255.0f;
        if (a >= 1.0f) {
            outer[i] = 0.0f;
            inner[i] = kFar;
        } else if (a <= 0.0f) {
            outer[i] = kFar;
            inner[i] = 0.0f;
        } else {
            float d = 0.5f - a;
            outer[i] = d > 0.0f ? d * d : 0.0f;
            inner[i] = d < 0.0f ? d * d : 0.0f;
        }
    }
    Transform2d(outer, width, height);
    Transform2d(inner, width, height);
    for (std::size_t i = 0; i < count; ++i) {
        float inside = std::sqrt(inner[i]) - std::sqrt(outer[i]);
        float value = 128.0f + inside * (127.0f / spread);
        out[i] = static_cast<std::uint8_t>(std::clamp(std::lround(value), 0L, 255L));
    }
    return out;
}

}  // namespace ff
