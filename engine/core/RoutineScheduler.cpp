/*
 * Holds suspended coroutines in start order and resumes each once its wait has run out. Add takes
 * the frame over from its Routine and records the host and due time; Tick, which needs SetClock to
 * have moved to a new frame, resumes the due ones and registers their next wait. Ending a routine
 * only empties its entry, and Compact removes empty entries after the pass, so the indices Tick is
 * using stay valid. A handle leads through its id slot to the entry's current position.
 */
#include "engine/core/RoutineScheduler.h"

#include <algorithm>

#include "engine/core/Component.h"
#include "engine/core/Growth.h"

namespace ff {
namespace {
// Rounding tolerance for waits: 18 frames of 1/60 s must make 0.3 s.
constexpr double kWaitTolerance = 1e-5;
}  // namespace

RoutineScheduler::~RoutineScheduler() { Clear(); }

void RoutineScheduler::SetClock(double scaledTime, double unscaledTime, uint64_t frame) {
    _scaledNow = scaledTime;
    _unscaledNow = unscaledTime;
    _frame = frame;
}

void RoutineScheduler::Schedule(Entry& e) {
    auto& p = e.co.promise();
    e.realtime = p.realtime;
    // The wait counts from the current frame's clock: 0.5 s registered at 10.0 is due at 10.5.
    e.resumeAt = (p.realtime ? _unscaledNow : _scaledNow) + p.waitSeconds;
    e.registeredFrame = _frame;
}

uint32_t RoutineScheduler::NameNumber(std::string_view name) {
    if (name.empty()) return 0;
    auto it = _names.find(name);
    // Numbers start at 1, because 0 stands for the empty name.
    if (it == _names.end()) it = _names.emplace(std::string(name), static_cast<uint32_t>(_names.size() + 1)).first;
    return it->second;
}

RoutineHandle RoutineScheduler::Add(Component& host, std::string_view name, Routine routine) {
    if (routine.Done()) return RoutineHandle{};
    Entry e;
    e.co = routine.Release();
    e.host = host.GetHandle();
    e.slot = _ids.Acquire();
    e.name = NameNumber(name);
    Schedule(e);
    // Kill takes this back, so a host with a count of 0 lets StopByName and StopAll skip their
    // search.
    ++host._routineCount;
    if (e.slot >= _entryOf.size()) {
        ReserveFor(_entryOf, e.slot + 1);
        _entryOf.resize(e.slot + 1);
    }
    _entryOf[e.slot] = static_cast<uint32_t>(_entries.size());
    const RoutineHandle handle = _ids.IdAt<RoutineHandle>(e.slot);
    ReserveOneMore(_entries);
    _entries.push_back(e);
    return handle;
}

void RoutineScheduler::Kill(Entry& e) {
    if (!e.co) return;
    if (e.running) {
        // The routine is stopping itself (or its host is going) from inside its own step: its frame is
        // destroyed once that step has suspended.
        e.cancelled = true;
        return;
    }
    // The entry is emptied and the counts are settled before the frame is destroyed, so a
    // destructor in the frame that calls back here finds the routine already ended.
    auto co = e.co;
    e.co = nullptr;
    ++_dead;
    if (auto* host = static_cast<Component*>(Object::Resolve(e.host))) --host->_routineCount;
    co.destroy();
}

// An ended routine's handle still finds its entry until Compact releases the slot, so callers must
// check `co` as well.
RoutineScheduler::Entry* RoutineScheduler::Find(RoutineHandle handle) {
    return _ids.Names(handle) ? &_entries[_entryOf[handle.index]] : nullptr;
}

const RoutineScheduler::Entry* RoutineScheduler::Find(RoutineHandle handle) const {
    return _ids.Names(handle) ? &_entries[_entryOf[handle.index]] : nullptr;
}

void RoutineScheduler::Stop(RoutineHandle handle) {
    if (Entry* e = Find(handle)) Kill(*e);
}

void RoutineScheduler::StopByName(const Component& host, std::string_view name) {
    if (host._routineCount == 0) return;
    uint32_t number = 0;
    if (!name.empty()) {
        const auto it = _names.find(name);
        if (it == _names.end()) return;  // no routine was ever started with that name
        number = it->second;
    }
    Handle h = host.GetHandle();
    // Walks by index because destroying a frame can run code that grows the vector, which would
    // invalidate iterators.
    for (size_t i = 0; i < _entries.size(); ++i) {
        if (_entries[i].co && _entries[i].host == h && _entries[i].name == number) Kill(_entries[i]);
    }
}

void RoutineScheduler::StopAll(const Component& host) {
    if (host._routineCount == 0) return;
    Handle h = host.GetHandle();
    for (size_t i = 0; i < _entries.size(); ++i) {
        if (_entries[i].co && _entries[i].host == h) Kill(_entries[i]);
    }
}

void RoutineScheduler::Tick() {
    _ticking = true;
    // Routines started during this pass are appended and wait for a later frame.
    size_t count = _entries.size();
    for (size_t i = 0; i < count; ++i) {
        Entry* e = &_entries[i];
        // A routine registered in this frame waits for a later one, even when its wait is zero.
        if (!e->co || e->registeredFrame >= _frame) continue;
        double now = e->realtime ? _unscaledNow : _scaledNow;
        if (now + kWaitTolerance < e->resumeAt) continue;
        auto* host = static_cast<Component*>(Object::Resolve(e->host));
        // An inactive host ends its routine instead of pausing it, but this is noticed only when
        // the routine falls due.
        if (!host || !host->gameObject().activeInHierarchy()) {
            Kill(*e);
            continue;
        }
        e->running = true;
        auto co = e->co;
        co.resume();
        e = &_entries[i];  // the step may have started routines, growing the vector
        e->running = false;
        // `running` is already false here, so Kill destroys the frame now; `cancelled` records a
        // stop that arrived during the step.
        if (co.done() || e->cancelled) {
            e->cancelled = false;
            Kill(*e);
        } else {
            Schedule(*e);
        }
    }
    _ticking = false;
    Compact();
}

void RoutineScheduler::Compact() {
    if (_dead == 0 || _ticking) return;
    // Ended routines leave; their ids go stale. The rest keep their start order.
    size_t kept = 0;
    for (size_t i = 0; i < _entries.size(); ++i) {
        if (!_entries[i].co) {
            _ids.Release(_entries[i].slot);
            continue;
        }
        if (kept != i) _entries[kept] = std::move(_entries[i]);
        // The slot must follow the move or live handles would point at the wrong entry: when entry
        // 1 of three has ended, entry 2 moves to 1.
        _entryOf[_entries[kept].slot] = static_cast<uint32_t>(kept);
        ++kept;
    }
    _entries.erase(_entries.begin() + static_cast<std::ptrdiff_t>(kept), _entries.end());
    _dead = 0;
}

void RoutineScheduler::Clear() {
    for (auto& e : _entries) {
        if (e.co) {
            // Kill would only postpone the work for a running entry, and the entries are dropped
            // right after this loop.
            e.running = false;
            Kill(e);
        }
    }
    _entries.clear();
    _ids.Clear();
    _dead = 0;
}

size_t RoutineScheduler::Count() const {
    return static_cast<size_t>(std::count_if(_entries.begin(), _entries.end(), [](const Entry& e) { return e.co; }));
}

bool RoutineScheduler::IsRunning(RoutineHandle handle) const {
    const Entry* e = Find(handle);
    return e && e->co;
}

}  // namespace ff
