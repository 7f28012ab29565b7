/*
 * Stores a scene object's components, interns tags as small ids, and carries active-state changes
 * down the transform tree. A component enters through AttachComponent, which stores it before any
 * Lifecycle call, so its hooks already find it on the object. Activity is cached per object and
 * recomputed from the object's own flag and its parent's cached value, so a parent must be settled
 * before its children. The component storage is a union, and _componentRoom alone tells which
 * member is live.
 */
#include "engine/core/GameObject.h"

#include <algorithm>
#include <unordered_map>

#include "engine/core/Component.h"
#include "engine/core/Scene.h"

namespace ff {

namespace Tags {
namespace {
struct TagTable {
    std::vector<std::string> names{"Untagged"};
    std::unordered_map<std::string, uint16_t> ids{{"Untagged", 0}};
};
TagTable& Table() {
    static TagTable t;
    return t;
}
}  // namespace

// An id is the tag's index in `names`, so both containers must grow together. "Untagged" is seeded
// as 0, which is what a new object's _tag holds.
uint16_t Intern(std::string_view tag) {
    auto& t = Table();
    auto it = t.ids.find(std::string(tag));
    if (it != t.ids.end()) return it->second;
    auto id = static_cast<uint16_t>(t.names.size());
    t.names.emplace_back(tag);
    t.ids.emplace(std::string(tag), id);
    return id;
}

const std::string& Name(uint16_t id) {
    auto& t = Table();
    return id < t.names.size() ? t.names[id] : t.names[0];
}
}  // namespace Tags

GameObject::GameObject(Name n) : name(n), _one() {}

GameObject::~GameObject() {
    // Components go first, last first: their destructors may still look at the object, which no longer
    // lists the one going.
    while (_componentCount > 0) {
        std::unique_ptr<Component> going = std::move(Slots()[--_componentCount]);
        going.reset();
    }
    // A union destroys neither member by itself, so the live one is ended by hand.
    if (_componentRoom > 1)
        delete[] _many;
    else
        _one.~unique_ptr();
}

// Never shrinks. Going from room 1 to 2, the in-place pointer moves to grown[0] and `_one` is
// destroyed before `_many` takes over the same bytes.
void GameObject::ReserveComponents(size_t count) {
    if (count <= _componentRoom) return;
    auto* grown = new std::unique_ptr<Component>[count];
    std::unique_ptr<Component>* was = Slots();
    for (uint16_t i = 0; i < _componentCount; ++i) grown[i] = std::move(was[i]);
    if (_componentRoom > 1)
        delete[] _many;
    else
        _one.~unique_ptr();
    _many = grown;
    _componentRoom = static_cast<uint16_t>(count);
}

void GameObject::PushComponent(std::unique_ptr<Component> component) {
    // Objects get their components once, when they are made or loaded: the array grows one at a time,
    // so that it holds exactly what the object has.
    ReserveComponents(size_t{_componentCount} + 1);
    Slots()[_componentCount++] = std::move(component);
}

// The component is unlisted before it is destroyed, so its destructor sees a closed-up list. The
// room stays as it was: an array of 3 remains an array with one component left.
void GameObject::EraseComponent(const Component* component) {
    std::unique_ptr<Component>* slots = Slots();
    for (uint16_t i = 0; i < _componentCount; ++i) {
        if (slots[i].get() != component) continue;
        std::unique_ptr<Component> going = std::move(slots[i]);
        for (uint16_t k = i; k + 1 < _componentCount; ++k) slots[k] = std::move(slots[k + 1]);
        --_componentCount;
        going.reset();
        return;
    }
}

const std::string& GameObject::tag() const { return Tags::Name(_tag); }
void GameObject::SetTag(std::string_view tag) { _tag = Tags::Intern(tag.empty() ? "Untagged" : tag); }

void GameObject::SetActive(bool active) {
    if (_activeSelf == active) return;
    _activeSelf = active;
    RefreshActiveInHierarchy();
}

// Sets flags only and wakes nothing; activation needs a later RefreshActiveInHierarchy.
void GameObject::MarkInScene() {
    _inScene = true;
    for (Transform* c : _transform.children()) c->gameObject().MarkInScene();
}

// Stops where the cached value is already right, so an inactive parent's switch leaves an inactive
// subtree untouched. The new value is stored before the callbacks, which may read it or re-enter
// here.
void GameObject::RefreshActiveInHierarchy() {
    if (!_inScene || _isTemplate) return;
    Transform* p = _transform.parent();
    bool now = _activeSelf && (!p || p->gameObject()._activeInHierarchy) && !IsDestroying();
    if (now == _activeInHierarchy) return;
    _activeInHierarchy = now;
    // Index loops: a callback may add components.
    for (size_t i = 0; i < _componentCount; ++i) {
        Component* c = Slots()[i].get();
        if (now) {
            Lifecycle::Activate(*c);
            if (!_activeInHierarchy) return;  // a callback switched us off again
        } else {
            Lifecycle::Deactivate(*c);
        }
    }
    // Copy: a callback may re-parent children.
    std::vector<Transform*> children(_transform.children().begin(), _transform.children().end());
    for (Transform* c : children) c->gameObject().RefreshActiveInHierarchy();
}

void GameObject::OnParentChanged() {
    if (_scene && _inScene) _scene->OnRootChanged(*this);
    RefreshActiveInHierarchy();
}

// The raw pointer stays valid because only its owner moves into the array. A template keeps the
// component but never joins the frame loop.
void GameObject::AttachComponent(std::unique_ptr<Component> component) {
    Component* c = component.get();
    c->_gameObject = this;
    PushComponent(std::move(component));
    if (_isTemplate) return;
    Lifecycle::Attach(*c);
    if (_inScene && _activeInHierarchy) Lifecycle::Activate(*c);
}

int GameObject::ComponentIndex(const Component* c) const {
    for (size_t i = 0; i < _componentCount; ++i) {
        if (components()[i].get() == c) return static_cast<int>(i);
    }
    return -1;
}

}  // namespace ff
