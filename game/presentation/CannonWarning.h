// The warning before a loss: while an enemy is close in front of the cannon, the screen's edge glows red,
// pulsing faster and brighter as it comes on; the moment one comes close the warning sound and the
// warning haptic play, and again only after the cannon's side of the field has been clear for a while.
#pragma once

#include "engine/core/Component.h"
#include "engine/ui/CanvasGroup.h"

namespace fortfall {

struct StageInfo;

class CannonWarning : public ff::Component {
    FF_COMPONENT(CannonWarning)
public:
    inline static CannonWarning* instance = nullptr;

    // The red edge: shown while warning, its group's alpha pulsing.
    ff::Ref<ff::CanvasGroup> edge;
    // How far in front of the cannon an enemy sets the warning off, in metres: about three seconds of an
    // enemy's walk, time enough to aim a volley at it.
    float warnDistance = 8.0f;
    // The field in front of the cannon must stay clear this long before the next warning sounds.
    float rearmSeconds = 2.0f;
    float pulsesPerSecond = 2.5f;

    template <class V>
    void Fields(V& v) {
        v("edge", edge);
        v("warnDistance", warnDistance);
        v("rearmSeconds", rearmSeconds);
        v("pulsesPerSecond", pulsesPerSecond);
    }

    void Awake() override;
    void OnDestroy() override;
    void Start() override;
    void Update() override;

    bool warning() const { return _warning; }
    // Warnings sounded in this scene.
    int warningsSounded() const { return _sounded; }
    // How far in front of the line at `cannonZ` the nearest enemy of `stage` walks (negative: already
    // level with it), or a large number when none does.
    static float ClosestEnemyAhead(const StageInfo& stage, float cannonZ);

private:
    void ShowEdge(bool on, float closeness);

    bool _warning = false;
    bool _armed = true;
    float _clearFor = 0.0f;
    float _phase = 0.0f;
    int _sounded = 0;
};

}  // namespace fortfall
