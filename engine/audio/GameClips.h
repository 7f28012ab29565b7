// The game's sound effects and background tune, synthesised at start-up so the game ships no audio
// files it did not make.
#pragma once

#include <span>
#include <string_view>
#include <vector>

#include "engine/audio/ClipData.h"

namespace ff {

// Every clip name the game plays, in the order BuildGameClips returns them.
std::span<const std::string_view> GameClipNames();

// One clip per name above: effects mono at 22050 Hz peaking near -3 dBFS; "Background" a seamless loop,
// quieter. The same clips come out on every run.
std::vector<ClipData> BuildGameClips();

}  // namespace ff
