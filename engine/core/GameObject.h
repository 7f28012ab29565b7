// A scene object: name, tag, layer, active flag, a transform and its components. A battle holds
// thousands, so an object is laid out to be small: its flags sit in the base's last word, its name is a
// shared name, its transform is a member that finds it by its place, and its components are one held in
// place or an array of exactly their number.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Name.h"
#include "engine/core/Object.h"
#include "engine/core/Transform.h"

namespace ff {

class Component;
class Scene;

class GameObject final : public Object {
private:
    uint8_t _layer = 0;
    uint16_t _tag = 0;
    bool _activeSelf = true;
    bool _activeInHierarchy = false;
    bool _isTemplate = false;
    bool _inScene = false;

public:
    explicit GameObject(Name name = "GameObject");
    ~GameObject() override;

    Name name;

    Transform& transform() { return _transform; }
    const Transform& transform() const { return _transform; }
    Scene* scene() const { return _scene; }

    const std::string& tag() const;
    void SetTag(std::string_view tag);
    bool CompareTag(std::string_view tag) const { return this->tag() == tag; }
    int layer() const { return _layer; }
    void SetLayer(int layer) { _layer = layer; }

    bool activeSelf() const { return _activeSelf; }
    bool activeInHierarchy() const { return _activeInHierarchy; }
    // Switching an object on wakes components that never woke (Awake), enables them and queues their
    // Start; switching it off disables them and ends the routines they host.
    void SetActive(bool active);

    // Templates are not part of the live scene: they are only copied.
    bool isTemplate() const { return _isTemplate; }

    template <class T, class... Args>
    T* AddComponent(Args&&... args) {
        auto c = std::make_unique<T>(std::forward<Args>(args)...);
        T* raw = c.get();
        AttachComponent(std::move(c));
        return raw;
    }
    void AttachComponent(std::unique_ptr<Component> component);

    template <class T>
    T* GetComponent() const {
        for (auto& c : components()) {
            if (auto* t = dynamic_cast<T*>(c.get())) return t;
        }
        return nullptr;
    }
    template <class T>
    std::vector<T*> GetComponents() const {
        std::vector<T*> out;
        for (auto& c : components()) {
            if (auto* t = dynamic_cast<T*>(c.get())) out.push_back(t);
        }
        return out;
    }
    // Depth first, this object first; inactive children are searched only with includeInactive.
    template <class T>
    T* GetComponentInChildren(bool includeInactive = false) {
        if (!includeInactive && !_activeInHierarchy) return nullptr;
        if (auto* t = GetComponent<T>()) return t;
        for (Transform* c : _transform.children()) {
            if (auto* t = c->gameObject().template GetComponentInChildren<T>(includeInactive)) return t;
        }
        return nullptr;
    }
    template <class T>
    void GetComponentsInChildren(std::vector<T*>& out, bool includeInactive = false) {
        if (!includeInactive && !_activeInHierarchy) return;
        for (auto& c : components()) {
            if (auto* t = dynamic_cast<T*>(c.get())) out.push_back(t);
        }
        for (Transform* c : _transform.children()) {
            c->gameObject().GetComponentsInChildren(out, includeInactive);
        }
    }
    template <class T>
    T* GetComponentInParent() {
        for (Transform* t = &_transform; t; t = t->parent()) {
            if (auto* c = t->gameObject().template GetComponent<T>()) return c;
        }
        return nullptr;
    }
    // In the order they were added. Adding a component may move the array: walk it by index where a
    // callback may add one.
    std::span<const std::unique_ptr<Component>> components() const {
        return {_componentRoom > 1 ? _many : &_one, _componentCount};
    }
    int ComponentIndex(const Component* c) const;

private:
    friend class Scene;
    friend class Transform;
    friend class Engine;
    void OnParentChanged();
    void RefreshActiveInHierarchy();
    void MarkInScene();
    // The component array: room for `count` (a copy knows how many it gets), appending, taking one out.
    void ReserveComponents(size_t count);
    void PushComponent(std::unique_ptr<Component> component);
    void EraseComponent(const Component* component);

    std::unique_ptr<Component>* Slots() { return _componentRoom > 1 ? _many : &_one; }

    Transform _transform;
    // Room for one component is the object itself (most objects of a battle have one or none); past
    // that, `_many` is an array of `_componentRoom`.
    union {
        std::unique_ptr<Component> _one;
        std::unique_ptr<Component>* _many;
    };
    uint16_t _componentCount = 0;
    uint16_t _componentRoom = 1;
    uint32_t _sceneSlot = 0;
    Scene* _scene = nullptr;
};

#if defined(__GNUC__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
#endif
inline GameObject& Transform::gameObject() const {
    // The object is the only kind that holds a transform, and it is a single, non-virtual derivation:
    // the transform's offset in it is fixed.
    constexpr std::size_t offset = offsetof(GameObject, _transform);
    return *reinterpret_cast<GameObject*>(const_cast<char*>(reinterpret_cast<const char*>(this)) - offset);
}
#if defined(__GNUC__)
#pragma GCC diagnostic pop
#endif

// Tags are few and compared often; they are interned.
namespace Tags {
uint16_t Intern(std::string_view tag);
const std::string& Name(uint16_t id);
}  // namespace Tags

}  // namespace ff
