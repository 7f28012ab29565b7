/*
 * Answers a request for a navigation mesh from a small list of earlier builds, and runs the
 * builder when none matches. Get flattens the whole input into a vector of 32-bit words, hashes
 * it, scans the entries for an equal key and otherwise builds, storing a success over the least
 * recently used entry once the list is full. A counter that rises on each hit and each stored
 * build gives the order of use. Returned meshes are shared, so dropping an entry leaves a mesh
 * alive for whoever still holds it.
 */
#include "engine/nav/NavMeshCache.h"

#include <algorithm>

#include "engine/core/BitCast.h"

namespace ff {
namespace {

// The input as the bits of its numbers: two inputs share a mesh only when the build would read exactly the
// same values (so -0 and 0, or two NaNs, are told apart or not as their bits are).
void Put(std::vector<std::uint32_t>& key, float v) {
    key.push_back(BitCast<std::uint32_t>(v));
}
void Put(std::vector<std::uint32_t>& key, int v) {
    key.push_back(static_cast<std::uint32_t>(v));
}
void Put(std::vector<std::uint32_t>& key, const NavBox& box) {
    for (int i = 0; i < 3; ++i) Put(key, box.center[i]);
    for (int i = 0; i < 3; ++i) Put(key, box.halfExtents[i]);
    Put(key, box.yawRadians);
}

// Only what BuildNavMesh reads: crowd and snapping settings change nothing in the mesh.
std::vector<std::uint32_t> KeyOf(std::span<const NavBox> surfaces, std::span<const NavBox> obstacles,
                                 const NavSettings& s) {
    std::vector<std::uint32_t> key;
    // Eight settings and two counts make the 10, and a box takes 7 words: 2 surfaces and 3
    // obstacles give 10 + 7 * 5 = 45. A new Put in this function changes these numbers.
    key.reserve(10 + 7 * (surfaces.size() + obstacles.size()));
    Put(key, s.cellSize);
    Put(key, s.cellHeight);
    Put(key, s.agentHeight);
    Put(key, s.agentRadius);
    Put(key, s.maxClimb);
    Put(key, s.maxSlopeDegrees);
    Put(key, s.minRegionCells);
    Put(key, s.mergeRegionCells);
    // The counts mark where surfaces end and obstacles begin; without them, moving the last
    // surface to the front of the obstacles would give the same words.
    Put(key, static_cast<int>(surfaces.size()));
    Put(key, static_cast<int>(obstacles.size()));
    for (const NavBox& box : surfaces) Put(key, box);
    for (const NavBox& box : obstacles) Put(key, box);
    return key;
}

std::uint64_t HashOf(const std::vector<std::uint32_t>& key) {
    std::uint64_t h = 14695981039346656037ull;  // FNV-1a
    for (std::uint32_t word : key) {
        h ^= word;
        h *= 1099511628211ull;
    }
    return h;
}

}  // namespace

// At least one entry is kept, so a full list is never empty when Get looks for the oldest.
NavMeshCache::NavMeshCache(std::size_t capacity) : _capacity(std::max<std::size_t>(capacity, 1)) {}

NavMeshLookup NavMeshCache::Get(std::span<const NavBox> surfaces, std::span<const NavBox> obstacles,
                                const NavSettings& settings) {
    std::vector<std::uint32_t> key = KeyOf(surfaces, obstacles, settings);
    const std::uint64_t hash = HashOf(key);
    for (Entry& entry : _entries) {
        // The hash only rules out most entries cheaply; the full key decides, so a collision
        // cannot return another input's mesh.
        if (entry.hash == hash && entry.key == key) {
            entry.lastUse = ++_clock;
            ++_hits;
            return {entry.mesh, {}, entry.polygonCount, true};
        }
    }

    ++_builds;
    NavMeshBuildResult built = BuildNavMesh(surfaces, obstacles, settings);
    // A failure has already counted as a build but leaves the entries and the clock as they were.
    if (!built.mesh) return {nullptr, std::move(built.error), 0, false};
    Entry entry;
    entry.key = std::move(key);
    entry.hash = hash;
    entry.mesh = SharedNavMesh(built.mesh.release(), NavMeshDeleter{});
    entry.polygonCount = built.polygonCount;
    entry.lastUse = ++_clock;
    if (_entries.size() >= _capacity) {
        auto oldest = std::min_element(_entries.begin(), _entries.end(),
                                       [](const Entry& a, const Entry& b) { return a.lastUse < b.lastUse; });
        *oldest = std::move(entry);
        return {oldest->mesh, {}, oldest->polygonCount, false};
    }
    _entries.push_back(std::move(entry));
    return {_entries.back().mesh, {}, _entries.back().polygonCount, false};
}

}  // namespace ff
