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
    // Layer names; a name's index is GameObject::layer() [Limit: 1 to 32 names].
    std::vector<std::string> layers{"Default"};
    // Pairs of layer indices whose bodies never touch, either way round [Limit: indices into `layers`].
    std::vector<std::pair<int, int>> ignoredLayerPairs;
    // Side of a contact grid cell over the ground plane: about the size of the bodies that crowd it
    // [Units: m] [Limit: kMinContactCellSize to kMaxContactCellSize].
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
    static constexpr float kMinContactCellSize = 0.1f;    // [Units: m]
    static constexpr float kMaxContactCellSize = 100.0f;  // [Units: m]
};

}  // namespace ff
