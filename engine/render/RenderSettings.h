// A scene's look: its materials and models (the scene file's "materials" and "models" sections) and its
// sky and fog (in "settings").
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

struct RenderSettings {
    std::map<std::string, MaterialDesc> materials;
    std::map<std::string, std::vector<ModelPart>> models;
    Color skyColor{0.62f, 0.83f, 0.98f, 1.0f};
    Color fogColor{0.75f, 0.88f, 0.98f, 1.0f};
    float fogStart = 40.0f;
    float fogEnd = 120.0f;
};

}  // namespace ff
