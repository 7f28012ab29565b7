// The storm as the player sees it on the level castle (battle scenes only; the home castles have none):
// every blow shakes the stormed part and knocks chips off its face, cracks spread over it as its damage
// grows, and a part taken tips back in a burst of rubble and dust while it sinks. The level's win waits
// while a part is falling, so the panel comes after the part has gone.
#pragma once

#include <vector>

#include "engine/core/Component.h"

namespace fortfall {

class CastleScript;

class CastleStorm : public ff::Component {
    FF_COMPONENT(CastleStorm)
public:
    // Per part, parallel to the castle's parts: what shakes and tips (the part's look), the object whose
    // children are the crack stages in the order they appear, and where on its face blows land.
    std::vector<ff::Ref<ff::GameObject>> looks;
    std::vector<ff::Ref<ff::GameObject>> cracks;
    std::vector<ff::Ref<ff::GameObject>> blowPoints;
    // Per part: how far to either side of its blow point the blows land across the face, in metres.
    std::vector<float> blowSpreads;
    // The share of a part's damage taken at which each crack stage shows.
    std::vector<float> crackAt;
    // Templates: the chips of one blow, the rubble of a part taken, the dust at the foot of its fall.
    ff::Ref<ff::GameObject> debris;
    ff::Ref<ff::GameObject> rubble;
    ff::Ref<ff::GameObject> fallDust;
    float shakeStrength = 0.16f;
    // How far a taken part tips back over its fall.
    float tipDegrees = 14.0f;

    template <class V>
    void Fields(V& v) {
        v("looks", looks);
        v("cracks", cracks);
        v("blowPoints", blowPoints);
        v("blowSpreads", blowSpreads);
        v("crackAt", crackAt);
        v("debris", debris);
        v("rubble", rubble);
        v("fallDust", fallDust);
        v("shakeStrength", shakeStrength);
        v("tipDegrees", tipDegrees);
    }

    void Start() override;
    void Update() override;

    // One agent's blow on part `part` (its damage already taken off).
    void Blow(int part);
    // Part `part` was taken and starts to sink for `seconds`; PartFallen when it has gone.
    void PartFalling(int part, float seconds);
    void PartFallen(int part);
    // A taken part is still on its way down.
    bool falling() const { return _falling > 0; }
    int blowsSeen() const { return _blows; }
    // Crack stages showing on part `part`.
    int CracksShown(int part) const;

    // The crack stages a part with `damage` left of `full` shows.
    static int CrackStages(int damage, int full, const std::vector<float>& at);
    // The level castle's storm, if it has one.
    static CastleStorm* Of(CastleScript* castle);

private:
    void ShowCracks(int part, int stages);
    ff::Vec3 BlowPoint(int part) const;

    CastleScript* _castle = nullptr;
    int _blows = 0;
    int _falling = 0;
    double _shakeUntil = -1.0;
    int _shownPart = -1;
    int _shownStages = -1;
};

}  // namespace fortfall
