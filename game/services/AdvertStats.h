// Advert counts over a whole run, across scenes, for the headless report.
#pragma once

#include <vector>

namespace fortfall {

struct AdvertStats {
    inline static int shown = 0;     // full-screen adverts that opened, both networks
    inline static int failed = 0;    // loads and shows that failed, both networks, banners included
    inline static int rewarded = 0;  // rewards paid
    inline static int banners = 0;   // banner adverts that loaded
    inline static std::vector<double> shownAt;  // the run's unscaled seconds at each one that opened

    static void Reset() {
        shown = failed = rewarded = banners = 0;
        shownAt.clear();
    }
};

}  // namespace fortfall
