// What a scene's sounds must name for every one of them to play: each entry of a sound manager's table and
// each sound source, in the scene's objects and its templates, names a clip of the game's library
// (ff::GameClipNames), the one list of clip names. Checked by `fortfall --check-scenes`, so a scene whose
// generator misspelt a clip is refused before a player hears the silence. One line per problem.
#pragma once

#include <string>
#include <vector>

namespace ff {
class Scene;
}

namespace fortfall {

std::vector<std::string> CheckSounds(const ff::Scene& scene);

}  // namespace fortfall
