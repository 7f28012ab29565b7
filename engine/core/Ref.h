// Ref<T>: a weak handle to a scene object or component. It reads as null once the object is gone, so
// "does the enemy still exist" is simply `if (enemy)`. Ref<Transform> refers to the object that owns it.
#pragma once

#include <type_traits>

#include "engine/core/Object.h"

namespace ff {

class GameObject;
class Transform;
class Component;

class RefBase {
public:
    Handle handle;
    Object* GetObject() const { return Object::Resolve(handle); }
    explicit operator bool() const { return GetObject() != nullptr; }
    friend bool operator==(const RefBase& a, const RefBase& b) { return a.handle == b.handle; }
};

template <class T>
class Ref : public RefBase {
public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(T* object) {  // NOLINT: implicit on purpose, as a reference field is assigned an object
        if (object) handle = object->GetHandle();
    }
    Ref(T& object) : Ref(&object) {}

    T* Get() const { return static_cast<T*>(GetObject()); }
    T* operator->() const { return Get(); }
    T& operator*() const { return *Get(); }
    operator T*() const { return Get(); }  // NOLINT
    explicit operator bool() const { return Get() != nullptr; }
    void Reset() { handle = Handle{}; }
};

// A transform is part of its game object, so its reference is the object's handle.
template <>
class Ref<Transform> : public RefBase {
public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(Transform* t);  // NOLINT
    Ref(Transform& t) : Ref(&t) {}
    Ref(GameObject* go);  // NOLINT

    Transform* Get() const;
    Transform* operator->() const { return Get(); }
    Transform& operator*() const { return *Get(); }
    operator Transform*() const { return Get(); }  // NOLINT
    explicit operator bool() const { return Get() != nullptr; }
    GameObject* gameObject() const;
    void Reset() { handle = Handle{}; }
};

}  // namespace ff
