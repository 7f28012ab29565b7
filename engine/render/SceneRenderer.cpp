#include "engine/render/SceneRenderer.h"

#include <algorithm>

#include "engine/render/Camera.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/Particles.h"
#include "engine/render/RenderSettings.h"
#include "engine/ui/Canvas.h"

namespace ff {
namespace {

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

void SceneRenderer::SyncMaterials(Scene& scene, FrameDesc& frame) {
    if (_materialsFor == &scene) return;
    _materialsFor = &scene;
    frame.materials = MaterialTable{};
    _materialIndex.clear();
    _fallbackMaterial = frame.materials.Define("default", Material{glm::vec4(0.9f, 0.9f, 0.92f, 1.0f), glm::vec3(0.0f), false});
    for (auto& [name, m] : scene.settings.Get<RenderSettings>().materials) {
        int index = frame.materials.Define(name, Material{V4(m.color), m.emissive, m.transparent});
        _materialIndex.emplace_back(name, index);
    }
    std::sort(_materialIndex.begin(), _materialIndex.end());
}

int SceneRenderer::MaterialIndex(const std::string& name) {
    auto it = std::lower_bound(_materialIndex.begin(), _materialIndex.end(), std::make_pair(name, -1));
    return it != _materialIndex.end() && it->first == name ? it->second : _fallbackMaterial;
}

void SceneRenderer::Build(Scene& scene, glm::ivec2 viewport, FrameDesc& frame) {
    SyncMaterials(scene, frame);
    frame.ClearDraws();
    Camera::SetScreenSize(viewport.x, viewport.y);
    Canvas::SetScreenSize(viewport.x, viewport.y);

    const RenderSettings& s = scene.settings.Get<RenderSettings>();
    frame.camera.viewport = viewport;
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
            if (it == s.models.end()) continue;
            for (const ModelPart& part : it->second) {
                MeshInstance inst;
                if (!MeshFromName(part.mesh, inst.mesh)) continue;
                inst.material = MaterialIndex(part.material.empty() ? r->material.str() : part.material);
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
            float fade = p.life > 0.0f ? 1.0f - std::clamp(p.age / p.life, 0.0f, 1.0f) : 0.0f;
            out.colour = glm::vec4(p.color.r, p.color.g, p.color.b, p.color.a * std::min(1.0f, fade * 2.0f));
            out.rotation = p.age * 6.0f + p.position.x;
            frame.particles.push_back(out);
        }
    }

    float pixelScale = static_cast<float>(viewport.y) / 1920.0f;
    Camera* viewer = Camera::main();
    Vec3 eye = viewer ? viewer->transform().position() : Vec3(0.0f);
    for (TextLabel* label : TextLabel::All()) {
        if (!label->isActiveAndEnabled() || label->text.empty()) continue;
        WorldLabel w;
        w.text = label->text;
        w.position = label->transform().position();
        if (viewer && label->maxDistance > 0.0f && glm::length(w.position - eye) > label->maxDistance) continue;
        w.pixelHeight = label->pixelHeight * pixelScale;
        w.worldHeight = std::max(0.0f, label->worldHeight);
        w.colour = V4(label->color);
        w.outlineColour = V4(label->outlineColor);
        w.outlineWidth = label->outlineColor.a > 0.0f ? std::max(1.0f, 3.0f * pixelScale) : 0.0f;
        frame.labels.push_back(w);
    }

    CollectCanvas(_canvas);
    for (const UiDrawItem& item : _canvas) {
        PixelRect rect{item.rect.x, item.rect.y, item.rect.width, item.rect.height};
        if (item.kind == UiDrawItem::Kind::Image) {
            CanvasImage img;
            img.rect = rect;
            img.colour = V4(item.color);
            img.shape = static_cast<ImageShape>(static_cast<int>(item.shape));
            img.cornerRadius = item.cornerRadius;
            img.fillAmount = item.fillAmount;
            img.fillMethod = item.fillMethod == UiFillMethod::Radial ? FillMethod::Radial : FillMethod::Horizontal;
            img.rotation = item.rotation;
            frame.canvas.emplace_back(img);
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
            frame.canvas.emplace_back(text);
        }
    }
}

}  // namespace ff
