// A banner of the local network A on screen: a strip (or a 300 x 250 medium rectangle) at one of the
// seven positions, above the game's screens and across scene loads, showing a house advert. A tap on it
// is the banner's click; it catches taps on the game's buttons beneath it, as a real banner does.
#pragma once

#include <functional>

#include "engine/adverts/AdNetworkA.h"
#include "engine/adverts/HouseAdverts.h"
#include "engine/core/Component.h"

namespace ff {

class AdBannerStrip : public Component {
    FF_COMPONENT(AdBannerStrip)
public:
    static void Methods(MethodTable<AdBannerStrip>& m) { m("Click", &AdBannerStrip::Click); }

    // Null when there is no scene to draw on.
    static AdBannerStrip* Open(BannerSize size, AdPosition position, const AdCreative& creative, bool test,
                               std::function<void()> clicked);
    // Reference units of the canvas.
    static Vec2 SizeOf(BannerSize size);

    void Click() {
        if (_clicked) _clicked();
    }

private:
    std::function<void()> _clicked;
};

}  // namespace ff
