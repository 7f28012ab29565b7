// A scene owns its objects and its templates. Templates are object trees that are never live: they are
// only copied by Instantiate, which remaps references that point inside the copied tree.
#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/SceneSettings.h"

namespace ff {

class Scene {
public:
    Scene(std::string name, int buildIndex);
    ~Scene();
    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;

    const std::string& name() const { return _name; }
    int buildIndex() const { return _buildIndex; }
    SceneSettings settings;

    // A new live object, active, at the origin (or under `parent`).
    GameObject* CreateGameObject(std::string name, Transform* parent = nullptr);
    // A new object of a template tree (never live). With no parent it becomes a named template root.
    GameObject* CreateTemplateObject(std::string name, Transform* parent = nullptr);

    // Deep copy of `original` (a template or a live object). With a position the copy is placed there
    // (world), else it keeps the original's local values. The copy wakes at once when active.
    GameObject* Instantiate(const GameObject& original, Transform* parent = nullptr);
    GameObject* Instantiate(const GameObject& original, Vec3 position, Quat rotation, Transform* parent = nullptr);

    GameObject* FindTemplate(std::string_view name) const;
    // "Level0/Stage0/Fort1": a root by name, then children by name.
    GameObject* Find(std::string_view path) const;
    const std::vector<GameObject*>& roots() const { return _roots; }
    const std::map<std::string, GameObject*, std::less<>>& templates() const { return _templates; }
    size_t ObjectCount() const { return _objects.size(); }

    // Wakes every active object that was created while the scene was being put together.
    void Awaken();
    bool awake() const { return _awake; }

    template <class T>
    T* FindObjectOfType() const {
        for (GameObject* r : _roots) {
            if (auto* t = r->GetComponentInChildren<T>(false)) return t;
        }
        return nullptr;
    }
    template <class T>
    std::vector<T*> FindObjectsOfType(bool includeInactive = false) const {
        std::vector<T*> out;
        for (GameObject* r : _roots) r->GetComponentsInChildren<T>(out, includeInactive);
        return out;
    }

    // Used by the engine.
    void Adopt(std::unique_ptr<GameObject> object);
    std::unique_ptr<GameObject> Release(GameObject* object);
    void DestroyAll();
    void OnRootChanged(GameObject& object);

private:
    // A copy passes its original's name as it is: the text is shared, not looked up again.
    GameObject* NewObject(Name name, Transform* parent, bool isTemplate);
    GameObject* CopyTree(const GameObject& original, Transform* parent);

    std::string _name;
    int _buildIndex;
    std::vector<std::unique_ptr<GameObject>> _objects;
    std::vector<GameObject*> _roots;
    std::map<std::string, GameObject*, std::less<>> _templates;
    bool _awake = false;
    friend class GameObject;
};

}  // namespace ff
