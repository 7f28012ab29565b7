// Scene files: JSON with objects (name, tag, layer, active, transform, components with fields, children),
// templates, includes, settings, materials and models. A reference is written as an object path:
// "@Level0/Stage0/Fort1" for a scene object, "$Enemy/Body" for an object of a template, optionally with a
// component type: "@Level0/Castle#CastleScript". Bad input stops the load with one line naming the file,
// the JSON pointer (or the line, for text that is not JSON) and what was expected; nothing is silently
// defaulted. Scene data cannot reach past the asset folder: only regular files inside it are read, each
// at most 16 MB and parsed once per load, and objects nest at most 64 levels deep.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/Scene.h"

namespace ff {

// Loads a scene file into a new scene that is not awake yet. On failure returns null and sets `error`.
// The file and its includes must lie inside `assetRoot` (empty: the scene file's own folder).
std::unique_ptr<Scene> LoadSceneFile(const std::string& path, const std::string& name, int buildIndex,
                                     std::string& error, const std::string& assetRoot = {});
// The same from text (tests); `fileLabel` names it in messages and `baseDir` resolves includes, which
// must lie inside it.
std::unique_ptr<Scene> LoadSceneText(const std::string& text, const std::string& fileLabel,
                                     const std::string& baseDir, const std::string& name, int buildIndex,
                                     std::string& error);

// The scene manifest: {"scenes": [{"name": "Home", "file": "home.json"}, ...]}; build index = position.
// File paths are taken against the manifest's folder and must lie inside `assetRoot` (empty: the
// manifest's folder); `scenes` is left as it was on failure.
bool LoadSceneManifest(const std::string& path, std::vector<SceneEntry>& scenes, std::string& error,
                       const std::string& assetRoot = {});

// A scene loader for Engine::SetSceneLoader that reads scene files from inside `assetRoot` (empty: each
// scene file's own folder).
SceneLoaderFn FileSceneLoader(const std::string& assetRoot = {});

}  // namespace ff
