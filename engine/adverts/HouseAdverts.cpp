/*
 * Keeps one shared list of cards and deals them in a circle; handing over a new list starts again
 * at its first card.
 */
#include "engine/adverts/HouseAdverts.h"

namespace ff {
namespace {

struct HouseState {
    std::vector<AdCreative> creatives;
    size_t next = 0;
};

HouseState& State() {
    static HouseState state;
    return state;
}

}  // namespace

void SetHouseAdverts(std::vector<AdCreative> creatives) {
    State().creatives = std::move(creatives);
    State().next = 0;
}

AdCreative NextHouseAdvert() {
    auto& s = State();
    if (s.creatives.empty()) {
        AdCreative plain;
        plain.title = "Test advert";
        plain.tagline = "Served by the local advert network";
        plain.action = "OK";
        return plain;
    }
    // The counter keeps growing and the remainder wraps it: with 3 cards, next = 4 gives card 1.
    const AdCreative& c = s.creatives[s.next % s.creatives.size()];
    ++s.next;
    return c;
}

}  // namespace ff
