// Identity of everything that lives in a scene: a generation-checked handle in one registry, so weak
// references (Ref<T>) read as null once the object is gone.
#pragma once

#include <cstdint>

#include "engine/core/Id.h"

namespace ff {

// The id of a scene object or component.
using Handle = Id<struct ObjectTag>;

class Object {
public:
    Object();
    virtual ~Object();
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;

    Handle GetHandle() const { return _handle; }
    // True once Destroy has been asked for; the object is still there until its destroy falls due.
    bool IsDestroying() const { return _destroying; }

    // The object behind a handle, or null once it has been destroyed.
    static Object* Resolve(Handle h);
    static uint32_t LiveCount();

private:
    Handle _handle;

protected:
    friend class Engine;
    friend class Scene;
    // After the handle, so that the small fields of a derived class fill the rest of its word.
    bool _destroying = false;
};

}  // namespace ff
