// A second DetourCrowd on the same navigation mesh with the same settings, made to hold exactly the agents
// of the game's crowd (positions, velocities, paths, neighbourhood boundaries, move requests) before each
// frame. Stepping it measures what DetourCrowd's own update costs for the crowd the game has at that moment.
#pragma once

#include <DetourCrowd.h>
#include <DetourNavMesh.h>

#include <cstring>

namespace fortfall::bench {

class CrowdMirror {
public:
    CrowdMirror() = default;
    ~CrowdMirror() { dtFreeCrowd(_crowd); }
    CrowdMirror(const CrowdMirror&) = delete;
    CrowdMirror& operator=(const CrowdMirror&) = delete;

    // As many slots as the live crowd has, whatever the settings asked for, and its corridor length. False
    // when the crowd cannot be made (out of memory).
    bool Init(const dtCrowd& live, const dtNavMesh& mesh, float maxAgentRadius, int corridorPolygons) {
        dtFreeCrowd(_crowd);
        _crowd = dtAllocCrowd();
        _source = &live;
        _capacity = live.getAgentCount();
        // dtCrowd::init wants a mutable mesh but only reads it.
        if (!_crowd ||
            !_crowd->init(_capacity, maxAgentRadius, const_cast<dtNavMesh*>(&mesh), corridorPolygons))
            return false;
        for (int i = 0; i < DT_CROWD_MAX_OBSTAVOIDANCE_PARAMS; ++i)
            _crowd->setObstacleAvoidanceParams(i, live.getObstacleAvoidanceParams(i));
        for (int i = 0; i < DT_CROWD_MAX_QUERY_FILTER_TYPE; ++i)
            *_crowd->getEditableFilter(i) = *live.getFilter(i);
        return true;
    }
    const dtCrowd* source() const { return _source; }
    int capacity() const { return _capacity; }

    // Copies every agent of `live`. Requests waiting in the live crowd's path queue are asked again here, so
    // this crowd plans them in its own queue as the live one does.
    int Sync(dtCrowd& live) {
        int active = 0;
        const int count = live.getAgentCount();
        for (int i = 0; i < count && i < _crowd->getAgentCount(); ++i) {
            const dtCrowdAgent* a = live.getAgent(i);
            dtCrowdAgent* b = _crowd->getEditableAgent(i);
            b->active = a->active;
            if (!a->active) continue;
            ++active;
            b->state = a->state;
            b->partial = a->partial;
            b->corridor.reset(a->corridor.getFirstPoly(), a->corridor.getPos());
            b->corridor.setCorridor(a->corridor.getTarget(), a->corridor.getPath(),
                                    a->corridor.getPathCount());
            // The boundary is plain data (segments and polygons around the agent) without a copy operation.
            std::memcpy(static_cast<void*>(&b->boundary), static_cast<const void*>(&a->boundary),
                        sizeof(dtLocalBoundary));
            b->topologyOptTime = a->topologyOptTime;
            std::memcpy(b->neis, a->neis, sizeof(a->neis));
            b->nneis = a->nneis;
            b->desiredSpeed = a->desiredSpeed;
            std::memcpy(b->npos, a->npos, sizeof(a->npos));
            std::memcpy(b->disp, a->disp, sizeof(a->disp));
            std::memcpy(b->dvel, a->dvel, sizeof(a->dvel));
            std::memcpy(b->nvel, a->nvel, sizeof(a->nvel));
            std::memcpy(b->vel, a->vel, sizeof(a->vel));
            b->params = a->params;
            std::memcpy(b->cornerVerts, a->cornerVerts, sizeof(a->cornerVerts));
            std::memcpy(b->cornerFlags, a->cornerFlags, sizeof(a->cornerFlags));
            std::memcpy(b->cornerPolys, a->cornerPolys, sizeof(a->cornerPolys));
            b->ncorners = a->ncorners;
            b->targetState = a->targetState == DT_CROWDAGENT_TARGET_WAITING_FOR_PATH
                                 ? static_cast<unsigned char>(DT_CROWDAGENT_TARGET_REQUESTING)
                                 : a->targetState;
            b->targetRef = a->targetRef;
            std::memcpy(b->targetPos, a->targetPos, sizeof(a->targetPos));
            b->targetPathqRef = DT_PATHQ_INVALID;
            b->targetReplan = a->targetReplan;
            b->targetReplanTime = a->targetReplanTime;
        }
        return active;
    }

    void Update(float dt) { _crowd->update(dt, nullptr); }

private:
    dtCrowd* _crowd = nullptr;
    const dtCrowd* _source = nullptr;
    int _capacity = 0;
};

}  // namespace fortfall::bench
