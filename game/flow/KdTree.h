// The nearest-fort index: a k-d tree over scene components keyed by their current world position. It
// answers "which stored component lies closest to this point" with a breadth-first search that reuses one
// queue, so a search allocates nothing once the queue has grown to the tree's size. Positions are never
// cached: a node's position is read from its component whenever it is needed. The tree is never rebalanced.
#pragma once

#include <cfloat>
#include <functional>
#include <memory>
#include <stdexcept>
#include <type_traits>
#include <vector>

#include "engine/core/Component.h"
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
        // Only the slots the previous search filled can be non-empty; the rest are already clear.
        for (size_t s = 0; s < _openUsed; ++s) _open[s] = nullptr;
        _open[0] = _root;
        size_t nextFree = 1;
        float bestDistance = FLT_MAX;
        Node* best = nullptr;
        size_t i = 0;
        while (i < _open.size() && _open[i]) {
            Node* node = _open[i];
            if (traversed) traversed->push_back(node->component.Get());
            float d = _distance(position, Position(node));
            if (d < bestDistance) {
                best = node;
                bestDistance = d;
            }
            float s = _getSplitValue(node);
            float p = _getSplitValue(node->level, position);
            Node* nearChild = p < s ? node->left : node->right;
            Node* farChild = p < s ? node->right : node->left;
            if (nearChild) _open[nextFree++] = nearChild;
            if ((s - p) * (s - p) < bestDistance && farChild) _open[nextFree++] = farChild;
            ++i;
        }
        _openUsed = nextFree;
        AverageSearchLength = (AverageSearchLength * 99.0f + static_cast<float>(i)) / 100.0f;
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
    size_t _openUsed = 0;
    std::vector<std::unique_ptr<Node>> _nodes;
};

}  // namespace fortfall
