// Identity of everything that lives in a scene: a generation-checked handle in one registry, so weak
// references (Ref<T>) read as null once the object is gone.
#pragma once

#include <cstdint>

namespace ff {

struct Handle {
    uint32_t index = 0;  // 0 is the null handle
    uint32_t generation = 0;
    friend bool operator==(const Handle&, const Handle&) = default;
    explicit operator bool() const { return index != 0; }
};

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

protected:
    bool _destroying = false;
    friend class Engine;
    friend class Scene;

private:
    Handle _handle;
};

}  // namespace ff
