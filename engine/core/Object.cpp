#include "engine/core/Object.h"

#include <vector>

namespace ff {
namespace {

struct Slot {
    Object* object = nullptr;
    uint32_t generation = 1;
    uint32_t nextFree = 0;
};

struct Registry {
    std::vector<Slot> slots = std::vector<Slot>(1);  // slot 0 is never used: it is the null handle
    uint32_t freeHead = 0;
    uint32_t live = 0;
};

Registry& Reg() {
    static Registry r;
    return r;
}

}  // namespace

Object::Object() {
    auto& r = Reg();
    uint32_t index;
    if (r.freeHead != 0) {
        index = r.freeHead;
        r.freeHead = r.slots[index].nextFree;
    } else {
        index = static_cast<uint32_t>(r.slots.size());
        r.slots.emplace_back();
    }
    r.slots[index].object = this;
    r.slots[index].nextFree = 0;
    _handle = Handle{index, r.slots[index].generation};
    ++r.live;
}

Object::~Object() {
    auto& r = Reg();
    Slot& s = r.slots[_handle.index];
    s.object = nullptr;
    ++s.generation;
    s.nextFree = r.freeHead;
    r.freeHead = _handle.index;
    --r.live;
}

Object* Object::Resolve(Handle h) {
    if (h.index == 0) return nullptr;
    auto& r = Reg();
    if (h.index >= r.slots.size()) return nullptr;
    const Slot& s = r.slots[h.index];
    return s.generation == h.generation ? s.object : nullptr;
}

uint32_t Object::LiveCount() { return Reg().live; }

}  // namespace ff
