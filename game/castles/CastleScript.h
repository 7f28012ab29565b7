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
    // Home castles: per part, the painter's local height with nothing built (0 where the list is short),
    // and the burst that celebrates the part once it is built.
    std::vector<float> fillStarts;
    std::vector<ff::Ref<ff::GameObject>> builtBursts;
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
        v("fillStarts", fillStarts);
        v("builtBursts", builtBursts);
        v("blackTextures", blackTextures);
        v("navDestination", navDestination);
        v("groundMat", groundMat);
    }

    void Awake() override;
    void Start() override;
    // Home castles: the current part's dark overlay gives way to the part's own look up to its painter.
    void Update() override;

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

    // The home fill's view of part k (CastleProgress): its painter's start and fill heights (local), the
    // diamonds it costs, where its painter rests by the store (local; its start when nothing is stored)
    // and the diamonds paid into it so far.
    float FillStart(int k) const;
    float FillValue(int k) const;
    int PartCost(int k) const;
    float PainterRest(int k) const;
    int PaidInto(int k) const;
    // The painter of part k, or null.
    ff::GameObject* PainterAt(int k) const;
    // Sends painter k up (or down) to a local height, quickly and smoothly; each call retargets it.
    void RaisePainterTo(int k, float localHeight);

private:
    std::vector<float> _painterTargets;  // per part; NaN where the painter is not being moved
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
