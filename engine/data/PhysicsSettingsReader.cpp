/*
 * Stores the layer names, the layer pairs that ignore each other and the contact cell size in
 * PhysicsSettings. Pairs are kept as layer indices, so the layer names must have been read before
 * them. A wrong value throws through Where; false only means that the key belongs to another
 * reader.
 */
#include "engine/data/SettingsReaders.h"
#include "engine/physics/PhysicsSettings.h"

namespace ff::scenejson {

bool ReadPhysicsSetting(SceneSettings& settings, const std::string& key, const Json& v, const Where& w) {
    // Decided before Get is called, so that a foreign key never asks for the physics settings.
    if (key != "layers" && key != "ignoreCollisions" && key != "contactCellSize") return false;
    PhysicsSettings& s = settings.Get<PhysicsSettings>();
    if (key == "layers") {
        if (!v.is_array() || v.empty() || v.size() > static_cast<size_t>(PhysicsSettingLimits::kMaxLayers)) {
            w.Fail("expected a list of 1 to " + std::to_string(PhysicsSettingLimits::kMaxLayers) + " layer names");
        }
        s.layers.clear();
        for (size_t i = 0; i < v.size(); ++i) {
            if (!v[i].is_string()) w.Index(i).Fail("expected a layer name");
            s.layers.push_back(v[i].get<std::string>());
        }
    } else if (key == "ignoreCollisions") {
        if (!v.is_array()) w.Fail("expected a list of layer pairs");
        for (size_t i = 0; i < v.size(); ++i) {
            const Json& pair = v[i];
            if (!pair.is_array() || pair.size() != 2 || !pair[0].is_string() || !pair[1].is_string()) {
                w.Index(i).Fail("expected [\"LayerA\", \"LayerB\"]");
            }
            int a = s.LayerIndex(pair[0].get<std::string>());
            int b = s.LayerIndex(pair[1].get<std::string>());
            if (a < 0 || b < 0) w.Index(i).Fail("unknown layer in pair");
            // Pairs are appended, so those of several files add up, while a new "layers" list
            // replaces the old one.
            s.ignoredLayerPairs.emplace_back(a, b);
        }
    } else {
        s.contactCellSize = ReadFloatIn(v, w, PhysicsSettingLimits::kMinContactCellSize,
                                        PhysicsSettingLimits::kMaxContactCellSize, "a cell size in metres");
    }
    return true;
}

}  // namespace ff::scenejson
