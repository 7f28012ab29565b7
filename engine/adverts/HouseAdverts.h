// What the local advert networks show: the game's own promotional cards ("house adverts"), handed over
// by the game, taken in turn. With none handed over, a plain card says that it is a test advert.
#pragma once

#include <string>
#include <vector>

#include "engine/core/Math.h"

namespace ff {

enum class AdPicture { Biome, Cannon };

struct AdCreative {
    std::string title;
    std::string tagline;
    std::string action = "PLAY NOW";
    Color background{0.12f, 0.17f, 0.33f, 1.0f};
    Color accent{1.0f, 0.82f, 0.23f, 1.0f};
    AdPicture picture = AdPicture::Biome;
};

void SetHouseAdverts(std::vector<AdCreative> creatives);
// The next card in turn (the first after SetHouseAdverts).
AdCreative NextHouseAdvert();

}  // namespace ff
