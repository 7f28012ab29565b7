// What the level flow asks of the shop when a level castle has been fully taken: open the next item of
// each list. The shop manager registers itself here; with no shop in the scene the step is skipped.
#pragma once

namespace fortfall {

class ShopUnlocks {
public:
    inline static ShopUnlocks* instance = nullptr;
    virtual ~ShopUnlocks() = default;
    virtual void unlockNextItem() = 0;
};

}  // namespace fortfall
