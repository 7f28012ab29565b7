// Per-scene settings read from the scene file: physics layers, path-agent crowd, materials and models.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "engine/core/Math.h"

namespace ff {

struct MaterialDesc {
    Color color;
    Vec3 emissive{0.0f};
    bool transparent = false;
};

// A model is a set of primitive meshes placed relative to the object that shows it.
struct ModelPart {
    std::string mesh;
    std::string material;
    Vec3 position{0.0f};
    Vec3 rotation{0.0f};  // euler degrees
    Vec3 scale{1.0f};
};

// What the loader accepts for the settings a scene file sets; outside these a scene could never play
// (no navigation mesh, a crowd that cannot be allocated, a contact grid of billions of cells).
struct SceneSettingLimits {
    static constexpr int kMinCrowdCapacity = 1;
    static constexpr int kMaxCrowdCapacity = 8192;
    static constexpr float kMinNavCellSize = 0.05f;  // metres
    static constexpr float kMaxNavCellSize = 5.0f;
    static constexpr float kMaxNavAgentRadius = 5.0f;
    static constexpr float kMinContactCellSize = 0.1f;
    static constexpr float kMaxContactCellSize = 100.0f;
};

struct SceneSettings {
    std::vector<std::string> layers{"Default"};
    std::vector<std::pair<int, int>> ignoredLayerPairs;
    int crowdCapacity = 4096;
    float navCellSize = 0.2f;
    float navAgentRadius = 0.25f;
    float contactCellSize = 2.0f;
    std::map<std::string, MaterialDesc> materials;
    std::map<std::string, std::vector<ModelPart>> models;
    Color skyColor{0.62f, 0.83f, 0.98f, 1.0f};
    Color fogColor{0.75f, 0.88f, 0.98f, 1.0f};
    float fogStart = 40.0f;
    float fogEnd = 120.0f;

    int LayerIndex(const std::string& name) const {
        for (size_t i = 0; i < layers.size(); ++i) {
            if (layers[i] == name) return static_cast<int>(i);
        }
        return -1;
    }
};

}  // namespace ff
