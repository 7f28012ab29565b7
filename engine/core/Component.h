// The base of every behaviour: lifecycle hooks the engine calls, the routines it hosts, and the
// reflection hooks (fields, named methods) that the registration macro fills in.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <type_traits>

#include "engine/core/Fields.h"
#include "engine/core/GameObject.h"
#include "engine/core/Lifecycle.h"
#include "engine/core/Methods.h"
#include "engine/core/Object.h"
#include "engine/core/RoutineScheduler.h"
#include "engine/routine/Routine.h"

namespace ff {

class Collider;

class Component : public Object {
public:
    Component() = default;
    ~Component() override;

    GameObject& gameObject() const { return *_gameObject; }
    Transform& transform() const { return _gameObject->transform(); }

    bool enabled() const { return _enabled; }
    void SetEnabled(bool enabled);
    bool isActiveAndEnabled() const { return _enabled && _gameObject && _gameObject->activeInHierarchy(); }

    virtual void Awake() {}
    virtual void OnEnable() {}
    virtual void Start() {}
    virtual void Update() {}
    virtual void OnDisable() {}
    virtual void OnDestroy() {}
    virtual void OnApplicationQuit() {}
    virtual void OnTriggerEnter(Collider& other) { (void)other; }
    virtual void OnCollisionEnter(Collider& other) { (void)other; }

    // Filled in by FF_COMPONENT.
    virtual const char* TypeName() const = 0;
    virtual void VisitFields(FieldVisitor& v) { (void)v; }
    virtual bool CallMethod(std::string_view name, const MethodArg& arg) {
        (void)name;
        (void)arg;
        return false;
    }
    virtual bool HasMethod(std::string_view name) const {
        (void)name;
        return false;
    }
    virtual bool WantsUpdate() const { return false; }
    // A fresh, default-constructed component of the same type (deep copies start from it).
    virtual std::unique_ptr<Component> CreateSame() const = 0;

    // Routines: the first step has already run when the routine reaches its host; the rest runs from
    // the frame loop. A routine ends with its host (destroy or deactivate).
    RoutineHandle StartRoutine(Routine routine);
    RoutineHandle StartRoutine(std::string_view name, Routine routine);
    void StopRoutine(RoutineHandle handle);
    void StopRoutine(std::string_view name);
    void StopAllRoutines();

    // Delayed call of one of this component's named methods, in scaled game time.
    void Invoke(std::string_view method, float seconds);

    template <class T>
    T* GetComponent() const {
        return _gameObject->GetComponent<T>();
    }

private:
    friend class GameObject;
    friend class Scene;
    friend class Engine;
    friend class RoutineScheduler;
    friend class Lifecycle;
    // The small fields first, in what the base leaves of its last word: a battle holds thousands of
    // components, so a component's bookkeeping is kept to 40 bytes.
    bool _enabled = true;
    ComponentLife _life;
    int32_t _routineCount = 0;
    GameObject* _gameObject = nullptr;
    int32_t _updateSlot = -1;
};

namespace detail {
template <class T>
void VisitDeclaredFields(T& component, FieldVisitor& v) {
    if constexpr (HasFields<T>) component.Fields(v);
}
}  // namespace detail

// Reference fields that point at a component of type T.
template <class T>
struct RefTargetOf {
    static const RefTarget& Get() {
        static const RefTarget target{
            RefTarget::Kind::Component, T::StaticTypeName(),
            [](Object* o) { return dynamic_cast<T*>(o) != nullptr; },
            [](GameObject& go) -> Object* { return go.GetComponent<T>(); }};
        return target;
    }
};
template <>
struct RefTargetOf<GameObject> {
    static const RefTarget& Get();
};
template <>
struct RefTargetOf<Transform> {
    static const RefTarget& Get();
};

// Inside a component class:  FF_COMPONENT(PlayerController)
// The class provides `template <class V> void Fields(V&)` and may provide
// `static void Methods(ff::MethodTable<PlayerController>&)` for methods scenes call by name.
#define FF_COMPONENT(Type)                                                                           \
public:                                                                                              \
    static const char* StaticTypeName() { return #Type; }                                            \
    const char* TypeName() const override { return #Type; }                                          \
    void VisitFields(ff::FieldVisitor& v) override {                                                 \
        ff::detail::VisitDeclaredFields(*this, v);                                                   \
    }                                                                                                \
    bool CallMethod(std::string_view name, const ff::MethodArg& arg) override {                      \
        return ff::MethodTable<Type>::Get().Call(*this, name, arg);                                  \
    }                                                                                                \
    bool HasMethod(std::string_view name) const override {                                           \
        return ff::MethodTable<Type>::Get().Has(name);                                               \
    }                                                                                                \
    std::unique_ptr<ff::Component> CreateSame() const override { return std::make_unique<Type>(); }  \
    bool WantsUpdate() const override {                                                              \
        return !std::is_same_v<decltype(&Type::Update), decltype(&ff::Component::Update)>;           \
    }                                                                                                \
                                                                                                     \
private:

}  // namespace ff
