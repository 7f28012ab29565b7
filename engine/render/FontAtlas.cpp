/*
 * Turns characters into signed-distance bitmaps packed into one square atlas of single-byte
 * pixels, and turns text into quads that point into it. Layout and Measure decode UTF-8 and ask
 * GlyphFor for each character; on a cache miss the glyph is rendered, given a place on the current
 * shelf and copied in. They use only an opened font, so Load has to succeed first. Since both can
 * add glyphs and even enlarge the atlas, take the dirty rows after laying out text and before
 * drawing it.
 */
#include "engine/render/FontAtlas.h"

#include <algorithm>
#include <cmath>

#include <SDL2/SDL.h>
#include <SDL2/SDL_ttf.h>

#include "engine/core/Log.h"
#include "engine/render/SignedDistance.h"
#include "engine/render/Utf8.h"

namespace ff {
namespace {

// Doubling from here lands exactly on kMaxAtlasSize (512, 1024, 2048, 4096). Reserve tests the
// limit before it grows, so a start of 600 would overshoot to 4800.
constexpr int kInitialAtlasSize = 512;
constexpr int kGlyphGap = 1;  // keeps bilinear sampling from bleeding into the next glyph

struct LaidOutLine {
    std::u32string text;
    float width = 0.0f;
};

bool Drawable(char32_t cp) { return cp >= 0x20 && cp != 0x7F; }

}  // namespace

FontAtlas::~FontAtlas() {
    // The font has to be closed while the library is still running, hence before TTF_Quit.
    if (_font) TTF_CloseFont(_font);
    if (_ttfStarted) TTF_Quit();
}

bool FontAtlas::Load(const std::string& path) {
    if (_font) return true;
    // After a failed open the library stays started, so a second Load retries only the open and
    // TTF_Init stays paired with the single TTF_Quit.
    if (!_ttfStarted) {
        if (TTF_Init() != 0) {
            Log::Error("render: cannot start the font library (" + std::string(TTF_GetError()) +
                       "); text is not drawn");
            return false;
        }
        _ttfStarted = true;
    }
    _font = TTF_OpenFont(path.c_str(), kGlyphPixels);
    if (!_font) {
        Log::Error("render: cannot open font '" + path + "' (" + std::string(TTF_GetError()) +
                   "); text is not drawn");
        return false;
    }
    // Unhinted outlines scale evenly; hinting is tuned for one pixel size.
    TTF_SetFontHinting(_font, TTF_HINTING_NONE);
    _ascent = static_cast<float>(TTF_FontAscent(_font));
    _lineSkip = static_cast<float>(TTF_FontLineSkip(_font));
    int minx = 0, maxx = 0, miny = 0, maxy = 0, advance = 0;
    // The top of a capital H above the baseline serves as the cap height; 0.7 of the ascent stands
    // in when the font gives no metrics for it.
    _capHeight = TTF_GlyphMetrics32(_font, U'H', &minx, &maxx, &miny, &maxy, &advance) == 0
                     ? static_cast<float>(maxy)
                     : _ascent * 0.7f;
    _size = kInitialAtlasSize;
    _pixels.assign(static_cast<std::size_t>(_size) * _size, 0);
    _shelfX = _shelfY = _shelfHeight = 0;
    MarkDirty(0, _size);
    for (char32_t cp = 0x20; cp < 0x7F; ++cp) GlyphFor(cp);
    return true;
}

void FontAtlas::MarkDirty(int first, int end) {
    // Equal ends mean an empty range. Without this case the 0 left by TakeDirtyRows would win
    // every min. Otherwise the ranges merge: rows 100 to 150 and then 40 to 60 become 40 to 150.
    if (_dirtyFirst == _dirtyEnd) {
        _dirtyFirst = first;
        _dirtyEnd = end;
    } else {
        _dirtyFirst = std::min(_dirtyFirst, first);
        _dirtyEnd = std::max(_dirtyEnd, end);
    }
}

std::pair<int, int> FontAtlas::TakeDirtyRows() {
    std::pair<int, int> rows{_dirtyFirst, _dirtyEnd};
    _dirtyFirst = _dirtyEnd = 0;
    return rows;
}

// Glyphs keep their pixel positions, so cached glyphs and quads already handed out still point at
// the right place. Only the row stride changes, hence the copy row by row: pixel (3, 2) moves from
// offset 1027 at size 512 to 2051 at size 1024.
void FontAtlas::Grow() {
    int grown = _size * 2;
    std::vector<std::uint8_t> pixels(static_cast<std::size_t>(grown) * grown, 0);
    for (int y = 0; y < _size; ++y) {
        std::copy_n(_pixels.begin() + static_cast<std::ptrdiff_t>(y) * _size, _size,
                    pixels.begin() + static_cast<std::ptrdiff_t>(y) * grown);
    }
    _pixels = std::move(pixels);
    _size = grown;
    MarkDirty(0, _size);
}

bool FontAtlas::Reserve(int width, int height, int& x, int& y) {
    for (;;) {
        // A full shelf is closed and the next starts below its tallest glyph. At size 512 with
        // _shelfX at 480, a glyph 50 wide would end at 530, so it opens a new shelf.
        if (_shelfX + width > _size) {
            _shelfY += _shelfHeight + kGlyphGap;
            _shelfX = 0;
            _shelfHeight = 0;
        }
        // The width is tested again because a glyph wider than the whole atlas does not fit even
        // on a fresh shelf. After growing, the loop tries again from the same shelf position.
        if (width <= _size && _shelfY + height <= _size) break;
        if (_size >= kMaxAtlasSize) return false;
        Grow();
    }
    x = _shelfX;
    y = _shelfY;
    _shelfX += width + kGlyphGap;
    _shelfHeight = std::max(_shelfHeight, height);
    return true;
}

// Each early return gives an invisible glyph, but once the metrics are known it carries its
// advance, so the pen still moves past it. GlyphFor caches that result too, so a failed glyph is
// not tried again.
FontAtlas::Glyph FontAtlas::RenderGlyph(char32_t cp) {
    Glyph glyph;
    int minx = 0, maxx = 0, miny = 0, maxy = 0, advance = 0;
    if (TTF_GlyphMetrics32(_font, cp, &minx, &maxx, &miny, &maxy, &advance) != 0) return glyph;
    glyph.advance = static_cast<float>(advance);
    SDL_Surface* rendered = TTF_RenderGlyph32_Blended(_font, cp, SDL_Color{255, 255, 255, 255});
    if (!rendered) return glyph;
    // In this format alpha is the top byte of each 32-bit pixel, which the shift in alphaAt
    // depends on.
    SDL_Surface* surface = SDL_ConvertSurfaceFormat(rendered, SDL_PIXELFORMAT_ARGB8888, 0);
    SDL_FreeSurface(rendered);
    if (!surface) return glyph;

    SDL_LockSurface(surface);
    auto alphaAt = [surface](int x, int y) {
        auto row = static_cast<const std::uint8_t*>(surface->pixels) + static_cast<std::ptrdiff_t>(y) * surface->pitch;
        return static_cast<std::uint8_t>(reinterpret_cast<const std::uint32_t*>(row)[x] >> 24);
    };
    // The bounds start inverted, so x1 is still -1 after the scan when no pixel has any coverage,
    // as with a space.
    int x0 = surface->w, y0 = surface->h, x1 = -1, y1 = -1;
    for (int y = 0; y < surface->h; ++y) {
        for (int x = 0; x < surface->w; ++x) {
            if (alphaAt(x, y) == 0) continue;
            x0 = std::min(x0, x), x1 = std::max(x1, x);
            y0 = std::min(y0, y), y1 = std::max(y1, y);
        }
    }
    if (x1 < 0) {
        SDL_UnlockSurface(surface);
        SDL_FreeSurface(surface);
        return glyph;
    }
    // The margin gives the field room to fall off on every side: ink from x0 = 4 to x1 = 33 is 30
    // wide and takes 30 + 24 = 54 atlas pixels.
    const int pad = static_cast<int>(std::ceil(kSpread));
    const int width = x1 - x0 + 1 + 2 * pad;
    const int height = y1 - y0 + 1 + 2 * pad;
    std::vector<std::uint8_t> coverage(static_cast<std::size_t>(width) * height, 0);
    for (int y = y0; y <= y1; ++y) {
        for (int x = x0; x <= x1; ++x) {
            coverage[static_cast<std::size_t>(y - y0 + pad) * width + (x - x0 + pad)] = alphaAt(x, y);
        }
    }
    SDL_UnlockSurface(surface);
    SDL_FreeSurface(surface);

    int ax = 0, ay = 0;
    if (!Reserve(width, height, ax, ay)) {
        if (!_fullReported) {
            Log::Error("render: the glyph atlas is full; some characters are not drawn");
            _fullReported = true;
        }
        return glyph;
    }
    std::vector<std::uint8_t> field = CoverageToSignedDistance(coverage, width, height, kSpread);
    // Reserve may have replaced _pixels and doubled _size, so the destination offset can only be
    // worked out after it.
    for (int y = 0; y < height; ++y) {
        std::copy_n(field.begin() + static_cast<std::ptrdiff_t>(y) * width, width,
                    _pixels.begin() + static_cast<std::ptrdiff_t>(ay + y) * _size + ax);
    }
    MarkDirty(ay, ay + height);
    // The surface's left column is at the pen when the glyph does not reach left of it, else at
    // its leftmost point; its top row is at the ascent line.
    glyph.visible = true;
    glyph.x = ax;
    glyph.y = ay;
    glyph.width = width;
    glyph.height = height;
    glyph.left = static_cast<float>(x0 + std::min(0, minx) - pad);
    // Surface rows count down from the ascent line and this counts up from the baseline. With an
    // ascent of 60 and the last inked row at 59, the result is 60 - 72 = -12: the ink stands on
    // the baseline and the margin hangs below.
    glyph.bottom = _ascent - static_cast<float>(y1 + 1 + pad);
    return glyph;
}

const FontAtlas::Glyph& FontAtlas::GlyphFor(char32_t cp) {
    if (auto it = _glyphs.find(cp); it != _glyphs.end()) return it->second;
    // Leaving '?' out of the test ends the recursion when the font lacks that glyph as well. Other
    // missing characters cache a copy of it and share its atlas area.
    if (cp != U'?' && !TTF_GlyphIsProvided32(_font, cp)) {
        Glyph fallback = GlyphFor(U'?');
        return _glyphs.emplace(cp, fallback).first->second;
    }
    return _glyphs.emplace(cp, RenderGlyph(cp)).first->second;
}

float FontAtlas::Kerning(char32_t previous, char32_t cp) const {
    // Zero marks the start of a line; it cannot be a real character here because Drawable rejects
    // it.
    if (previous == 0) return 0.0f;
    return static_cast<float>(TTF_GetFontKerningSizeGlyphs32(_font, previous, cp));
}

void FontAtlas::Layout(std::string_view utf8, float pixelSize, TextAlign align, PixelRect rect,
                       std::vector<GlyphQuad>& out) {
    // The negated comparison also turns away a NaN size.
    if (!_font || !(pixelSize > 0.0f)) return;
    const float scale = pixelSize / static_cast<float>(kGlyphPixels);
    std::vector<LaidOutLine> lines(1);
    for (char32_t cp : DecodeUtf8(utf8)) {
        if (cp == U'\n') {
            lines.emplace_back();
        } else if (Drawable(cp)) {
            lines.back().text.push_back(cp);
        }
    }
    // Alignment needs the full line width before the first pen position, so widths are summed in a
    // pass of their own.
    for (LaidOutLine& line : lines) {
        char32_t previous = 0;
        for (char32_t cp : line.text) {
            line.width += (Kerning(previous, cp) + GlyphFor(cp).advance) * scale;
            previous = cp;
        }
    }
    const float step = _lineSkip * scale;
    // The block runs from the cap top of the first line to the baseline of the last. With a rect
    // 100 high at y = 0, cap height 20, step 30 and two lines, it is 50 high; the baselines fall
    // at 55 and 25, leaving 25 free above and below.
    const float block = _capHeight * scale + step * static_cast<float>(lines.size() - 1);
    const float firstBaseline = rect.y + rect.height * 0.5f + block * 0.5f - _capHeight * scale;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const LaidOutLine& line = lines[i];
        float penX = rect.x;
        if (align == TextAlign::Centre) penX += (rect.width - line.width) * 0.5f;
        if (align == TextAlign::Right) penX += rect.width - line.width;
        // Whole-pixel pens and baselines keep stems sharp.
        penX = std::round(penX);
        const float baseline = std::round(firstBaseline - step * static_cast<float>(i));
        char32_t previous = 0;
        for (char32_t cp : line.text) {
            penX += Kerning(previous, cp) * scale;
            const Glyph& glyph = GlyphFor(cp);
            if (glyph.visible) {
                GlyphQuad quad;
                quad.screen = {penX + glyph.left * scale, baseline + glyph.bottom * scale,
                               static_cast<float>(glyph.width) * scale,
                               static_cast<float>(glyph.height) * scale};
                quad.atlas = {static_cast<float>(glyph.x), static_cast<float>(glyph.y),
                              static_cast<float>(glyph.x + glyph.width),
                              static_cast<float>(glyph.y + glyph.height)};
                quad.scale = scale;
                out.push_back(quad);
            }
            penX += glyph.advance * scale;
            previous = cp;
        }
    }
}

glm::vec2 FontAtlas::Measure(std::string_view utf8, float pixelSize) {
    if (!_font || !(pixelSize > 0.0f)) return {0.0f, 0.0f};
    const float scale = pixelSize / static_cast<float>(kGlyphPixels);
    float widest = 0.0f, width = 0.0f;
    int lineCount = 1;
    char32_t previous = 0;
    for (char32_t cp : DecodeUtf8(utf8)) {
        if (cp == U'\n') {
            widest = std::max(widest, width);
            width = 0.0f;
            previous = 0;
            ++lineCount;
            continue;
        }
        if (!Drawable(cp)) continue;
        // This sum has to match the one in Layout, or measured and drawn widths drift apart.
        width += (Kerning(previous, cp) + GlyphFor(cp).advance) * scale;
        previous = cp;
    }
    // The last line has no newline to close it, so it is compared here.
    widest = std::max(widest, width);
    return {widest, (_capHeight + _lineSkip * static_cast<float>(lineCount - 1)) * scale};
}

}  // namespace ff
