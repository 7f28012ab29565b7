// The plain description of one frame that the renderer draws: camera, lighting, materials, mesh
// instances, blob shadows, particles, world labels and the screen canvas. No scene types: the layer
// that walks the scene fills one of these each frame.
#pragma once

#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <variant>
#include <vector>

#include <glm/mat4x4.hpp>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

#include "engine/render/MeshData.h"

namespace ff {

struct CameraDesc {
    glm::mat4 view{1.0f};
    glm::mat4 projection{1.0f};
    // The game's screen in drawable pixels (not window points on high-DPI screens): its size, which the
    // canvas's pixels and the projection use, and where it stands in the drawable.
    glm::ivec2 viewport{540, 960};
    glm::ivec2 origin{0, 0};
    // The whole drawable; what lies outside the game's screen is cleared to surroundColour. Zero: the
    // game's screen is the whole drawable.
    glm::ivec2 surface{0, 0};
    glm::vec4 clearColour{0.62f, 0.84f, 0.98f, 1.0f};
    glm::vec4 surroundColour{0.043f, 0.063f, 0.13f, 1.0f};
};

struct LightingDesc {
    // The way the light travels (from the sun towards the ground).
    glm::vec3 direction{-0.35f, -1.0f, -0.45f};
    glm::vec3 colour{1.0f, 0.96f, 0.88f};
    float intensity = 0.55f;
    // Hemisphere ambient: faces pointing up get the sky colour, faces pointing down the ground colour.
    glm::vec3 skyAmbient{0.52f, 0.56f, 0.64f};
    glm::vec3 groundAmbient{0.40f, 0.36f, 0.38f};
    glm::vec3 fogColour{0.62f, 0.84f, 0.98f};
    // Linear fog by distance from the camera; fogEnd <= fogStart switches fog off.
    float fogStart = 30.0f;
    float fogEnd = 90.0f;
};

struct Material {
    glm::vec4 colour{1.0f};
    glm::vec3 emissive{0.0f};
    // Transparent materials are blended after all opaque ones, back to front; the alpha of an opaque
    // material (and of its instances' tint) is ignored.
    bool transparent = false;
};

// Materials by name. Callers resolve a name to its index once (Define or Find) and refer to the
// material by index from then on; indices stay valid for the table's lifetime.
class MaterialTable {
public:
    // Adds the material, or replaces the one of that name, and returns its index.
    int Define(const std::string& name, const Material& material);
    // -1 when there is no material of that name.
    int Find(std::string_view name) const;

    int Size() const { return static_cast<int>(_materials.size()); }
    bool Valid(int index) const { return index >= 0 && index < Size(); }
    const Material& At(int index) const { return _materials[static_cast<std::size_t>(index)]; }
    Material& At(int index) { return _materials[static_cast<std::size_t>(index)]; }
    const std::string& Name(int index) const { return _names[static_cast<std::size_t>(index)]; }

private:
    std::vector<Material> _materials;
    std::vector<std::string> _names;
    std::unordered_map<std::string, int> _byName;
};

struct MeshInstance {
    MeshId mesh = MeshId::Box;
    int material = 0;
    glm::mat4 model{1.0f};
    // Multiplies the material colour (alpha too, for transparent materials).
    glm::vec4 tint{1.0f};
    // Nothing of the instance below this world height is drawn [Units: m; -infinity: all of it].
    float clipBelowY = -std::numeric_limits<float>::infinity();
    bool castsShadow = false;
    // The ground under this instance; the frame's ground height when empty.
    std::optional<float> shadowGroundY;
};

struct BlobShadowDesc {
    float groundY = 0.0f;
    glm::vec4 colour{0.12f, 0.14f, 0.28f, 0.38f};
    // 0: a hard-edged disc; 1: fades out from the centre.
    float softness = 0.6f;
};

// A little lit cube. Rotation (radians) turns it about a tilted axis so pieces tumble as it changes.
struct Particle {
    glm::vec3 position{0.0f};
    float size = 0.2f;
    glm::vec4 colour{1.0f};
    float rotation = 0.0f;
};

// Text at a point in the world, drawn over the world, facing the camera and centred on the point.
struct WorldLabel {
    std::string text;  // UTF-8
    glm::vec3 position{0.0f};
    // Font size in pixels; used when worldHeight is 0.
    float pixelHeight = 36.0f;
    // Font size in world units, so the label shrinks with distance like the object it belongs to.
    float worldHeight = 0.0f;
    glm::vec4 colour{1.0f};
    glm::vec4 outlineColour{0.0f, 0.0f, 0.0f, 1.0f};
    float outlineWidth = 0.0f;  // pixels
    // Slid in from the screen's edge so that all of it shows.
    bool keepOnScreen = false;
};

// Pixels, origin bottom-left.
struct PixelRect {
    float x = 0.0f;
    float y = 0.0f;
    float width = 0.0f;
    float height = 0.0f;
};

enum class ImageShape { Rectangle, RoundedRectangle, Circle, Coin, Diamond, Lock, Tick, Arrow, Gear };
enum class FillMethod { Horizontal, Radial };

// A flat shape drawn into its rect. Circles fill the rect (an ellipse if it is not square); icons
// fit the largest centred square. The arrow points up; rotation (radians, anticlockwise) turns the
// whole item about its centre.
struct CanvasImage {
    PixelRect rect;
    glm::vec4 colour{1.0f};
    ImageShape shape = ImageShape::Rectangle;
    float cornerRadius = 0.0f;  // pixels, rounded rectangles
    // Horizontal fills from the left edge, radial clockwise from twelve o'clock.
    float fillAmount = 1.0f;
    FillMethod fillMethod = FillMethod::Horizontal;
    float alpha = 1.0f;
    float rotation = 0.0f;
    // Part of the HUD that world labels make way for (not a full-screen cover or a flying icon).
    bool labelsGiveWay = false;
};

enum class TextAlign { Left, Centre, Right };

// Text laid out in its rect: aligned horizontally, centred vertically. A rect of zero size is a point.
struct CanvasText {
    std::string text;  // UTF-8; '\n' starts a new line
    PixelRect rect;
    float pixelSize = 32.0f;  // font size in pixels
    glm::vec4 colour{1.0f};
    TextAlign align = TextAlign::Centre;
    glm::vec4 outlineColour{0.0f, 0.0f, 0.0f, 1.0f};
    float outlineWidth = 0.0f;  // pixels
    float alpha = 1.0f;
    bool labelsGiveWay = false;  // as for images
};

using CanvasItem = std::variant<CanvasImage, CanvasText>;

struct FrameDesc {
    CameraDesc camera;
    LightingDesc lighting;
    MaterialTable materials;
    std::vector<MeshInstance> instances;
    BlobShadowDesc shadows;
    std::vector<Particle> particles;
    std::vector<WorldLabel> labels;
    // Drawn last, in list order.
    std::vector<CanvasItem> canvas;

    // Empties the per-frame lists and keeps camera, lighting and materials.
    void ClearDraws();
};

// The pixel (origin bottom-left) a world point lands on and its distance along the view direction;
// empty when the point is behind the camera or outside the depth range.
struct ScreenPoint {
    glm::vec2 pixel;
    float depth;
};
std::optional<ScreenPoint> WorldToScreen(const CameraDesc& camera, glm::vec3 world);

}  // namespace ff
