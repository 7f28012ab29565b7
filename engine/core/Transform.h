// Position, rotation and scale of a game object, with its place in the object hierarchy. World values are
// read through the parent chain every time, so they are never stale. A transform is always its game
// object's own member: it finds its object from where it lies, and its children are a list threaded
// through them, so a battle's thousands of transforms hold no owner pointer and no child array.
#pragma once

#include <cstddef>
#include <iterator>
#include <string_view>
#include <vector>

#include "engine/core/Math.h"

namespace ff {

class GameObject;
class Transform;

// A transform's children in order, as a range of `Transform*`. It reads the live list: re-parenting a
// child while walking it needs a copy first.
class ChildList {
public:
    class iterator {
    public:
        using iterator_category = std::forward_iterator_tag;
        using value_type = Transform*;
        using difference_type = std::ptrdiff_t;
        using pointer = Transform* const*;
        using reference = Transform*;
        iterator() = default;
        explicit iterator(Transform* at) : _at(at) {}
        Transform* operator*() const { return _at; }
        iterator& operator++();
        iterator operator++(int) {
            iterator was = *this;
            ++*this;
            return was;
        }
        friend bool operator==(const iterator&, const iterator&) = default;

    private:
        Transform* _at = nullptr;
    };

    explicit ChildList(const Transform& parent) : _parent(&parent) {}
    iterator begin() const;
    iterator end() const { return iterator(); }
    bool empty() const;
    std::size_t size() const;
    Transform* front() const;
    Transform* back() const;
    // A copy of the list as it is now, to walk while children move.
    operator std::vector<Transform*>() const { return std::vector<Transform*>(begin(), end()); }  // NOLINT

private:
    const Transform* _parent;
};

class Transform {
public:
    Transform() = default;
    Transform(const Transform&) = delete;
    Transform& operator=(const Transform&) = delete;

    // Defined with GameObject, whose member every transform is.
    GameObject& gameObject() const;

    Vec3 localPosition() const { return _localPosition; }
    Quat localRotation() const { return _localRotation; }
    Vec3 localScale() const { return _localScale; }
    void SetLocalPosition(Vec3 p);
    void SetLocalRotation(Quat q);
    void SetLocalScale(Vec3 s);
    void SetLocalEulerAngles(Vec3 degrees) { SetLocalRotation(QuatFromEuler(degrees)); }
    Vec3 localEulerAngles() const { return EulerFromQuat(_localRotation); }

    Vec3 position() const;
    Quat rotation() const;
    Vec3 lossyScale() const;
    void SetPosition(Vec3 p);
    void SetRotation(Quat q);
    Vec3 eulerAngles() const { return EulerFromQuat(rotation()); }
    void SetEulerAngles(Vec3 degrees) { SetRotation(QuatFromEuler(degrees)); }

    Vec3 forward() const { return rotation() * Vec3(0, 0, 1); }
    Vec3 right() const { return rotation() * Vec3(1, 0, 0); }
    Vec3 up() const { return rotation() * Vec3(0, 1, 0); }

    Mat4 LocalToWorldMatrix() const;
    Vec3 TransformPoint(Vec3 local) const;
    Vec3 InverseTransformPoint(Vec3 world) const;

    Transform* parent() const { return _parent; }
    // Re-parents; with worldPositionStays the world position, rotation and scale are kept.
    void SetParent(Transform* newParent, bool worldPositionStays = true);
    int childCount() const;
    Transform* GetChild(int index) const;
    ChildList children() const { return ChildList(*this); }
    // Finds a descendant by a slash-separated path of names ("Body/Head").
    Transform* Find(std::string_view path) const;
    bool IsChildOf(const Transform& ancestor) const;
    Transform& root();

    // Raised by every change of this transform's own values; path agents use it to tell a move made by
    // game code from their own.
    uint32_t version() const { return _version; }

private:
    friend class GameObject;
    friend class Scene;
    friend class Engine;
    friend class ChildList;
    friend class ChildList::iterator;
    // Appends `child` to the children; takes it out of them.
    void LinkChild(Transform& child);
    void UnlinkChild(Transform& child);

    Transform* _parent = nullptr;
    Transform* _firstChild = nullptr;
    Transform* _nextSibling = nullptr;
    // The child before this one; the first child's is the last child, so appending takes no walk.
    Transform* _prevSibling = nullptr;
    Vec3 _localPosition{0.0f};
    Quat _localRotation = QuatIdentity();
    Vec3 _localScale{1.0f};
    uint32_t _version = 0;
};

inline ChildList::iterator& ChildList::iterator::operator++() {
    _at = _at->_nextSibling;
    return *this;
}
inline ChildList::iterator ChildList::begin() const { return iterator(_parent->_firstChild); }
inline bool ChildList::empty() const { return _parent->_firstChild == nullptr; }
inline Transform* ChildList::front() const { return _parent->_firstChild; }
inline Transform* ChildList::back() const {
    return _parent->_firstChild ? _parent->_firstChild->_prevSibling : nullptr;
}

}  // namespace ff
