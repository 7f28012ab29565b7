/*
 * Each construction claims a slot in one process-wide table and each destruction gives it back, so
 * resolving a handle is a check of the id followed by one array read.
 */
#include "engine/core/Object.h"

#include <vector>

#include "engine/core/Growth.h"

namespace ff {
namespace {

struct Registry {
    IdSlots slots;
    std::vector<Object*> objects;
    uint32_t live = 0;
};

Registry& Reg() {
    static Registry r;
    return r;
}

}  // namespace

Object::Object() {
    auto& r = Reg();
    uint32_t index = r.slots.Acquire();
    if (index >= r.objects.size()) {
        ReserveFor(r.objects, index + 1);
        r.objects.resize(index + 1, nullptr);
    }
    r.objects[index] = this;
    _handle = r.slots.IdAt<Handle>(index);
    ++r.live;
}

Object::~Object() {
    auto& r = Reg();
    // The pointer goes before the slot is released, because a released index may be handed to
    // another object.
    r.objects[_handle.index] = nullptr;
    r.slots.Release(_handle.index);
    --r.live;
}

Object* Object::Resolve(Handle h) {
    auto& r = Reg();
    return r.slots.Names(h) ? r.objects[h.index] : nullptr;
}

uint32_t Object::LiveCount() { return Reg().live; }

}  // namespace ff
