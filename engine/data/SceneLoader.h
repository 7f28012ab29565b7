// Scene files: JSON with objects (name, tag, layer, active, transform, components with fields, children),
// templates, includes, settings, materials and models. A reference is written as an object path:
// "@Level0/Stage0/Fort1" for a scene object, "$Enemy/Body" for an object of a template, optionally with a
// component type: "@Level0/Castle#CastleScript". Bad input stops the load with the file, the JSON pointer
// and what was expected; nothing is silently defaulted.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/Scene.h"

namespace ff {

// Loads a scene file into a new scene that is not awake yet. On failure returns null and sets `error`.
std::unique_ptr<Scene> LoadSceneFile(const std::string& path, const std::string& name, int buildIndex,
                                     std::string& error);
// The same from text (tests); `fileLabel` names it in messages and `baseDir` resolves includes.
std::unique_ptr<Scene> LoadSceneText(const std::string& text, const std::string& fileLabel,
                                     const std::string& baseDir, const std::string& name, int buildIndex,
                                     std::string& error);

// The scene manifest: {"scenes": [{"name": "Home", "file": "home.json"}, ...]}; build index = position.
// File paths are made absolute against the manifest's folder.
bool LoadSceneManifest(const std::string& path, std::vector<SceneEntry>& scenes, std::string& error);

// A scene loader for Engine::SetSceneLoader that reads scene files.
SceneLoaderFn FileSceneLoader();

}  // namespace ff
