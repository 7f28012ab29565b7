// What an object looks like: one primitive mesh with a material, or a model (a set of primitives from the
// scene's model table). The renderer draws every active, enabled mesh renderer, grouped by mesh and
// material so a crowd of one kind of unit costs one draw call.
#pragma once

#include <limits>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/render/RenderSettings.h"

namespace ff {

class MeshRenderer : public Component {
    FF_COMPONENT(MeshRenderer)
public:
    // Names many renderers share (every unit's copies draw the same model), so they are ff::Name.
    Name mesh = "box";  // box, sphere, cylinder, cone, capsule, plane, torus
    Name material;      // a name from the scene's material table
    Name model;         // when set, the model's parts are drawn instead of `mesh`
    Color tint{1, 1, 1, 1};
    bool castShadow = false;   // a soft blob shadow on the ground under the object
    // Nothing of the object below this world height is drawn [Units: m; the lowest float: all of it], so
    // one look can give way to another from the ground up (a castle part being built).
    float clipBelow = std::numeric_limits<float>::lowest();

    template <class V>
    void Fields(V& v) {
        v("mesh", mesh);
        v("material", material);
        v("model", model);
        v("tint", tint);
        v("castShadow", castShadow);
        v("clipBelow", clipBelow);
    }
    static void Methods(MethodTable<MeshRenderer>& m) { m("SetMaterial", &MeshRenderer::SetMaterial); }
    void SetMaterial(const std::string& name) { material = name; }

    void OnEnable() override;
    void OnDisable() override;
    // Every enabled renderer on an active object, for the renderer.
    static const std::vector<MeshRenderer*>& All();

private:
    int32_t _slot = -1;
};

// A world-space text label (fort power, gate value) drawn facing the camera.
class TextLabel : public Component {
    FF_COMPONENT(TextLabel)
public:
    std::string text;
    float pixelHeight = 48.0f;  // on a 1080 x 1920 screen; scaled with the screen
    // A world-sized label: the letters are this tall in metres [Limit: >= 0; 0 keeps pixelHeight], so they
    // shrink with distance like the object they name and labels far up the field stay small.
    float worldHeight = 0.0f;
    // Not drawn farther than this from the camera [Units: m; 0: any distance].
    float maxDistance = 0.0f;
    Color color{1, 1, 1, 1};
    Color outlineColor{0, 0, 0, 0.8f};
    // Drawn whole even when its point is near the screen's edge: the label slides in to stay on screen
    // (a prompt over the cannon at the end of its travel).
    bool keepOnScreen = false;
    template <class V>
    void Fields(V& v) {
        v("text", text);
        v("pixelHeight", pixelHeight);
        v("worldHeight", worldHeight);
        v("maxDistance", maxDistance);
        v("color", color);
        v("outlineColor", outlineColor);
        v("keepOnScreen", keepOnScreen);
    }
    static void Methods(MethodTable<TextLabel>& m) { m("SetText", &TextLabel::SetText); }
    void SetText(const std::string& value) { text = value; }

    void OnEnable() override;
    void OnDisable() override;
    static const std::vector<TextLabel*>& All();

private:
    int32_t _slot = -1;
};

void RegisterRenderComponents();

}  // namespace ff
