/*
 * Compares the clip names used in a scene with the game's clip library and returns a line of text
 * for each mismatch. The scene's root objects and its templates go into one list of trees, and
 * each tree is searched first for sound sources, then for sound managers and their tables. An
 * empty result means that no mismatch was found.
 */
#include "game/presentation/SoundChecks.h"

#include <algorithm>

#include "engine/audio/AudioSource.h"
#include "engine/audio/GameClips.h"
#include "engine/core/Scene.h"
#include "game/presentation/AudioManager.h"

namespace fortfall {
namespace {

std::string PathOf(const ff::GameObject& object) {
    std::string path = object.name;
    // Climbs from the object to its root and puts each parent's name in front, giving a path such
    // as "Root/Child/Leaf".
    for (const ff::Transform* t = object.transform().parent(); t; t = t->parent())
        path = t->gameObject().name + "/" + path;
    return path;
}

}  // namespace

std::vector<std::string> CheckSounds(const ff::Scene& scene) {
    const auto library = ff::GameClipNames();
    auto known = [&](const std::string& clip) {
        return std::find(library.begin(), library.end(), clip) != library.end();
    };
    std::vector<std::string> out;
    std::vector<ff::GameObject*> trees(scene.roots().begin(), scene.roots().end());
    for (const auto& [name, root] : scene.templates()) trees.push_back(root);
    for (ff::GameObject* tree : trees) {
        std::vector<ff::AudioSource*> sources;
        tree->GetComponentsInChildren<ff::AudioSource>(sources, true);
        for (const ff::AudioSource* source : sources) {
            // A source with no clip set is accepted; a table entry below has no such exemption.
            if (!source->clip.empty() && !known(source->clip))
                out.push_back(PathOf(source->gameObject()) + ": sound source plays \"" + source->clip +
                              "\", which is no clip of the game");
        }
        std::vector<AudioManager*> managers;
        tree->GetComponentsInChildren<AudioManager>(managers, true);
        for (const AudioManager* manager : managers) {
            for (const Sound& sound : manager->sounds) {
                if (!known(sound.clip))
                    out.push_back(PathOf(manager->gameObject()) + ": sound \"" + sound.name + "\" plays \"" +
                                  sound.clip + "\", which is no clip of the game");
            }
        }
    }
    return out;
}

}  // namespace fortfall
