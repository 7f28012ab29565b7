// What the local advert networks draw and how their full-screen adverts take the input. Full-screen
// adverts and banners live above every scene and survive scene loads; one full-screen advert is open at
// a time, across both networks. While one is open, the player's presses go to it and the game sees an
// idle pointer.
#pragma once

#include "engine/adverts/HouseAdverts.h"
#include "engine/core/Component.h"
#include "engine/input/Input.h"

namespace ff {

class AdPanel;

namespace adscreens {

// Canvas sort orders: banners above the game's screens, full-screen adverts above banners.
inline constexpr int BannerOrder = 1500;
inline constexpr int FullScreenOrder = 2000;

// Draws a creative's picture (a castle on its island, or a cannon) centred at `offset` from `anchor`.
void DrawPicture(GameObject& parent, const AdCreative& creative, Vec2 anchor, Vec2 offset, float scale);

// Moves a freshly built screen out of its scene so that it survives scene loads.
void KeepAcrossScenes(GameObject& root);

}  // namespace adscreens

// The full-screen advert on screen, if any.
AdPanel* OpenFullScreenAd();
bool FullScreenAdOpen();

// The input the game should see this frame, given the device's. With a full-screen advert open, a press
// released over one of its buttons clicks it, and the game gets the pointer's position but neither
// press nor keys; otherwise the device's input as it is.
InputState RouteAdInput(const InputState& device);

}  // namespace ff
