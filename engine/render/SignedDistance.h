// Signed distance fields from anti-aliased coverage bitmaps, so one large rendering of a glyph stays
// crisp at any size and outlines of any width come for free in the shader.
#pragma once

#include <cstdint>
#include <vector>

namespace ff {

// coverage: width * height bytes, 0 outside to 255 inside, row by row. Returns the same size of
// bytes where 128 is the edge, values above are inside, and each step of 127 / spread is one pixel;
// distances beyond spread pixels saturate.
std::vector<std::uint8_t> CoverageToSignedDistance(const std::vector<std::uint8_t>& coverage, int width,
                                                   int height, float spread);

}  // namespace ff
