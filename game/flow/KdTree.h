// The nearest-fort index: a k-d tree over scene components keyed by their current world position. It
// answers "which stored component lies closest to this point" with a breadth-first search that reuses one
// queue, so a search allocates nothing once the queue has grown to the tree's size. Positions are never
// cached: a node's position is read from its component whenever it is needed. The tree is never rebalanced.
#pragma once

#include <cfloat>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Log.h"
#include "engine/core/Ref.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"

namespace fortfall {

template <class T>
ff::Vec3 KdPositionOf(const T& item) {
    if constexpr (std::is_same_v<T, ff::Transform>) {
        return item.position();
    } else {
        return item.transform().position();
    }
}

template <class T>
class KdNode {
public:
    ff::Ref<T> component;
    int level = 0;
    KdNode* left = nullptr;
    KdNode* right = nullptr;
    KdNode* next = nullptr;
    KdNode* _oldRef = nullptr;
};

template <class T>
class KdTree {
public:
    using Node = KdNode<T>;

    explicit KdTree(bool just2D = false) : _just2D(just2D) {}
    KdTree(KdTree&&) noexcept = default;
    KdTree& operator=(KdTree&&) noexcept = default;

    float AverageSearchLength = 0.0f;
    float AverageSearchDeep = 0.0f;

    int Count() const { return _count; }
    bool IsReadOnly() const { return false; }
    bool just2D() const { return _just2D; }
    const Node* root() const { return _root; }
    size_t OpenCapacity() const { return _open.size(); }

    T* operator[](int key) const {
        if (key < 0 || key >= _count) throw std::out_of_range("KdTree index out of range");
        Node* n = _root;
        for (int i = 0; i < key; ++i) n = n->next;
        return n->component.Get();
    }

    void Add(T* item) {
        _nodes.push_back(std::make_unique<Node>());
        _nodes.back()->component = item;
        _add(_nodes.back().get());
    }
    void AddAll(const std::vector<T*>& items) {
        for (T* item : items) Add(item);
    }

    // Forgets every node; the search queue and the averages stay.
    void Clear() {
        _ClearLinks();
        _nodes.clear();
    }

    T* FindClosest(ff::Vec3 position) { return _findClosest(position, nullptr); }

    // Every component examined by a nearest search, in the order examined.
    std::vector<T*> FindClose(ff::Vec3 position) {
        std::vector<T*> traversed;
        _findClosest(position, &traversed);
        return traversed;
    }

    KdTree FindAll(const std::function<bool(T*)>& match) const {
        KdTree out(_just2D);
        for (Node* n = _root; n; n = n->next) {
            if (match(n->component.Get())) out.Add(n->component.Get());
        }
        return out;
    }
    T* Find(const std::function<bool(T*)>& match) const {
        for (Node* n = _root; n; n = n->next) {
            if (match(n->component.Get())) return n->component.Get();
        }
        return nullptr;
    }
    int CountAll(const std::function<bool(T*)>& match) const {
        int count = 0;
        for (Node* n = _root; n; n = n->next) count += match(n->component.Get()) ? 1 : 0;
        return count;
    }

    void RemoveAt(int i) {
        std::vector<std::unique_ptr<Node>> keep = _TakeNodesInOrder();
        if (i >= 0 && static_cast<size_t>(i) < keep.size()) keep.erase(keep.begin() + i);
        _Reinsert(std::move(keep));
    }
    void RemoveAll(const std::function<bool(T*)>& match) {
        std::vector<std::unique_ptr<Node>> nodes = _TakeNodesInOrder();
        std::vector<std::unique_ptr<Node>> keep;
        for (auto& n : nodes) {
            if (!match(n->component.Get())) keep.push_back(std::move(n));
        }
        _Reinsert(std::move(keep));
    }

    // Rebuilds the tree for the components' current positions, with the same node objects.
    void UpdatePositions() {
        for (Node* n = _root; n; n = n->next) n->_oldRef = n->next;
        Node* n = _root;
        _ClearLinks();
        while (n) {
            Node* following = n->_oldRef;
            _add(n);
            n = following;
        }
    }
    // At most `rate` rebuilds per second of level time.
    void UpdatePositions(float rate) {
        float now = ff::Time::timeSinceLevelLoad();
        if (now - _LastUpdate < 1.0f / rate) return;
        _LastUpdate = now;
        UpdatePositions();
    }

    std::vector<T*> ToList() const {
        std::vector<T*> out;
        for (Node* n = _root; n; n = n->next) out.push_back(n->component.Get());
        return out;
    }
    std::vector<Node*> _getNodes() const {
        std::vector<Node*> out;
        for (Node* n = _root; n; n = n->next) out.push_back(n);
        return out;
    }

    float _getSplitValue(int level, ff::Vec3 position) const {
        if (_just2D) return level % 2 == 0 ? position.x : position.z;
        switch (level % 3) {
            case 0: return position.x;
            case 1: return position.y;
            default: return position.z;
        }
    }
    float _getSplitValue(const Node* node) const { return _getSplitValue(node->level, Position(node)); }

