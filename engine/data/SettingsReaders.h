// The readers of a scene file's settings, one per module that has settings. A setting reader takes the
// keys of the "settings" section that are its module's (and returns false for any other) and fills in
// the module's struct among the scene's settings; the "materials" and "models" sections are the drawing
// module's. A new module's settings get a reader here and an entry in kSettingReaders.
#pragma once

#include <string>

#include "engine/core/SceneSettings.h"
#include "engine/data/SceneJson.h"

namespace ff::scenejson {

using SettingReader = bool (*)(SceneSettings& settings, const std::string& key, const Json& value,
                               const Where& where);

// layers, ignoreCollisions, contactCellSize: PhysicsSettings.
bool ReadPhysicsSetting(SceneSettings& settings, const std::string& key, const Json& value, const Where& where);
// crowdCapacity, navCellSize, navAgentRadius: NavSettings.
bool ReadNavSetting(SceneSettings& settings, const std::string& key, const Json& value, const Where& where);
// sky, fogColor, fogStart, fogEnd: RenderSettings.
bool ReadRenderSetting(SceneSettings& settings, const std::string& key, const Json& value, const Where& where);

// Asked in turn for each key of "settings"; a key none of them takes is an unknown setting.
inline constexpr SettingReader kSettingReaders[] = {ReadPhysicsSetting, ReadNavSetting, ReadRenderSetting};

// The "materials" and "models" sections: RenderSettings. A model part may name only a material declared
// before it (in this file, or in a file included before it).
void ReadMaterials(SceneSettings& settings, const Json& section, const Where& where);
void ReadModels(SceneSettings& settings, const Json& section, const Where& where);

}  // namespace ff::scenejson
