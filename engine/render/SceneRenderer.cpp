/*
 * Turns the live scene into a FrameDesc that holds plain draw data. Build is the entry point: it
 * syncs the material table, sets the drawable, then writes camera and fog, mesh instances,
 * particles, world labels and canvas items in that order. UseDrawable has to run before anything
 * that reads the screen size, because the label scale, the camera viewport and the full-screen
 * test depend on it. The material table outlives a single frame, while the draws are gathered anew
 * on each call. The free functions can also be called on their own, outside Build.
 */
#include "engine/render/SceneRenderer.h"

#include <algorithm>

#include "engine/render/Camera.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/Particles.h"
#include "engine/render/RenderSettings.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/LayoutRole.h"
#include "engine/ui/UiSystem.h"

namespace ff {
namespace {

// The match is exact and case-sensitive. On a miss `id` keeps its old value, so callers must check
// the result, and Build skips that mesh or part.
bool MeshFromName(const std::string& name, MeshId& id) {
    static const std::pair<const char*, MeshId> names[] = {
        {"box", MeshId::Box},         {"sphere", MeshId::Sphere}, {"cylinder", MeshId::Cylinder}, {"cone", MeshId::Cone},
        {"capsule", MeshId::Capsule}, {"plane", MeshId::Plane},   {"torus", MeshId::Torus}};
    for (auto& [n, m] : names) {
        if (name == n) {
            id = m;
            return true;
        }
    }
    return false;
}

glm::vec4 V4(Color c) { return glm::vec4(c.r, c.g, c.b, c.a); }
glm::vec3 V3(Color c) { return glm::vec3(c.r, c.g, c.b); }

}  // namespace

void UseDrawable(glm::ivec2 drawable) {
    static ScreenShape laidOut;  // the shape the canvases were last laid out for here
    Canvas::SetDrawable(drawable);
    // Read after SetDrawable, so the camera gets the size of the game's box rather than of the
    // whole drawable.
    const ScreenBox game = Canvas::Screen().game;
    Camera::SetScreenSize(game.width, game.height);
    // The canvases take the new scale and their rects the new places at once: an object game code puts
    // on the screen this frame (the cannon's bar) is kept in the canvas's units, and placed under the
    // old scale it would land off by the change.
    if (!(Canvas::Screen() == laidOut)) {
        // Remembering the shape keeps the second call in a frame, the one from Build, from laying
        // everything out again when nothing changed.
        laidOut = Canvas::Screen();
        UiSystem::Get().Layout();
    }
}

void CollectWorldLabels(std::vector<WorldLabel>& out, std::vector<const TextLabel*>* from) {
    out.clear();
    if (from) from->clear();
    // Label sizes are given for a screen 1920 pixels high. On a 960 pixel screen the scale is 0.5,
    // so a pixelHeight of 40 becomes 20.
    const float pixelScale = static_cast<float>(Camera::ScreenHeight()) / 1920.0f;
    Camera* viewer = Camera::main();
    Vec3 eye = viewer ? viewer->transform().position() : Vec3(0.0f);
    for (TextLabel* label : TextLabel::All()) {
        if (!label->isActiveAndEnabled() || label->text.empty()) continue;
        WorldLabel w;
        w.text = label->text;
        w.position = label->transform().position();
        // A maxDistance of zero or less means no limit, and without a main camera no label is
        // dropped for distance.
        if (viewer && label->maxDistance > 0.0f && glm::length(w.position - eye) > label->maxDistance) continue;
        w.pixelHeight = label->pixelHeight * pixelScale;
        w.worldHeight = std::max(0.0f, label->worldHeight);
        w.colour = V4(label->color);
        w.outlineColour = V4(label->outlineColor);
        // A fully transparent outline gets width 0. Otherwise the width scales with the screen but
        // never falls below one pixel: 1.5 at a height of 960, while 0.75 at a height of 480 is
        // raised to 1.
        w.outlineWidth = label->outlineColor.a > 0.0f ? std::max(1.0f, 3.0f * pixelScale) : 0.0f;
        w.keepOnScreen = label->keepOnScreen;
        out.push_back(w);
        // Pushed only after every skip above, so entry i here belongs to entry i of `out`.
        if (from) from->push_back(label);
    }
}

bool CoversScreen(const ScreenRect& r) {
    // Lets rounding in the layout leave an edge up to one unit short. On a screen 1080 wide, a
    // rect from 0.6 to 1079.4 still covers the width.
    constexpr float slack = 1.0f;
    return r.x <= slack && r.y <= slack && r.x + r.width >= static_cast<float>(Canvas::ScreenWidth()) - slack &&
           r.y + r.height >= static_cast<float>(Canvas::ScreenHeight()) - slack;
}

// Flying icons and veils lie over the field without being the HUD.
bool LabelsShowThrough(const GameObject& object) {
    // Starts at the object itself and climbs to the root, so a role on a parent counts for
    // everything beneath it. A disabled role is passed over and the climb goes on.
    for (const Transform* t = &object.transform(); t; t = t->parent()) {
        const auto* role = t->gameObject().GetComponent<LayoutRole>();
        if (role && role->enabled() && (role->role == UiLayoutRole::Flight || role->role == UiLayoutRole::Veil)) {
            return true;
        }
    }
    return false;
}

void ToCanvasItems(const std::vector<UiDrawItem>& items, std::vector<CanvasItem>& out) {
    out.clear();
    out.reserve(items.size());
    // World labels make way for the HUD, but not for what lies over a full-screen cover (a panel's
    // dimmed backdrop already keeps the world under it), icons flying over the field or a veil.
    bool covered = false;
    // The order of the items matters: a cover changes only the items that come after it.
    for (const UiDrawItem& item : items) {
        PixelRect rect{item.rect.x, item.rect.y, item.rect.width, item.rect.height};
        // Nearly transparent items and fills at zero are still passed on, but they neither push
        // labels aside nor count as a cover.
        const bool seen = item.color.a >= 0.02f && !(item.fillMethod != UiFillMethod::None && item.fillAmount <= 0.0f);
        const GameObject* object = item.object.Get();
        bool cover = false;
        if (item.kind == UiDrawItem::Kind::Image) {
            cover = seen && CoversScreen(item.rect);
            CanvasImage img;
            img.rect = rect;
            img.colour = V4(item.color);
            // Cast by number, so both shape enums must keep the same values in the same order.
            img.shape = static_cast<ImageShape>(static_cast<int>(item.shape));
            img.cornerRadius = item.cornerRadius;
            img.fillAmount = item.fillAmount;
            img.fillMethod = item.fillMethod == UiFillMethod::Radial ? FillMethod::Radial : FillMethod::Horizontal;
            img.rotation = item.rotation;
            img.labelsGiveWay = seen && !cover && !covered && object && !LabelsShowThrough(*object);
            out.emplace_back(img);
        } else {
            CanvasText text;
            text.text = item.text;
            text.rect = rect;
            text.pixelSize = item.fontSize;
            text.colour = V4(item.color);
            text.align = item.alignment == UiTextAlignment::Left    ? TextAlign::Left
                         : item.alignment == UiTextAlignment::Right ? TextAlign::Right
                                                                    : TextAlign::Centre;
            text.outlineColour = V4(item.outlineColor);
            text.outlineWidth = item.outlineWidth;
            text.labelsGiveWay = seen && !covered && object && !LabelsShowThrough(*object);
            out.emplace_back(text);
        }
        // Updated last, and only an image can set it. Once set, it stays set for the rest of the
        // list.
        covered = covered || cover;
    }
}

CameraDesc DescribeMainCamera() {
    CameraDesc desc;
    desc.viewport = {Camera::ScreenWidth(), Camera::ScreenHeight()};
    // Without a main camera the matrices keep the defaults of CameraDesc.
    if (Camera* cam = Camera::main()) {
        desc.view = cam->ViewMatrix();
        desc.projection = cam->ProjectionMatrix();
    }
    return desc;
}

void SceneRenderer::SyncMaterials(Scene& scene, FrameDesc& frame) {
    // The table is rebuilt only when a different scene comes in. Since the indices point into
    // `frame.materials`, the same FrameDesc has to be passed from frame to frame.
    if (_materialsFor == &scene) return;
    _materialsFor = &scene;
    frame.materials = MaterialTable{};
    _materialIndex.clear();
    // Defined before the scene's own materials, so MaterialIndex has an entry to give for unknown
    // names.
    _fallbackMaterial = frame.materials.Define("default", Material{glm::vec4(0.9f, 0.9f, 0.92f, 1.0f), glm::vec3(0.0f), false});
    for (auto& [name, m] : scene.settings.Get<RenderSettings>().materials) {
        int index = frame.materials.Define(name, Material{V4(m.color), m.emissive, m.transparent});
        _materialIndex.emplace_back(name, index);
    }
    // MaterialIndex does a binary search, which needs the pairs sorted by name.
    std::sort(_materialIndex.begin(), _materialIndex.end());
}

int SceneRenderer::MaterialIndex(const std::string& name) {
    // Pairs compare by name and then by index, so -1 sorts ahead of any real index and the search
    // lands on the first entry with this name.
    auto it = std::lower_bound(_materialIndex.begin(), _materialIndex.end(), std::make_pair(name, -1));
    return it != _materialIndex.end() && it->first == name ? it->second : _fallbackMaterial;
}

void SceneRenderer::Build(Scene& scene, glm::ivec2 viewport, FrameDesc& frame) {
    SyncMaterials(scene, frame);
    frame.ClearDraws();
    // The game's screen inside the drawable: all of it in portrait, a centred portrait screen otherwise.
    UseDrawable(viewport);
    const ScreenBox game = Canvas::Screen().game;

    const RenderSettings& s = scene.settings.Get<RenderSettings>();
    // The viewport and origin describe the game's box, while `surface` is the whole drawable
    // around it.
    frame.camera.viewport = {game.width, game.height};
    frame.camera.origin = {game.x, game.y};
    frame.camera.surface = viewport;
    frame.camera.clearColour = V4(s.skyColor);
    frame.lighting.fogColour = V3(s.fogColor);
    frame.lighting.fogStart = s.fogStart;
    frame.lighting.fogEnd = s.fogEnd;
    if (Camera* cam = Camera::main()) {
        frame.camera.view = cam->ViewMatrix();
        frame.camera.projection = cam->ProjectionMatrix();
    }

    for (MeshRenderer* r : MeshRenderer::All()) {
        if (!r->isActiveAndEnabled()) continue;
        Mat4 world = r->transform().LocalToWorldMatrix();
        glm::vec4 tint = V4(r->tint);
        if (!r->model.empty()) {
            auto it = s.models.find(r->model);
            // An unknown model name draws nothing; there is no fallback to the renderer's own
            // mesh.
            if (it == s.models.end()) continue;
            for (const ModelPart& part : it->second) {
                MeshInstance inst;
                if (!MeshFromName(part.mesh, inst.mesh)) continue;
                // A part that names no material takes the renderer's, so one model can appear in
                // different materials.
                inst.material = MaterialIndex(part.material.empty() ? r->material.str() : part.material);
                // Read from right to left: the part is scaled, turned, moved within the object,
                // then taken to the world. With scale 2 and position (0, 1, 0), an unrotated point
                // at (0, 0.5, 0) ends up at (0, 2, 0) in the object's space.
                inst.model = world * glm::translate(Mat4(1.0f), part.position) * glm::mat4_cast(QuatFromEuler(part.rotation)) *
                             glm::scale(Mat4(1.0f), part.scale);
                inst.tint = tint;
                inst.clipBelowY = r->clipBelow;
                frame.instances.push_back(inst);
            }
        } else {
            MeshInstance inst;
            if (!MeshFromName(r->mesh, inst.mesh)) continue;
            inst.material = MaterialIndex(r->material);
            inst.model = world;
            inst.tint = tint;
            inst.clipBelowY = r->clipBelow;
            frame.instances.push_back(inst);
        }
        if (r->castShadow) {
            // One shadow per object, under its origin, sized by its footprint.
            MeshInstance& last = frame.instances.back();
            last.castsShadow = true;
        }
    }

    for (ParticleBurst* burst : ParticleBurst::All()) {
        if (!burst->isActiveAndEnabled()) continue;
        for (const auto& p : burst->pieces()) {
            Particle out;
            out.position = p.position;
            out.size = burst->PieceSize(p);
            // Runs from 1 at birth to 0 at the end of life; a life of zero or less gives 0, which
            // also avoids the division.
            float fade = p.life > 0.0f ? 1.0f - std::clamp(p.age / p.life, 0.0f, 1.0f) : 0.0f;
            // Doubling the fade keeps full alpha for the first half of the life. At age 1.5 of 2
            // the fade is 0.25, so the alpha is halved.
            out.colour = glm::vec4(p.color.r, p.color.g, p.color.b, p.color.a * std::min(1.0f, fade * 2.0f));
            // The x position offsets the angle, so pieces of the same age at different places do
            // not turn in step.
            out.rotation = p.age * 6.0f + p.position.x;
            frame.particles.push_back(out);
        }
    }

    CollectWorldLabels(frame.labels, nullptr);

    CollectCanvas(_canvas);
    // CoversScreen measures the item rects against the current canvas size, so this relies on the
    // UseDrawable call above.
    ToCanvasItems(_canvas, frame.canvas);
}

}  // namespace ff
