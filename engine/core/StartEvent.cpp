/*
 * Runs the listed calls in order, at once or after a delay.
 */
#include "engine/core/StartEvent.h"

namespace ff {

void StartEvent::Start() {
    if (delay > 0.0f) Invoke("Fire", delay);
    else Fire();
}

void StartEvent::Fire() {
    for (const MethodCall& call : calls) call.Invoke();
}

}  // namespace ff
