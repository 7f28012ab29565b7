// Navigation meshes kept by the whole input they were built from (surfaces, obstacles and the settings the
// build reads), so that a scene switching between a few obstacle sets builds each set once, and can have
// them all built while it loads instead of in a frame of play.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "engine/nav/NavMeshBuilder.h"

namespace ff {

// A mesh shared by the cache and the worlds walking on it; Detour only reads a mesh once it is built.
using SharedNavMesh = std::shared_ptr<dtNavMesh>;

struct NavMeshLookup {
    SharedNavMesh mesh;  // null when the build failed
    std::string error;   // why it failed, one line
    int polygonCount = 0;
    bool fromCache = false;
};

class NavMeshCache {
public:
    // A battle keeps one mesh per obstacle set of its layout (up to four) and the next scene's can be
    // warmed while they are still held; a battle's mesh is about ten kilobytes.
    static constexpr std::size_t kDefaultCapacity = 8;

    explicit NavMeshCache(std::size_t capacity = kDefaultCapacity);

    // The mesh for exactly this input: kept from an earlier build, or built now and kept (the least
    // recently used one goes when the cache is full). A failed build is not kept, so that it is tried, and
    // reported, again.
    NavMeshLookup Get(std::span<const NavBox> surfaces, std::span<const NavBox> obstacles,
                      const NavSettings& settings);

    std::size_t Size() const { return _entries.size(); }
    std::size_t Capacity() const { return _capacity; }
    // Builds run by Get (successful or not), and lookups answered without one.
    int builds() const { return _builds; }
    int hits() const { return _hits; }
    void Clear() { _entries.clear(); }

private:
    struct Entry {
        std::vector<std::uint32_t> key;
        std::uint64_t hash = 0;
        SharedNavMesh mesh;
        int polygonCount = 0;
        std::uint64_t lastUse = 0;
    };

    std::size_t _capacity;
    std::vector<Entry> _entries;
    std::uint64_t _clock = 0;
    int _builds = 0;
    int _hits = 0;
};

}  // namespace ff
