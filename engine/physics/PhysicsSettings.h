// A scene's contact settings: its layer names (the index of a name is GameObject::layer()), the layer
// pairs that never touch and the size of the contact grid's cells.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "engine/physics/ContactWorld.h"
#include "engine/physics/LayerMatrix.h"

namespace ff {

struct PhysicsSettings {
    std::vector<std::string> layers{"Default"};
    std::vector<std::pair<int, int>> ignoredLayerPairs;
    float contactCellSize = ContactWorld::kDefaultCellSize;

    // The layer's index, or -1 for a name the scene does not declare.
    int LayerIndex(const std::string& name) const {
        for (size_t i = 0; i < layers.size(); ++i) {
            if (layers[i] == name) return static_cast<int>(i);
        }
        return -1;
    }
};

// What a scene file may set; outside these a scene could never play (a contact grid of billions of
// cells, a layer the matrix has no row for).
struct PhysicsSettingLimits {
    static constexpr int kMaxLayers = LayerMatrix::kLayerCount;
    static constexpr float kMinContactCellSize = 0.1f;  // metres
    static constexpr float kMaxContactCellSize = 100.0f;
};

}  // namespace ff
