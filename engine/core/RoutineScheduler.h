// Keeps every suspended routine with its host and resumes those whose wait has ended, once per frame.
#pragma once

#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Object.h"
#include "engine/routine/Routine.h"

namespace ff {

class Component;

// Names one started routine, so it can be stopped; stale once the routine has ended.
using RoutineHandle = Id<struct RoutineTag>;

class RoutineScheduler {
public:
    RoutineScheduler() = default;
    ~RoutineScheduler();
    RoutineScheduler(const RoutineScheduler&) = delete;
    RoutineScheduler& operator=(const RoutineScheduler&) = delete;

    RoutineHandle Add(Component& host, std::string_view name, Routine routine);
    void Stop(RoutineHandle handle);
    void StopByName(const Component& host, std::string_view name);
    void StopAll(const Component& host);
    // The clock of the frame being run; waits registered now count from it.
    void SetClock(double scaledTime, double unscaledTime, uint64_t frame);
    // Resumes the routines whose wait has ended, in the order they were started.
    void Tick();
    void Clear();

    size_t Count() const;
    bool IsRunning(RoutineHandle handle) const;

private:
    // A battle runs a routine or two per unit, so an entry is kept to 48 bytes: its name is a number in
    // _names (0 for none).
    struct Entry {
        Routine::CoHandle co;
        Handle host;
        double resumeAt = 0.0;
        uint64_t registeredFrame = 0;
        uint32_t slot = 0;  // of its id
        uint32_t name = 0;
        bool realtime = false;
        bool running = false;
        bool cancelled = false;
    };
    // The number of a routine name, added when it is new; 0 for the empty name.
    uint32_t NameNumber(std::string_view name);
    void Schedule(Entry& e);
    void Kill(Entry& e);
    void Compact();
    Entry* Find(RoutineHandle handle);
    const Entry* Find(RoutineHandle handle) const;

    std::vector<Entry> _entries;  // in the order the routines were started
    IdSlots _ids;
    std::vector<uint32_t> _entryOf;  // slot of an id -> its entry in _entries
    // The names routines were started with: few, and the same ones again and again.
    std::map<std::string, uint32_t, std::less<>> _names;
    double _scaledNow = 0.0;
    double _unscaledNow = 0.0;
    uint64_t _frame = 0;
    bool _ticking = false;
    size_t _dead = 0;
};

}  // namespace ff
