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

class TextLabel;

// The game's screen on a drawable of this size (Canvas::SetDrawable), the camera's too. Hosts call it as a
// frame begins, so that everything the frame places agrees with what it draws; Build calls it again.
void UseDrawable(glm::ivec2 drawable);

// The scene's world labels that are drawn this frame (active, in range), sized for the current screen;
// `from`, when given, gets the label component of each, in the same order.
void CollectWorldLabels(std::vector<WorldLabel>& out, std::vector<const TextLabel*>* from);
// The main camera as the renderer draws with it, on the game's screen (origin at its corner).
CameraDesc DescribeMainCamera();
// The canvas as the renderer draws it, marking what world labels make way for.
void ToCanvasItems(const std::vector<UiDrawItem>& items, std::vector<CanvasItem>& out);
// Whether a canvas rect covers the whole game screen (a loading screen, a panel's backdrop).
bool CoversScreen(const ScreenRect& rect);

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
