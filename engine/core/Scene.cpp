/*
 * Owns a scene's game objects and creates, copies, finds and frees them. One array holds the
 * ownership, while the root list and the template map hold plain pointers into it and must be kept
 * in step. Live objects made before Awaken stay dormant until it wakes them root by root; after
 * that, creating or instantiating an object wakes it directly. Removal goes through Release, which
 * takes the object out of all three containers and hands its ownership to the caller.
 */
#include "engine/core/Scene.h"

#include <algorithm>

#include "engine/core/Component.h"
#include "engine/core/Engine.h"
#include "engine/core/FieldCopy.h"
#include "engine/core/Growth.h"

namespace ff {

Scene::Scene(std::string name, int buildIndex) : _name(std::move(name)), _buildIndex(buildIndex) {}

Scene::~Scene() { DestroyAll(); }

GameObject* Scene::NewObject(Name name, Transform* parent, bool isTemplate) {
    auto owned = std::make_unique<GameObject>(name);
    GameObject* go = owned.get();
    go->_isTemplate = isTemplate;
    Adopt(std::move(owned));
    if (parent) {
        go->_transform._parent = parent;
        // A template root is left out of _roots, so Find and Awaken pass it by.
        parent->LinkChild(go->_transform);
    } else if (!isTemplate) {
        _roots.push_back(go);
    }
    return go;
}

GameObject* Scene::CreateGameObject(std::string name, Transform* parent) {
    GameObject* go = NewObject(Name(name), parent, false);
    if (_awake) {
        go->_inScene = true;
        go->RefreshActiveInHierarchy();
    }
    return go;
}

GameObject* Scene::CreateTemplateObject(std::string name, Transform* parent) {
    GameObject* go = NewObject(name, parent, true);
    // emplace keeps the first entry, so a second template root with the same name is owned by the
    // scene but not found by that name.
    if (!parent) _templates.emplace(std::move(name), go);
    return go;
}

void Scene::Adopt(std::unique_ptr<GameObject> object) {
    object->_scene = this;
    // Remembering the position lets Release find the object without a search.
    object->_sceneSlot = static_cast<uint32_t>(_objects.size());
    ReserveOneMore(_objects);
    _objects.push_back(std::move(object));
}

// Fills the gap with the last object, so _objects does not keep its order: releasing slot 1 of 4
// moves the object in slot 3 to slot 1 and updates its _sceneSlot. Returns null when the object is
// not held by this scene.
std::unique_ptr<GameObject> Scene::Release(GameObject* object) {
    uint32_t slot = object->_sceneSlot;
    if (slot >= _objects.size() || _objects[slot].get() != object) return nullptr;
    std::unique_ptr<GameObject> owned = std::move(_objects[slot]);
    if (slot + 1 != _objects.size()) {
        _objects[slot] = std::move(_objects.back());
        _objects[slot]->_sceneSlot = slot;
    }
    _objects.pop_back();
    auto it = std::find(_roots.begin(), _roots.end(), object);
    if (it != _roots.end()) _roots.erase(it);
    if (!object->_transform.parent() && object->_isTemplate) {
        // Searched by pointer, since the map may hold another object under the same name.
        for (auto t = _templates.begin(); t != _templates.end(); ++t) {
            if (t->second == object) {
                _templates.erase(t);
                break;
            }
        }
    }
    owned->_scene = nullptr;
    return owned;
}

// Call this after the new parent is set. It compares what the object now is with the list, so a
// repeated call changes nothing.
void Scene::OnRootChanged(GameObject& object) {
    auto it = std::find(_roots.begin(), _roots.end(), &object);
    bool isRoot = object._transform.parent() == nullptr && !object._isTemplate;
    if (isRoot && it == _roots.end()) _roots.push_back(&object);
    if (!isRoot && it != _roots.end()) _roots.erase(it);
}

GameObject* Scene::CopyTree(const GameObject& original, Transform* parent) {
    // Build the copy dormant, then copy fields once every object of the copy exists, so references
    // inside the tree can be remapped.
    CopyMap map;
    std::vector<std::pair<const GameObject*, GameObject*>> pairs;
    auto build = [&](auto& self, const GameObject& src, Transform* dstParent) -> GameObject* {
        GameObject* dst = NewObject(src.name, dstParent, false);
        if (!dstParent) {
            // NewObject listed it as a root; the caller decides where it goes.
            _roots.erase(std::find(_roots.begin(), _roots.end(), dst));
        }
        dst->_tag = src._tag;
        dst->_layer = src._layer;
        dst->_activeSelf = src._activeSelf;
        dst->_transform._localPosition = src._transform._localPosition;
        dst->_transform._localRotation = src._transform._localRotation;
        dst->_transform._localScale = src._transform._localScale;
        map.emplace(src.GetHandle().index, dst);
        pairs.emplace_back(&src, dst);
        for (Transform* c : src._transform.children()) self(self, c->gameObject(), &dst->_transform);
        return dst;
    };
    GameObject* root = build(build, original, nullptr);
    for (auto& [src, dst] : pairs) {
        dst->ReserveComponents(src->_componentCount);
        for (auto& c : src->components()) {
            std::unique_ptr<Component> copy = c->CreateSame();
            copy->_enabled = c->_enabled;
            copy->_gameObject = dst;
            dst->PushComponent(std::move(copy));
        }
    }
    // Fields wait for a second pass because a reference may lead to a component of an object later
    // in the tree.
    for (auto& [src, dst] : pairs) {
        for (size_t i = 0; i < src->_componentCount; ++i) {
            // Index i names the same component on both sides, because the pass above pushed the
            // copies in the original's order.
            CopyFields(*src->components()[i], *dst->components()[i], map);
            Lifecycle::Attach(*dst->components()[i]);
        }
    }
    // Linking comes last: if `parent` lies inside the original, an earlier link would put the copy
    // among the children still being walked.
    if (parent) {
        root->_transform._parent = parent;
        parent->LinkChild(root->_transform);
    } else {
        _roots.push_back(root);
    }
    return root;
}

GameObject* Scene::Instantiate(const GameObject& original, Transform* parent) {
    GameObject* copy = CopyTree(original, parent);
    if (_awake) {
        copy->MarkInScene();
        copy->RefreshActiveInHierarchy();
    }
    return copy;
}

GameObject* Scene::Instantiate(const GameObject& original, Vec3 position, Quat rotation, Transform* parent) {
    GameObject* copy = CopyTree(original, parent);
    // Placed before it is woken, so code that runs on waking sees the final position and rotation.
    copy->_transform.SetPosition(position);
    copy->_transform.SetRotation(rotation);
    if (_awake) {
        copy->MarkInScene();
        copy->RefreshActiveInHierarchy();
    }
    return copy;
}

GameObject* Scene::FindTemplate(std::string_view name) const {
    auto it = _templates.find(name);
    return it == _templates.end() ? nullptr : it->second;
}

GameObject* Scene::Find(std::string_view path) const {
    size_t slash = path.find('/');
    std::string_view rootName = path.substr(0, slash);
    for (GameObject* r : _roots) {
        if (r->name != rootName) continue;
        if (slash == std::string_view::npos) return r;
        // A root that matches by name but lacks the rest of the path does not end the search;
        // another root of the same name may have it.
        if (Transform* t = r->_transform.Find(path.substr(slash + 1))) return &t->gameObject();
    }
    return nullptr;
}

void Scene::Awaken() {
    _awake = true;
    // Walks a copy because waking an object can change _roots. Objects created meanwhile wake
    // themselves, as _awake is already set.
    auto roots = _roots;
    for (GameObject* r : roots) {
        r->MarkInScene();
        r->RefreshActiveInHierarchy();
    }
}

void Scene::DestroyAll() {
    // The loop below counts on DestroyImmediate taking each root off _roots.
    auto& engine = Engine::Get();
    while (!_roots.empty()) engine.DestroyImmediate(_roots.back());
    _templates.clear();
    // What is left is template trees: they never woke, so they only need freeing.
    while (!_objects.empty()) {
        // Taken out of the array first, so the array no longer holds the object while its
        // components are ended and freed.
        auto owned = std::move(_objects.back());
        _objects.pop_back();
        for (auto& c : owned->components()) Lifecycle::EndDestroy(*c);
    }
}

}  // namespace ff
