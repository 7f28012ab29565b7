// One scene's settings, each module's in a struct of its own (PhysicsSettings, NavSettings,
// RenderSettings, ...): the scene loader fills in what the file sets, and each module reads its own.
// The core keeps them without knowing what they are, so a module's settings change without touching it.
//
//     const NavSettings& nav = scene.settings.Get<NavSettings>();
//
// A struct nothing has set reads as its defaults. Copying the settings copies every struct.
#pragma once

#include <memory>
#include <typeindex>
#include <typeinfo>
#include <utility>
#include <vector>

namespace ff {

class SceneSettings {
public:
    SceneSettings() = default;
    SceneSettings(const SceneSettings& other) { CopyFrom(other); }
    SceneSettings& operator=(const SceneSettings& other) {
        if (this != &other) {
            _slots.clear();
            CopyFrom(other);
        }
        return *this;
    }
    SceneSettings(SceneSettings&&) noexcept = default;
    SceneSettings& operator=(SceneSettings&&) noexcept = default;

    // The module's settings, created at their defaults the first time they are asked for.
    template <class T>
    T& Get() {
        if (Slot* s = Find(typeid(T))) return static_cast<Typed<T>*>(s)->value;
        _slots.push_back(std::make_unique<Typed<T>>());
        return static_cast<Typed<T>*>(_slots.back().get())->value;
    }
    template <class T>
    const T& Get() const {
        if (const Slot* s = Find(typeid(T))) return static_cast<const Typed<T>*>(s)->value;
        static const T defaults{};
        return defaults;
    }
    // Whether anything (the scene file, a test) has asked for or set T.
    template <class T>
    bool Has() const {
        return Find(typeid(T)) != nullptr;
    }

private:
    struct Slot {
        explicit Slot(std::type_index t) : type(t) {}
        virtual ~Slot() = default;
        virtual std::unique_ptr<Slot> Clone() const = 0;
        std::type_index type;
    };
    template <class T>
    struct Typed final : Slot {
        Typed() : Slot(typeid(T)) {}
        std::unique_ptr<Slot> Clone() const override { return std::make_unique<Typed>(*this); }
        T value{};
    };

    // A scene has a handful of settings structs: a linear search beats hashing.
    Slot* Find(std::type_index type) const {
        for (const auto& s : _slots) {
            if (s->type == type) return s.get();
        }
        return nullptr;
    }
    void CopyFrom(const SceneSettings& other) {
        _slots.reserve(other._slots.size());
        for (const auto& s : other._slots) _slots.push_back(s->Clone());
    }

    std::vector<std::unique_ptr<Slot>> _slots;
};

}  // namespace ff
