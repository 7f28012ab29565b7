/*
 * Fills RenderSettings from three parts of a scene file: single sky and fog values, materials by
 * name, and models by name. ReadRenderSetting answers false for a key it does not know, whereas
 * the other two throw on an unknown field. Materials have to be read before the models that use
 * them, because ReadModels looks each material name up in the same RenderSettings. A name that is
 * defined again replaces the earlier definition.
 */
#include <vector>

#include "engine/data/SettingsReaders.h"
#include "engine/render/RenderSettings.h"

namespace ff::scenejson {

bool ReadRenderSetting(SceneSettings& settings, const std::string& key, const Json& v, const Where& w) {
    if (key == "sky") {
        settings.Get<RenderSettings>().skyColor = ReadColor(v, w);
    } else if (key == "fogColor") {
        settings.Get<RenderSettings>().fogColor = ReadColor(v, w);
    } else if (key == "fogStart") {
        settings.Get<RenderSettings>().fogStart = ReadFloat(v, w);
    } else if (key == "fogEnd") {
        settings.Get<RenderSettings>().fogEnd = ReadFloat(v, w);
    } else {
        return false;
    }
    return true;
}

void ReadMaterials(SceneSettings& settings, const Json& j, const Where& w) {
    ExpectObject(j, w, "materials by name");
    RenderSettings& s = settings.Get<RenderSettings>();
    for (auto it = j.begin(); it != j.end(); ++it) {
        Where mw = w.Key(it.key());
        ExpectObject(it.value(), mw, "a material");
        // Starts from the defaults of MaterialDesc, so a field the file leaves out has its default
        // even if an earlier file set it for the same name: the two are not merged.
        MaterialDesc m;
        for (auto f = it.value().begin(); f != it.value().end(); ++f) {
            if (f.key() == "color") m.color = ReadColor(f.value(), mw.Key("color"));
            else if (f.key() == "emissive") {
                Color c = ReadColor(f.value(), mw.Key("emissive"));
                // Alpha is read but dropped: "#FF000080" gives (1, 0, 0).
                m.emissive = Vec3(c.r, c.g, c.b);
            } else if (f.key() == "transparent") {
                if (!f.value().is_boolean()) mw.Key("transparent").Fail("expected true or false");
                m.transparent = f.value().get<bool>();
            } else {
                mw.Key(f.key()).Fail("unknown material field \"" + f.key() + "\" (color, emissive, transparent)");
            }
        }
        s.materials[it.key()] = m;
    }
}

void ReadModels(SceneSettings& settings, const Json& j, const Where& w) {
    ExpectObject(j, w, "models by name");
    RenderSettings& s = settings.Get<RenderSettings>();
    for (auto it = j.begin(); it != j.end(); ++it) {
        Where mw = w.Key(it.key());
        if (!it.value().is_array()) mw.Fail("expected a list of parts");
        std::vector<ModelPart> parts;
        for (size_t i = 0; i < it.value().size(); ++i) {
            const Json& pj = it.value()[i];
            Where pw = mw.Index(i);
            ExpectObject(pj, pw, "a model part");
            ModelPart p;
            for (auto f = pj.begin(); f != pj.end(); ++f) {
                const std::string& k = f.key();
                if (k == "mesh" || k == "material") {
                    if (!f.value().is_string()) pw.Key(k).Fail("expected a name");
                    (k == "mesh" ? p.mesh : p.material) = f.value().get<std::string>();
                } else if (k == "position") p.position = ReadVec3(f.value(), pw.Key(k));
                else if (k == "rotation") p.rotation = ReadVec3(f.value(), pw.Key(k));
                else if (k == "scale") p.scale = ReadVec3(f.value(), pw.Key(k));
                else pw.Key(k).Fail("unknown model part field \"" + k + "\" (mesh, material, position, rotation, scale)");
            }
            if (p.mesh.empty()) pw.Fail("a model part needs a \"mesh\"");
            // A part may leave its material out, but a name that is given must already be known,
            // from this file or one read before it.
            if (!p.material.empty() && !s.materials.count(p.material)) pw.Key("material").Fail("unknown material \"" + p.material + "\"");
            parts.push_back(p);
        }
        // Stored only after each part has passed; an empty list is accepted and gives a model
        // without parts.
        s.models[it.key()] = std::move(parts);
    }
}

}  // namespace ff::scenejson