    float _distance(ff::Vec3 a, ff::Vec3 b) const {
        float dx = a.x - b.x;
        float dz = a.z - b.z;
        if (_just2D) return dx * dx + dz * dz;
        float dy = a.y - b.y;
        return dx * dx + dy * dy + dz * dz;
    }

private:
    ff::Vec3 Position(const Node* n) const {
        T* c = n->component.Get();
        return c ? KdPositionOf(*c) : ff::Vec3(0.0f);
    }

    Node* _findParent(ff::Vec3 position) const {
        if (!_root) return nullptr;
        Node* current = _root;
        for (;;) {
            Node* child = _getSplitValue(current->level, position) < _getSplitValue(current) ? current->left : current->right;
            if (!child) return current;
            current = child;
        }
    }

    void _add(Node* node) {
        ++_count;
        node->left = nullptr;
        node->right = nullptr;
        node->level = 0;
        Node* parent = _findParent(Position(node));
        if (_last) _last->next = node;
        _last = node;
        if (!parent) {
            _root = node;
            return;
        }
        node->level = parent->level + 1;
        if (_getSplitValue(parent->level, Position(node)) < _getSplitValue(parent)) parent->left = node;
        else parent->right = node;
    }

    T* _findClosest(ff::Vec3 position, std::vector<T*>* traversed) {
        if (!_root) return nullptr;
        if (_open.size() < static_cast<size_t>(_count)) _open.resize(static_cast<size_t>(_count), nullptr);
        return _just2D ? _search<true>(position, traversed) : _search<false>(position, traversed);
    }

    // Breadth first from the root. Every node enters the queue at most once, so the queue never outgrows
    // the tree, and a slot is always written before it is read: nothing from the last search needs clearing.
    template <bool Flat>
    T* _search(ff::Vec3 position, std::vector<T*>* traversed) {
        Node** open = _open.data();
        open[0] = _root;
        size_t nextFree = 1;
        float bestDistance = FLT_MAX;
        Node* best = nullptr;
        size_t i = 0;
        for (; i < nextFree; ++i) {
            Node* node = open[i];
            // Read once per examined node: resolving the reference and walking the parent chain is most
            // of a search's cost.
            T* component = node->component.Get();
            if (traversed) traversed->push_back(component);
            ff::Vec3 at = component ? KdPositionOf(*component) : ff::Vec3(0.0f);
            float dx = position.x - at.x;
            float dz = position.z - at.z;
            float d;
            int axis;
            if constexpr (Flat) {
                d = dx * dx + dz * dz;
                axis = (node->level & 1) == 0 ? 0 : 2;
            } else {
                float dy = position.y - at.y;
                d = dx * dx + dy * dy + dz * dz;
                axis = node->level % 3;
            }
            bool closer = d < bestDistance;
            best = closer ? node : best;
            bestDistance = closer ? d : bestDistance;
            float s = at[axis];
            float p = position[axis];
            bool below = p < s;
            Node* nearChild = below ? node->left : node->right;
            Node* farChild = below ? node->right : node->left;
            if (nearChild) {
                __builtin_prefetch(nearChild);
                open[nextFree++] = nearChild;
            }
            if ((s - p) * (s - p) < bestDistance && farChild) {
                __builtin_prefetch(farChild);
                open[nextFree++] = farChild;
            }
        }
        AverageSearchLength = (AverageSearchLength * 99.0f + static_cast<float>(i)) / 100.0f;
        if (!best) {
            // A query that is not finite (or so far out that every distance overflows) compares with nothing.
            ff::Log::Error("nearest search at (" + std::to_string(position.x) + ", " + std::to_string(position.y) +
                           ", " + std::to_string(position.z) + "): no stored position is at a finite distance; no answer");
            return nullptr;
        }
        AverageSearchDeep = (AverageSearchDeep * 99.0f + static_cast<float>(best->level)) / 100.0f;
        return best->component.Get();
    }

    void _ClearLinks() {
        _root = nullptr;
        _last = nullptr;
        _count = 0;
    }

    std::vector<std::unique_ptr<Node>> _TakeNodesInOrder() {
        std::vector<std::unique_ptr<Node>> ordered;
        std::vector<Node*> chain = _getNodes();
        for (Node* n : chain) {
            for (auto& owned : _nodes) {
                if (owned.get() == n) {
                    ordered.push_back(std::move(owned));
                    break;
                }
            }
        }
        _nodes.clear();
        return ordered;
    }

    void _Reinsert(std::vector<std::unique_ptr<Node>> nodes) {
        _ClearLinks();
        for (auto& n : nodes) {
            n->next = nullptr;
            n->_oldRef = nullptr;
        }
        for (auto& n : nodes) {
            _add(n.get());
            _nodes.push_back(std::move(n));
        }
    }

    Node* _root = nullptr;
    Node* _last = nullptr;
    int _count = 0;
    bool _just2D = false;
    float _LastUpdate = -1.0f;
    std::vector<Node*> _open;
    std::vector<std::unique_ptr<Node>> _nodes;
};

}  // namespace fortfall
