// Walks the active scene each frame and fills the renderer's frame description: the main camera, the
// scene's light and fog, every mesh renderer (models expanded into their parts), blob shadows, particles,
// world labels and the screen canvas. Used in a window and for offscreen screenshots.
#pragma once

#include <string>
#include <vector>

#include "engine/core/Scene.h"
#include "engine/render/FrameDesc.h"
#include "engine/ui/CanvasDraw.h"

namespace ff {

class SceneRenderer {
public:
    // Fills `frame` for a drawable of `viewport` pixels.
    void Build(Scene& scene, glm::ivec2 viewport, FrameDesc& frame);

private:
    void SyncMaterials(Scene& scene, FrameDesc& frame);
    int MaterialIndex(const std::string& name);

    const Scene* _materialsFor = nullptr;
    std::vector<std::pair<std::string, int>> _materialIndex;
    int _fallbackMaterial = 0;
    std::vector<UiDrawItem> _canvas;
};

}  // namespace ff
