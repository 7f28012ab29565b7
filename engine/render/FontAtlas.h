// One font rendered once at a large size into a signed-distance glyph atlas, grown on demand, and
// the text layout that places glyph quads in canvas pixels. CPU only; the renderer uploads the atlas.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include <glm/vec2.hpp>
#include <glm/vec4.hpp>

#include "engine/render/FrameDesc.h"

typedef struct _TTF_Font TTF_Font;

namespace ff {

// A glyph placed on screen: where it goes (pixels, origin bottom-left) and where it sits in the atlas
// (pixels, x0 y0 at its top-left, x1 y1 at its bottom-right).
struct GlyphQuad {
    PixelRect screen;
    glm::vec4 atlas;
    // Screen pixels per atlas pixel.
    float scale = 1.0f;
};

class FontAtlas {
public:
    static constexpr int kGlyphPixels = 64;
    // How far (atlas pixels) the distance field reaches outside a glyph; bounds the outline width.
    static constexpr float kSpread = 12.0f;
    static constexpr int kMaxAtlasSize = 4096;

    FontAtlas() = default;
    ~FontAtlas();
    FontAtlas(const FontAtlas&) = delete;
    FontAtlas& operator=(const FontAtlas&) = delete;

    // Opens the font and renders the printable ASCII glyphs. One error line and false when the file
    // cannot be used; the atlas then lays out nothing.
    bool Load(const std::string& path);
    bool Loaded() const { return _font != nullptr; }

    // Appends the quads of text laid out in rect (aligned horizontally, centred vertically on the
    // cap height, so digits sit in the middle). Glyphs are rendered into the atlas on first use.
    void Layout(std::string_view utf8, float pixelSize, TextAlign align, PixelRect rect,
                std::vector<GlyphQuad>& out);
    // Width of the widest line and height of the block of lines, in pixels.
    glm::vec2 Measure(std::string_view utf8, float pixelSize);

    int AtlasSize() const { return _size; }
    const std::vector<std::uint8_t>& Pixels() const { return _pixels; }
    // Rows changed since the last call, as [first, end); empty when nothing changed. After the atlas
    // grew, the range covers the whole new size.
    std::pair<int, int> TakeDirtyRows();

private:
    struct Glyph {
        bool visible = false;  // false for spaces and glyphs the atlas had no room for
        int x = 0, y = 0, width = 0, height = 0;
        float left = 0.0f;    // quad's left edge from the pen
        float bottom = 0.0f;  // quad's bottom edge from the baseline, upwards
        float advance = 0.0f;
    };

    const Glyph& GlyphFor(char32_t cp);
    Glyph RenderGlyph(char32_t cp);
    bool Reserve(int width, int height, int& x, int& y);
    void Grow();
    float Kerning(char32_t previous, char32_t cp) const;
    void MarkDirty(int first, int end);

    TTF_Font* _font = nullptr;
    bool _ttfStarted = false;
    float _ascent = 0.0f;
    float _lineSkip = 0.0f;
    float _capHeight = 0.0f;
    int _size = 0;
    std::vector<std::uint8_t> _pixels;
    int _shelfX = 0, _shelfY = 0, _shelfHeight = 0;
    int _dirtyFirst = 0, _dirtyEnd = 0;
    bool _fullReported = false;
    std::unordered_map<char32_t, Glyph> _glyphs;
};

}  // namespace ff
