// Reward icons that burst out of a point and fly across the screen to a counter. Presentation only: the
// callers update the counters themselves when they start a flight.
#pragma once

#include <vector>

#include "engine/core/Component.h"

namespace fortfall {

class CoinAnimation : public ff::Component {
    FF_COMPONENT(CoinAnimation)
public:
    inline static CoinAnimation* instance = nullptr;

    ff::Ref<ff::GameObject> parentCanvas;
    ff::Ref<ff::GameObject> CoinBar;
    ff::Ref<ff::GameObject> coinTemplate;
    ff::Ref<ff::GameObject> diamondTemplate;
    bool isPlaying = false;
    // Counters that bump when an icon lands on them: an icon that lands inside one's rect restarts its
    // tween "Bump".
    std::vector<ff::Ref<ff::GameObject>> landingTargets;

    template <class V>
    void Fields(V& v) {
        v("parentCanvas", parentCanvas);
        v("CoinBar", CoinBar);
        v("coinTemplate", coinTemplate);
        v("diamondTemplate", diamondTemplate);
        v("landingTargets", landingTargets);
    }
    void Awake() override { instance = this; }
    void OnDestroy() override {
        if (instance == this) instance = nullptr;
    }

    // Icons from the screen point of `startPos` to `endPos` with an overshoot near the end.
    ff::Routine Animate(ff::Ref<ff::GameObject> startPos, ff::Vec3 endPos, int coinAmount, bool genCoin);
    // Icons from `startPos` as placed (no projection) to the midpoint, then straight to `endPos`.
    ff::Routine AnimatrForCastle(ff::Ref<ff::GameObject> startPos, ff::Vec3 endPos, int coinAmount, bool genCoin);

    int iconsMade = 0;
    // Removes the icons still flying: a win or fail panel opens over the screen, and flights that are
    // not the panel's own must not cross it.
    void ClearFlights();

    // An icon has reached `at`: the counter there bumps.
    void Land(ff::Vec3 at);

private:
    ff::GameObject* MakeIcon(bool genCoin, ff::Vec3 at, ff::Vec3 destination);
    // Where an icon of a castle-style flight from `from` to `to` gathers (screen pixels).
    ff::Vec3 CastleGather(ff::Vec3 from, ff::Vec3 to, bool genCoin) const;
    std::vector<ff::Ref<ff::GameObject>> _flying;
};

// A debug burst: coins thrown out on a spiral, then pulled to an end point (key Q).
class CoinsAnimation : public ff::Component {
    FF_COMPONENT(CoinsAnimation)
public:
    inline static CoinsAnimation* instance = nullptr;

    ff::Ref<ff::GameObject> parentCanvas;
    ff::Ref<ff::GameObject> coinTemplate;
    ff::Ref<ff::GameObject> start;
    float radius = 200.0f;
    ff::Ref<ff::GameObject> endPosition;

    template <class V>
    void Fields(V& v) {
        v("parentCanvas", parentCanvas);
        v("coinTemplate", coinTemplate);
        v("start", start);
        v("radius", radius);
        v("endPosition", endPosition);
    }
    void Awake() override { instance = this; }
    void OnDestroy() override {
        if (instance == this) instance = nullptr;
    }
    void Update() override;
    ff::Routine Animate(ff::Ref<ff::GameObject> startPos, ff::Ref<ff::GameObject> endPos, int coinAmount);
};

// Collectable items that pop in, scatter and fly to one of several targets. No game code calls it.
class CollectAnim : public ff::Component {
    FF_COMPONENT(CollectAnim)
public:
    inline static CollectAnim* instance = nullptr;

    std::vector<ff::Ref<ff::GameObject>> endTarget;
    std::vector<ff::Ref<ff::GameObject>> itemTemplate;
    std::vector<ff::Ref<ff::GameObject>> parentTransform;
    int noOfItemsToGenerate = 5;
    float moveRadius = 100.0f;
    float timeToAnimate = 1.0f;
    bool isCanvasCamera = false;
    std::vector<ff::Ref<ff::GameObject>> itemsReference;

    template <class V>
    void Fields(V& v) {
        v("endTarget", endTarget);
        v("itemTemplate", itemTemplate);
        v("parentTransform", parentTransform);
        v("noOfItemsToGenerate", noOfItemsToGenerate);
        v("moveRadius", moveRadius);
        v("timeToAnimate", timeToAnimate);
        v("isCanvasCamera", isCanvasCamera);
    }
    void Awake() override { instance = this; }
    void OnDestroy() override {
        if (instance == this) instance = nullptr;
    }
    void ShowAnim(int index, ff::Ref<ff::GameObject> pos, int Quantity);

private:
    ff::Routine MoveRoutine2DCanvas(ff::Ref<ff::GameObject> obj, float waitTime, int index, ff::Ref<ff::GameObject> pos);
    ff::Routine MoveToTarget2D(ff::Ref<ff::GameObject> obj, float duration, int index);
    ff::Routine MoveRoutine3DCanvas(ff::Ref<ff::GameObject> obj, float waitTime, float duration, int index, ff::Ref<ff::GameObject> pos);
    ff::Routine MoveToTarget3D(ff::Ref<ff::GameObject> obj, float duration, int index);
    bool ValidKind(int index) const;
};

}  // namespace fortfall
