/*
 * Keeps materials under stable indices, resets the per-frame draw lists and projects world points
 * to viewport pixels.
 */
#include "engine/render/FrameDesc.h"

#include <cmath>

namespace ff {

int MaterialTable::Define(const std::string& name, const Material& material) {
    if (auto it = _byName.find(name); it != _byName.end()) {
        // Overwriting in place keeps indices that callers already hold pointing at this name.
        _materials[static_cast<std::size_t>(it->second)] = material;
        return it->second;
    }
    int index = Size();
    _materials.push_back(material);
    _names.push_back(name);
    _byName.emplace(name, index);
    return index;
}

int MaterialTable::Find(std::string_view name) const {
    auto it = _byName.find(std::string(name));
    return it == _byName.end() ? -1 : it->second;
}

void FrameDesc::ClearDraws() {
    instances.clear();
    particles.clear();
    labels.clear();
    canvas.clear();
}

std::optional<ScreenPoint> WorldToScreen(const CameraDesc& camera, glm::vec3 world) {
    glm::vec4 viewPos = camera.view * glm::vec4(world, 1.0f);
    glm::vec4 clip = camera.projection * viewPos;
    // Written so that NaN from a broken matrix is rejected too.
    if (!(clip.w > 1e-6f)) return std::nullopt;
    glm::vec3 ndc = glm::vec3(clip) / clip.w;
    if (!(ndc.z >= -1.0f && ndc.z <= 1.0f) || !std::isfinite(ndc.x) || !std::isfinite(ndc.y)) {
        return std::nullopt;
    }
    glm::vec2 size(camera.viewport);
    // Maps -1..1 to the viewport: x = 0.5 at width 540 gives 0.75 * 540 = 405. View space looks
    // down negative z, so negating it makes depth positive in front.
    return ScreenPoint{(glm::vec2(ndc) * 0.5f + 0.5f) * size, -viewPos.z};
}

}  // namespace ff
