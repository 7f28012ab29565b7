// One castle built from parts taken or built one after another: the level castle agents storm in a
// battle, or a home castle filled with diamonds. It restores its progress from the preference store.
#pragma once

#include <string>
#include <vector>

#include "engine/core/Component.h"

namespace fortfall {

class CastleScript : public ff::Component {
    FF_COMPONENT(CastleScript)
public:
    int currentPart = 0;
    std::vector<ff::Ref<ff::GameObject>> allParts;
    std::vector<ff::Ref<ff::GameObject>> groundParts;
    std::vector<int> damage;
    std::vector<ff::Ref<ff::GameObject>> smokeParticles;
    std::vector<ff::Ref<ff::GameObject>> fireParticles;
    std::vector<ff::Ref<ff::GameObject>> explodeParticles;
    bool isCaptured = false;
    std::vector<ff::Ref<ff::GameObject>> painter;
    float moveValue = 0.0f;
    std::vector<float> fillValues;
    std::vector<ff::Ref<ff::GameObject>> blackTextures;
    ff::Ref<ff::GameObject> navDestination;
    std::string groundMat;

    template <class V>
    void Fields(V& v) {
        v("allParts", allParts);
        v("groundParts", groundParts);
        v("damage", damage);
        v("smokeParticles", smokeParticles);
        v("fireParticles", fireParticles);
        v("explodeParticles", explodeParticles);
        v("isCaptured", isCaptured);
        v("painter", painter);
        v("fillValues", fillValues);
        v("blackTextures", blackTextures);
        v("navDestination", navDestination);
        v("groundMat", groundMat);
    }

    void Awake() override;
    void Start() override;

    void CheckAllParts();
    void MovePainter();
    void CheckGroundParts();
    void SavePainterValue(float value);
    static float remap(float val, float in1, float in2, float out1, float out2) {
        return (val - in1) * (out2 - out1) / (in2 - in1) + out1;
    }
    // Whether every part has been taken (a finished castle's stored part is past the last).
    bool IsTaken() const { return currentPart < 0 || static_cast<size_t>(currentPart) >= damage.size(); }
    // Parts still standing in the scene, the ones units can reach (a part taken in an earlier battle is
    // hidden when the battle starts).
    int StandingParts() const;
    // Nothing was left to storm when the battle began (every part built at home or taken before).
    bool takenAtStart = false;
};

// The home scene's castle carousel: which home castle is under construction, slid into view.
class CastleManager : public ff::Component {
    FF_COMPONENT(CastleManager)
public:
    inline static CastleManager* instance = nullptr;

    std::vector<ff::Ref<CastleScript>> allCastles;
    int currentCastle = 0;
    ff::Ref<ff::GameObject> scrollCastle;
    ff::Ref<ff::GameObject> fillCastle;
    std::vector<float> movePoints;

    template <class V>
    void Fields(V& v) {
        v("allCastles", allCastles);
        v("scrollCastle", scrollCastle);
        v("fillCastle", fillCastle);
        v("movePoints", movePoints);
    }
    static void Methods(ff::MethodTable<CastleManager>& m) {
        m("SetCurrentCastle", &CastleManager::SetCurrentCastle);
        m("ZoomBase", &CastleManager::ZoomBase);
        m("ZoomOutBase", &CastleManager::ZoomOutBase);
    }

    void Awake() override { instance = this; }
    void OnDestroy() override {
        if (instance == this) instance = nullptr;
    }
    void Start() override;
    void SetCurrentCastle();
    void ZoomBase();
    void ZoomOutBase();
};

}  // namespace fortfall
