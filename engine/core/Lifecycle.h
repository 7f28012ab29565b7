// A component's life, in one place. Every change of its state goes through these calls, and each call
// runs the hooks that change implies, once:
//
//   Dormant   --Activate (host active)------------------> Awake()     -> Disabled
//   Disabled  --Activate (enabled, host active)----------> OnEnable()  -> Enabled   (Start queued once)
//   Enabled   --Disable / Deactivate / BeginDestroy------> OnDisable() -> Disabled
//   Disabled  --EndDestroy-------------------------------> OnDestroy() -> Destroyed
//   Dormant   --EndDestroy-------------------------------> (never woke: no hooks) -> Destroyed
//
// Start is a second, independent track: NotStarted -> Queued (at the first OnEnable) -> Started (run by
// the frame's Starts phase while the component is still active and enabled; otherwise back to NotStarted,
// to be queued again at its next OnEnable). Deactivating the host ends the routines the component hosts;
// disabling the component alone does not.
#pragma once

#include <cstdint>

namespace ff {

class Component;

enum class LifeState : uint8_t { Dormant, Disabled, Enabled, Destroyed };
enum class StartState : uint8_t { NotStarted, Queued, Started };

struct ComponentLife {
    LifeState state = LifeState::Dormant;
    StartState start = StartState::NotStarted;

    bool awoken() const { return state == LifeState::Disabled || state == LifeState::Enabled; }
    bool started() const { return start == StartState::Started; }
};

class Lifecycle {
public:
    // The component joins the frame loop (update order, update list). Templates never do.
    static void Attach(Component& c);
    // Its host is active in the hierarchy, or it was enabled while its host is: Awake once, then OnEnable
    // when it is enabled, queueing its first Start.
    static void Activate(Component& c);
    // The component alone was switched off: OnDisable when it was enabled. Its routines go on.
    static void Disable(Component& c);
    // Its host left the hierarchy: OnDisable when it was enabled, and its routines end.
    static void Deactivate(Component& c);
    // Being destroyed, first half: as Deactivate. A whole tree hears this before any OnDestroy.
    static void BeginDestroy(Component& c) { Deactivate(c); }
    // Second half: OnDestroy when it woke; it leaves the frame loop and is never called again.
    static void EndDestroy(Component& c);
    // A queued Start falls due; true when Start ran.
    static bool RunStart(Component& c);
};

}  // namespace ff
