// The game's sound effects and background tune, synthesised so the game ships no audio files it did not
// make, and kept in the clip cache between runs so a start that finds them there does not make them again.
#pragma once

#include <span>
#include <string_view>
#include <vector>

#include "engine/audio/ClipCache.h"
#include "engine/audio/ClipData.h"
#include "engine/audio/Score.h"

namespace ff {

// Every clip name the game plays, in the order BuildGameClips returns them.
std::span<const std::string_view> GameClipNames();

// The definition of every clip above, in the same order.
std::vector<synth::Score> GameClipScores();

// One clip per name above: effects mono at 22050 Hz peaking near -3 dBFS; "Background" a seamless loop,
// quieter. The same clips come out on every run.
std::vector<ClipData> BuildGameClips();

struct GameClipsLoad {
    int fromCache = 0;
    int synthesised = 0;
};

// The clips BuildGameClips makes, taken from `cache` where it holds them and synthesised (then stored)
// where it does not. A damaged or foreign cache file is one error line and its clip is synthesised again;
// a cache that cannot be written is one error line for the lot. With no cache, every clip is synthesised.
std::vector<ClipData> LoadGameClips(const ClipCache* cache, GameClipsLoad* load = nullptr);

}  // namespace ff
