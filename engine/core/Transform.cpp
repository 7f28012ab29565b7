/*
 * Works out world position, rotation and scale on demand by walking up through the parents, and
 * keeps the sibling list that makes up the hierarchy. Setters for world values convert into the
 * parent's space and end in the local setters, which store the value and raise the version.
 * SetParent joins the two halves: it reads the world values, relinks the node, then writes local
 * values to match under the new parent. Nothing is cached, so a world read costs more the deeper
 * the transform lies.
 */
#include "engine/core/Transform.h"

#include <string>

#include "engine/core/GameObject.h"

namespace ff {

void Transform::SetLocalPosition(Vec3 p) {
    _localPosition = p;
    ++_version;
}

void Transform::SetLocalRotation(Quat q) {
    _localRotation = glm::normalize(q);
    ++_version;
}

void Transform::SetLocalScale(Vec3 s) {
    _localScale = s;
    ++_version;
}

Vec3 Transform::position() const {
    if (!_parent) return _localPosition;
    return _parent->TransformPoint(_localPosition);
}

Quat Transform::rotation() const {
    Quat q = _localRotation;
    for (Transform* p = _parent; p; p = p->_parent) q = p->_localRotation * q;
    return q;
}

Vec3 Transform::lossyScale() const {
    Vec3 s = _localScale;
    // Scales multiply per axis without regard to the rotations between them, so under a turned,
    // unevenly scaled parent the result is approximate.
    for (Transform* p = _parent; p; p = p->_parent) s *= p->_localScale;
    return s;
}

void Transform::SetPosition(Vec3 p) {
    SetLocalPosition(_parent ? _parent->InverseTransformPoint(p) : p);
}

void Transform::SetRotation(Quat q) {
    SetLocalRotation(_parent ? glm::inverse(_parent->rotation()) * q : q);
}

Vec3 Transform::TransformPoint(Vec3 local) const {
    Vec3 p = _localRotation * (local * _localScale) + _localPosition;
    return _parent ? _parent->TransformPoint(p) : p;
}

Vec3 Transform::InverseTransformPoint(Vec3 world) const {
    // The ancestors are undone first, from the root down, then this transform's own steps in
    // reverse: move, turn, scale. With position 1 and scale 2 on x and no rotation, a world x of 5
    // becomes (5 - 1) / 2 = 2. An axis of scale 0 gives 0 instead of a division by zero.
    Vec3 p = _parent ? _parent->InverseTransformPoint(world) : world;
    p = glm::inverse(_localRotation) * (p - _localPosition);
    auto safeDiv = [](float a, float b) { return b != 0.0f ? a / b : 0.0f; };
    return Vec3(safeDiv(p.x, _localScale.x), safeDiv(p.y, _localScale.y), safeDiv(p.z, _localScale.z));
}

Mat4 Transform::LocalToWorldMatrix() const {
    // translate * rotate * scale written out: the same numbers as the two matrix products, which the
    // renderer would otherwise pay for every object of every frame.
    Mat4 m = glm::mat4_cast(_localRotation);
    m[0] *= _localScale.x;
    m[1] *= _localScale.y;
    m[2] *= _localScale.z;
    m[3] = glm::vec4(_localPosition, 1.0f);
    return _parent ? _parent->LocalToWorldMatrix() * m : m;
}

void Transform::SetParent(Transform* newParent, bool worldPositionStays) {
    if (newParent == _parent) return;
    for (Transform* p = newParent; p; p = p->_parent) {
        if (p == this) return;  // would make a cycle
    }
    // Read before relinking: these getters go through _parent, which is about to change.
    Vec3 wp = position();
    Quat wr = rotation();
    Vec3 ws = lossyScale();
    if (_parent) _parent->UnlinkChild(*this);
    _parent = newParent;
    if (_parent) _parent->LinkChild(*this);
    if (worldPositionStays) {
        SetRotation(wr);
        Vec3 ps = _parent ? _parent->lossyScale() : Vec3(1.0f);
        auto safeDiv = [](float a, float b) { return b != 0.0f ? a / b : 0.0f; };
        _localScale = Vec3(safeDiv(ws.x, ps.x), safeDiv(ws.y, ps.y), safeDiv(ws.z, ps.z));
        SetPosition(wp);
    }
    ++_version;
    gameObject().OnParentChanged();
}

void Transform::LinkChild(Transform& child) {
    child._nextSibling = nullptr;
    if (!_firstChild) {
        _firstChild = &child;
        // An only child is its own previous sibling, so the first child's link leads to the last
        // one even in a list of one.
        child._prevSibling = &child;
        return;
    }
    Transform* last = _firstChild->_prevSibling;
    last->_nextSibling = &child;
    child._prevSibling = last;
    _firstChild->_prevSibling = &child;
}

void Transform::UnlinkChild(Transform& child) {
    if (child._prevSibling == nullptr) return;  // not a child of anything
    Transform* next = child._nextSibling;
    if (&child == _firstChild) {
        _firstChild = next;
        // With children A and B, removing A hands B the link A held to the last child. That is B
        // itself, as a list of one needs.
        if (next) next->_prevSibling = child._prevSibling;
    } else {
        // When the last child goes, the first child must take over its link to the one before, or
        // the next append would chain onto a removed node.
        child._prevSibling->_nextSibling = next;
        (next ? next : _firstChild)->_prevSibling = child._prevSibling;
    }
    child._nextSibling = nullptr;
    child._prevSibling = nullptr;
}

std::size_t ChildList::size() const {
    std::size_t n = 0;
    for (Transform* c = _parent->_firstChild; c; c = c->_nextSibling) ++n;
    return n;
}

int Transform::childCount() const { return static_cast<int>(children().size()); }

Transform* Transform::GetChild(int index) const {
    if (index < 0) return nullptr;
    Transform* c = _firstChild;
    for (; c && index > 0; --index) c = c->_nextSibling;
    return c;
}

Transform* Transform::Find(std::string_view path) const {
    const Transform* current = this;
    while (!path.empty()) {
        size_t slash = path.find('/');
        std::string_view part = path.substr(0, slash);
        const Transform* next = nullptr;
        for (Transform* c = current->_firstChild; c; c = c->_nextSibling) {
            if (c->gameObject().name == part) {
                next = c;
                break;
            }
        }
        if (!next) return nullptr;
        current = next;
        // After the last part the path is emptied, which ends the loop; a path empty from the
        // start returns this transform itself.
        path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
    }
    return const_cast<Transform*>(current);
}

bool Transform::IsChildOf(const Transform& ancestor) const {
    for (const Transform* p = this; p; p = p->_parent) {
        if (p == &ancestor) return true;
    }
    return false;
}

Transform& Transform::root() {
    Transform* t = this;
    while (t->_parent) t = t->_parent;
    return *t;
}

}  // namespace ff
