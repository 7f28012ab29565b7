// The behaviour of every fired unit: it walks to the destination other parts choose for it and reacts to
// what it touches: gates clone it, portals move it, enemies start a fight, forts and the level castle start
// the assault routines, after which it is removed.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/audio/AudioSource.h"
#include "engine/core/Component.h"
#include "engine/nav/NavAgent.h"
#include "engine/physics/Collider.h"

namespace fortfall {

enum class AgentType : uint8_t { NORMAL = 0, GIANT = 1 };
class GateMultiplier;

// Every fired unit is one of these, so the fields are ordered to pack: flags first, then numbers,
// references and lists.
class AiAgent : public ff::Component {
    FF_COMPONENT(AiAgent)
public:
    AgentType agentType = AgentType::NORMAL;
    bool canGiantDie = false;
    bool isnew = false;
    float moveSpeed = 3.5f;
    int myEnemyFort = -1;
    ff::Ref<ff::NavAgent> navAgent;
    ff::Ref<ff::GameObject> body;
    ff::Ref<ff::GameObject> burstPos;
    ff::Ref<ff::GameObject> myDest;
    ff::Ref<ff::AudioSource> collideSound;
    // Formation k: an object whose children are the points where a gate's clones appear. A formation
    // inside the agent's own tree stands where its points are; one outside it (the shipped units of a size
    // share one set, so a copy of the agent copies no points) is laid out in the agent's frame: a point's
    // position in its own tree is its offset from the agent.
    std::vector<ff::Ref<ff::GameObject>> spawnPositions;
    std::vector<ff::Ref<ff::GameObject>> interactedGates;

    template <class V>
    void Fields(V& v) {
        v("agentType", agentType);
        v("body", body);
        v("spawnPositions", spawnPositions);
        v("burstPos", burstPos);
        v("canGiantDie", canGiantDie);
        v("isnew", isnew);
        v("moveSpeed", moveSpeed);
        v("myEnemyFort", myEnemyFort);
        v("myDest", myDest);
        v("collideSound", collideSound);
        v("interactedGates", interactedGates);
    }

    void Awake() override;
    void Start() override;
    void OnTriggerEnter(ff::Collider& other) override;
    void OnCollisionEnter(ff::Collider& other) override;

    void GoToDestination();
    ff::Routine CaptureCastle();

    // The gate values are the formations: formation k serves the value equal to its number of points.
    // The first formation with `value` points, or -1 when there is none.
    int FormationFor(int value) const;
    // Where point `i` of formation `k` puts a clone of this agent; false when there is no such point.
    bool FormationPoint(int k, int i, ff::Vec3& at) const;

    bool isHitForTests() const { return isHit; }
    bool hasHitSpawnerForTests() const { return hasHitSpawner; }

private:
    ff::Routine StartUp();
    void MakeNewAgents(GateMultiplier& gate);
    ff::Routine FightEnemy(ff::Ref<ff::NavAgent> enemy);
    ff::Routine DestroySpawnFort();
    bool HasInteracted(const ff::GameObject& gate) const;

    ff::Ref<ff::Rigidbody> rb;
    bool isHit = false;
    bool hasHitSpawner = false;
    bool readyToRun = false;
    float idleTimer = 2.5f;
};

}  // namespace fortfall

FF_ENUM(fortfall::AgentType, {"NORMAL", 0}, {"GIANT", 1})
