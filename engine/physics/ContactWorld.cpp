/*
 * Finds which spheres and boxes touch at each step and turns the changes into begin and end
 * events. The setters only check and store; pairs are looked for in Step, which copies the enabled
 * bodies into a flat list, bins them in a hashed grid over the ground, collects the touching pairs
 * and compares them with those of the step before. Creation serials give the common order: the
 * active list, the found pairs and the stored contacts all ascend by them, so that comparison is
 * one linear walk. Slots are reused, and serials tell a slot's bodies apart.
 */
#include "engine/physics/ContactWorld.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <string>

#include "engine/core/Growth.h"
#include "engine/core/Log.h"

namespace ff {

namespace {

// Cell coordinates are clamped so that far-away bodies share edge cells instead of overflowing.
constexpr float kCellCoordLimit = 1073741824.0f;  // 2^30
// At least 16 buckets. It also keeps the shift in Bucket below 64, since shifting a 64-bit value
// by 64 is undefined.
constexpr std::uint32_t kMinBucketBits = 4;
// Relative to a body's distance from the origin and its size: a body 1000 m out with a reach of 1
// m has its bounds widened by about 1 mm.
constexpr float kBoundsSlack = 1e-6f;

bool Finite(const glm::vec3& v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

bool Finite(const glm::quat& q) {
    return std::isfinite(q.w) && std::isfinite(q.x) && std::isfinite(q.y) && std::isfinite(q.z);
}

// The rotation need not have unit length, but it is normalized when stored, and a length near zero
// would leave no direction to keep.
bool UsableRotation(const glm::quat& q) {
    return Finite(q) && glm::dot(q, q) > 1e-12f;
}

// Zero is a size, so points and flat boxes are accepted; NaN, infinity and negative numbers are
// not.
bool Size(float v) {
    return std::isfinite(v) && v >= 0.0f;
}

// Whether center +- reach stays finite.
bool BoundsFinite(const glm::vec3& center, const glm::vec3& reach) {
    return Finite(glm::abs(center) + reach);
}

// Half the size of the upright box round a turned one: on each world axis the three half extents
// add up by how far their own axes lean along it. A cube of half extent 1 turned 45 degrees about
// y reaches 0.707 + 0.707 = 1.414 along x and z, and 1 along y.
glm::vec3 BoxReach(const OrientedBox& box) {
    glm::vec3 reach(0.0f);
    for (int i = 0; i < 3; ++i) {
        reach += glm::abs(box.axes[i]) * box.halfExtents[i];
    }
    return reach;
}

// The comparisons include equality, so bounds that just touch overlap.
bool BoundsOverlap(const Aabb& a, const Aabb& b) {
    return a.min.x <= b.max.x && b.min.x <= a.max.x && a.min.y <= b.max.y && b.min.y <= a.max.y &&
           a.min.z <= b.max.z && b.min.z <= a.max.z;
}

// Both halves go through uint32 first. A negative z widened directly would fill the upper half
// with ones and wipe out x; this way x = 1, z = -1 gives 0x00000001FFFFFFFF.
std::uint64_t CellKey(std::int32_t x, std::int32_t z) {
    return (static_cast<std::uint64_t>(static_cast<std::uint32_t>(x)) << 32) | static_cast<std::uint32_t>(z);
}

std::int32_t CellX(std::uint64_t key) {
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(key >> 32));
}
std::int32_t CellZ(std::uint64_t key) {
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(key));
}

// Takes the top bits of the product. Different cells can land in one bucket, so entries carry
// their whole key and FindPairs compares it.
std::uint32_t Bucket(std::uint64_t key, std::uint32_t bits) {
    return static_cast<std::uint32_t>((key * 0x9E3779B97F4A7C15ull) >> (64u - bits));
}

// The order of every sorted pair list here. Classify, RecordContacts and Overlapping depend on it,
// so a change to it must keep _active and SortFound in agreement.
bool PairLess(const auto& l, const auto& r) {
    return l.serialA != r.serialA ? l.serialA < r.serialA : l.serialB < r.serialB;
}

bool SamePair(const auto& l, const auto& r) {
    return l.serialA == r.serialA && l.serialB == r.serialB;
}

std::string Describe(BodyId id) {
    if (id.IsNull()) {
        return "an id that names no body";
    }
    return "body " + std::to_string(id.index) + "#" + std::to_string(id.generation) +
           ", which does not exist";
}

std::string Num(float v) {
    if (std::isnan(v)) {
        return "NaN";
    }
    if (std::isinf(v)) {
        return v > 0 ? "inf" : "-inf";
    }
    // to_string writes six decimals, so 0.500000 becomes "0.5" and 2.000000 becomes "2". A value
    // as small as 1e-7 comes out as "0".
    std::string s = std::to_string(v);
    s.erase(s.find_last_not_of('0') + 1);
    if (!s.empty() && s.back() == '.') {
        s.pop_back();
    }
    return s;
}

void Reject(const char* operation, const std::string& why) {
    Log::Error(std::string("contacts: ") + operation + " rejected: " + why);
}

}  // namespace

ContactWorld::ContactWorld(float cellSize) {
    if (!SetCellSize(cellSize)) {
        SetCellSize(kDefaultCellSize);
    }
}

// The inverse is checked as well, because a tiny positive size such as 1e-39 would overflow it to
// infinity. The grid is built anew in each Step and contacts are kept by serial, so the size can
// change between steps without ending a contact.
bool ContactWorld::SetCellSize(float cellSize) {
    if (!std::isfinite(cellSize) || !(cellSize > 0.0f) || !std::isfinite(1.0f / cellSize)) {
        Log::Error("contacts: grid cell size " + Num(cellSize) + " must be a positive size; keeping " +
                   Num(_cellSize) + " m");
        return false;
    }
    _cellSize = cellSize;
    _invCellSize = 1.0f / cellSize;
    return true;
}

ContactWorld::Body* ContactWorld::Find(BodyId id, const char* operation) {
    return const_cast<Body*>(static_cast<const ContactWorld*>(this)->Find(id, operation));
}

const ContactWorld::Body* ContactWorld::Find(BodyId id, const char* operation) const {
    if (Contains(id)) {
        return &_bodies[id.index];
    }
    Log::Error(std::string("contacts: ") + operation + " on " + Describe(id));
    return nullptr;
}

bool ContactWorld::Contains(BodyId id) const {
    return _ids.Names(id);
}

// Every check comes before the first write, so a refused sphere leaves the body as it was. A body
// that was a box gives its box entry back and becomes a sphere.
bool ContactWorld::StoreSphere(Body& body, const glm::vec3& center, float radius, const char* operation) {
    if (!Finite(center)) {
        Reject(operation, "sphere center is not finite");
        return false;
    }
    if (!Size(radius)) {
        Reject(operation, "sphere radius " + Num(radius) + " is not a finite size of 0 or more");
        return false;
    }
    const glm::vec3 reach(radius);
    if (!BoundsFinite(center, reach)) {
        Reject(operation, "sphere is too large");
        return false;
    }
    FreeBox(body);
    body.center = center;
    body.radius = radius;
    body.reach = reach;
    return true;
}

// The entry stays in _boxes and only its index goes on the free list, so the indices other bodies
// hold remain valid. Clearing the body's index keeps the entry from being freed twice.
void ContactWorld::FreeBox(Body& body) {
    if (!body.isBox()) {
        return;
    }
    _freeBoxes.push_back(body.box);
    body.box = kNoBox;
}

OrientedBox ContactWorld::OrientedBoxOf(const Body& body) const {
    const BoxShape& shape = _boxes[body.box];
    OrientedBox box;
    box.center = body.center;
    box.axes[0] = shape.axes[0];
    box.axes[1] = shape.axes[1];
    box.axes[2] = shape.axes[2];
    box.halfExtents = shape.halfExtents;
    return box;
}

// As in StoreSphere, nothing is written until all checks have passed. That includes the box entry,
// so a refused shape takes none.
bool ContactWorld::StoreShape(Body& body, const Shape& shape, const char* operation) {
    if (const auto* sphere = std::get_if<Sphere>(&shape)) {
        return StoreSphere(body, sphere->center, sphere->radius, operation);
    }
    const Box& box = std::get<Box>(shape);
    if (!Finite(box.center)) {
        Reject(operation, "box center is not finite");
        return false;
    }
    for (int i = 0; i < 3; ++i) {
        if (!Size(box.halfExtents[i])) {
            Reject(operation,
                   "box half extent " + Num(box.halfExtents[i]) + " is not a finite size of 0 or more");
            return false;
        }
    }
    if (!UsableRotation(box.rotation)) {
        Reject(operation, "box rotation is zero or not finite");
        return false;
    }
    const OrientedBox prepared = PrepareBox(box);
    const glm::vec3 reach = BoxReach(prepared);
    if (!BoundsFinite(box.center, reach)) {
        Reject(operation, "box is too large");
        return false;
    }
    // A body that is a box already overwrites its own entry; otherwise a freed entry is used
    // before _boxes grows.
    if (!body.isBox()) {
        if (!_freeBoxes.empty()) {
            body.box = _freeBoxes.back();
            _freeBoxes.pop_back();
        } else {
            body.box = static_cast<std::uint32_t>(_boxes.size());
            _boxes.emplace_back();
        }
    }
    BoxShape& stored = _boxes[body.box];
    stored.axes[0] = prepared.axes[0];
    stored.axes[1] = prepared.axes[1];
    stored.axes[2] = prepared.axes[2];
    stored.halfExtents = prepared.halfExtents;
    stored.rotation = glm::normalize(box.rotation);
    body.center = box.center;
    body.radius = 0.0f;
    body.reach = reach;
    return true;
}

// Moving without turning leaves the reach as it is, so only the new center is checked and a box
// keeps its prepared axes.
bool ContactWorld::MoveTo(Body& body, const glm::vec3& center, const char* operation) {
    if (!Finite(center)) {
        Reject(operation, std::string(body.isBox() ? "box" : "sphere") + " center is not finite");
        return false;
    }
    if (!BoundsFinite(center, body.reach)) {
        Reject(operation, std::string(body.isBox() ? "box" : "sphere") + " is too large");
        return false;
    }
    body.center = center;
    return true;
}

BodyId ContactWorld::AddBody(const BodyDesc& desc) {
    if (!LayerMatrix::ValidLayer(desc.layer)) {
        Log::Error("contacts: AddBody rejected: layer " + std::to_string(desc.layer) + " is outside 0-31");
        return {};
    }
    // The shape is checked on a staged copy before an id is acquired, so a refused body uses up
    // neither a slot nor a serial.
    Body staged;
    if (!StoreShape(staged, desc.shape, "AddBody")) {
        return {};
    }
    const std::uint32_t slot = _ids.Acquire();
    if (slot >= _bodies.size()) {
        ReserveOneMore(_bodies);
        _bodies.emplace_back();
    }
    Body& body = _bodies[slot];
    staged.serial = _nextSerial++;
    StoreUserValue(slot, desc.userValue);
    // Counts as switched on now. Added while the index is 5, the body is not continuous in step 6
    // (5 + 1 < 6 is false), so its contacts there begin; from step 7 on they can continue.
    staged.toggleStep = _stepIndex;
    staged.layer = static_cast<std::uint8_t>(desc.layer);
    staged.trigger = desc.trigger;
    staged.enabled = desc.enabled;
    staged.alive = true;
    body = staged;
    ReserveOneMore(_order);
    // Serials only rise, so appending keeps _order in creation order even when the slot is an old
    // one.
    _order.push_back({slot, body.serial});
    ++_liveCount;
    return _ids.IdAt<BodyId>(slot);
}

// The entry in _order and the contacts stay until the next Step, which drops the entry and reports
// the contacts as ended. Those end events therefore name a body that is gone.
bool ContactWorld::RemoveBody(BodyId id) {
    Body* body = Find(id, "RemoveBody");
    if (!body) {
        return false;
    }
    body->alive = false;
    body->enabled = false;
    FreeBox(*body);
    StoreUserValue(id.index, 0);
    --_liveCount;
    _ids.Release(id.index);
    return true;
}

bool ContactWorld::SetShape(BodyId id, const Shape& shape) {
    Body* body = Find(id, "SetShape");
    return body && StoreShape(*body, shape, "SetShape");
}

bool ContactWorld::SetTransform(BodyId id, const glm::vec3& center, const glm::quat& rotation) {
    Body* body = Find(id, "SetTransform");
    if (!body) {
        return false;
    }
    // A sphere ignores the rotation, even an unusable one. A box is stored anew, since turning it
    // changes its axes and reach.
    if (!body->isBox()) {
        return MoveTo(*body, center, "SetTransform");
    }
    return StoreShape(*body, Box{center, _boxes[body->box].halfExtents, rotation}, "SetTransform");
}

bool ContactWorld::SetPosition(BodyId id, const glm::vec3& center) {
    Body* body = Find(id, "SetPosition");
    return body && MoveTo(*body, center, "SetPosition");
}

bool ContactWorld::SetEnabled(BodyId id, bool enabled) {
    Body* body = Find(id, "SetEnabled");
    if (!body) {
        return false;
    }
    // Only a real change is stamped, so enabling an enabled body does not restart its contacts.
    // Switching off and on between two steps does: the next Step ends the contacts and begins them
    // again.
    if (body->enabled != enabled) {
        body->enabled = enabled;
        body->toggleStep = _stepIndex;
    }
    return true;
}

// The flag is read when a contact begins, so changing it during a contact brings no new event.
bool ContactWorld::SetTrigger(BodyId id, bool trigger) {
    Body* body = Find(id, "SetTrigger");
    if (body) {
        body->trigger = trigger;
    }
    return body != nullptr;
}

bool ContactWorld::SetLayer(BodyId id, int layer) {
    Body* body = Find(id, "SetLayer");
    if (!body) {
        return false;
    }
    if (!LayerMatrix::ValidLayer(layer)) {
        Log::Error("contacts: SetLayer rejected: layer " + std::to_string(layer) + " is outside 0-31");
        return false;
    }
    body->layer = static_cast<std::uint8_t>(layer);
    return true;
}

bool ContactWorld::SetUserValue(BodyId id, std::uint64_t userValue) {
    Body* body = Find(id, "SetUserValue");
    if (body) {
        StoreUserValue(id.index, userValue);
    }
    return body != nullptr;
}

// The array grows only for a value other than 0, and UserValue reads 0 past its end, so a world
// that sets no user values keeps none.
void ContactWorld::StoreUserValue(std::uint32_t slot, std::uint64_t userValue) {
    if (slot >= _userValues.size()) {
        if (userValue == 0) {
            return;
        }
        ReserveFor(_userValues, slot + 1);
        _userValues.resize(slot + 1, 0);
    }
    _userValues[slot] = userValue;
}

// Returns how many states were refused in whole or in part. A bad shape does not hold back the
// layer and trigger of the same state, and a state with both a bad shape and a bad layer counts
// once.
std::size_t ContactWorld::SetBodies(std::span<const BodyState> states) {
    std::size_t refused = 0;
    for (const BodyState& state : states) {
        Body* body = Find(state.id, "SetShape");
        if (!body) {
            ++refused;
            continue;
        }
        bool ok = state.isBox
                      ? StoreShape(*body, Box{state.center, state.halfExtents, state.rotation}, "SetShape")
                      : StoreSphere(*body, state.center, state.radius, "SetShape");
        // The stored layer is always a valid one, so an invalid layer differs from it and is
        // reported here.
        if (body->layer != state.layer) {
            if (LayerMatrix::ValidLayer(state.layer)) {
                body->layer = static_cast<std::uint8_t>(state.layer);
            } else {
                Log::Error("contacts: SetLayer rejected: layer " + std::to_string(state.layer) +
                           " is outside 0-31");
                ok = false;
            }
        }
        body->trigger = state.trigger;
        refused += ok ? 0 : 1;
    }
    return refused;
}

Shape ContactWorld::GetShape(BodyId id) const {
    const Body* body = Find(id, "GetShape");
    if (!body) {
        return Sphere{glm::vec3(0.0f), 0.0f};
    }
    if (body->isBox()) {
        const BoxShape& box = _boxes[body->box];
        return Box{body->center, box.halfExtents, box.rotation};
    }
    return Sphere{body->center, body->radius};
}

bool ContactWorld::IsEnabled(BodyId id) const {
    const Body* body = Find(id, "IsEnabled");
    return body && body->enabled;
}

bool ContactWorld::IsTrigger(BodyId id) const {
    const Body* body = Find(id, "IsTrigger");
    return body && body->trigger;
}

// A body that does not exist reads 0, which is also a real layer; only the error line tells them
// apart.
int ContactWorld::Layer(BodyId id) const {
    const Body* body = Find(id, "Layer");
    return body ? body->layer : 0;
}

std::uint64_t ContactWorld::UserValue(BodyId id) const {
    const Body* body = Find(id, "UserValue");
    return body && id.index < _userValues.size() ? _userValues[id.index] : 0;
}

std::int32_t ContactWorld::CellCoord(float v) const {
    // Clamped before the cast, as converting a float outside the int32 range is undefined. Floor,
    // not truncation, keeps the cells even across zero: with 2 m cells, -1 m lies in cell -1 and 1
    // m in cell 0.
    const float scaled = std::clamp(v * _invCellSize, -kCellCoordLimit, kCellCoordLimit);
    return static_cast<std::int32_t>(std::floor(scaled));
}

// The order is fixed: each stage reads what the one before left, and Classify needs the previous
// step's _contacts before RecordContacts replaces them. The index rises first because the test for
// continuous bodies compares with the new value.
void ContactWorld::Step() {
    ++_stepIndex;
    GatherActive();
    BuildGrid();
    FindPairs();
    Classify();
    RecordContacts();
}

void ContactWorld::GatherActive() {
    _active.clear();
    _activeBoxes.clear();
    _oversized.clear();
    ReserveFor(_active, _order.size());
    std::size_t kept = 0;
    for (const OrderEntry& entry : _order) {
        const Body& body = _bodies[entry.slot];
        // The serial catches reused slots. If serial 7 in slot 3 was removed and serial 12 took
        // the slot, entry {3, 7} is dropped and {3, 12} kept, so the body is not gathered twice.
        if (!body.alive || body.serial != entry.serial) {
            continue;
        }
        // Compacts _order in place; kept never passes the entry being read, and the creation order
        // stays. Disabled bodies keep their entry here but do not become active.
        _order[kept++] = entry;
        if (!body.enabled) {
            continue;
        }
        ActiveBody active;
        // Widened by a few rounding steps, so that the bounds never cull a pair the exact test
        // would call touching.
        const glm::vec3 reach = body.reach + (glm::abs(body.center) + body.reach) * kBoundsSlack;
        active.bounds = {body.center - reach, body.center + reach};
        active.center = body.center;
        active.radius = body.radius;
        active.cellMinX = CellCoord(active.bounds.min.x);
        active.cellMinZ = CellCoord(active.bounds.min.z);
        active.cellMaxX = CellCoord(active.bounds.max.x);
        active.cellMaxZ = CellCoord(active.bounds.max.z);
        active.slot = entry.slot;
        active.layerRow = _layers.Row(body.layer);
        active.layerBit = 1u << body.layer;
        active.isBox = body.isBox();
        // Means something only for a box. For a sphere it is merely the place of the next box, and
        // ShapesOverlap does not read it.
        active.boxIndex = static_cast<std::uint32_t>(_activeBoxes.size());
        if (active.isBox) {
            _activeBoxes.push_back(OrientedBoxOf(body));
        }
        // A body switched off or on since the previous Step's contacts were taken starts afresh.
        active.continuous = body.toggleStep + 1 < _stepIndex;
        // Counted in 64 bits: clamped coordinates can span 2^31 + 1 cells on each axis, which
        // overflows 32 bits even before the two are multiplied.
        const std::int64_t cells = (std::int64_t{active.cellMaxX} - active.cellMinX + 1) *
                                   (std::int64_t{active.cellMaxZ} - active.cellMinZ + 1);
        active.oversized = cells > kMaxCellsPerBody;
        // An oversized body stays out of the grid, where it would fill too many cells; FindPairs
        // tests it against the whole active list.
        if (active.oversized) {
            _oversized.push_back(static_cast<std::uint32_t>(_active.size()));
        }
        _active.push_back(active);
    }
    _order.resize(kept);
}

void ContactWorld::BuildGrid() {
    // The grid is a set of vertical columns over the ground plane: the game's bodies spread over the
    // ground and rarely stack, and bodies resting on the ground would straddle a horizontal cell
    // boundary. Height is still checked by the bounds test. The cells a body covers are walked three
    // times (count, bucket sizes, fill) rather than listed once, which would cost a table of a
    // battle's every body-cell.
    std::size_t refs = 0;
    for (const ActiveBody& a : _active) {
        if (!a.oversized) {
            refs += static_cast<std::size_t>(a.cellMaxX - a.cellMinX + 1) *
                    static_cast<std::size_t>(a.cellMaxZ - a.cellMinZ + 1);
        }
    }

    // The smallest power of two that holds one entry per bucket on average: 100 entries give 7
    // bits, 128 buckets.
    _bucketBits = kMinBucketBits;
    while ((std::size_t{1} << _bucketBits) < refs) {
        ++_bucketBits;
    }
    const std::size_t bucketCount = std::size_t{1} << _bucketBits;
    _bucketStart.assign(bucketCount + 1, 0);
    for (const ActiveBody& a : _active) {
        if (a.oversized) {
            continue;
        }
        for (std::int32_t x = a.cellMinX; x <= a.cellMaxX; ++x) {
            for (std::int32_t z = a.cellMinZ; z <= a.cellMaxZ; ++z) {
                ++_bucketStart[Bucket(CellKey(x, z), _bucketBits)];
            }
        }
    }
    // Counting sort, stable, so that each bucket lists bodies in creation order: filled from the last
    // body's last cell back to the first body's first.
    std::uint32_t running = 0;
    // Turns counts into bucket ends, which the fill below counts down to starts. Counts 2, 0, 3
    // become 2, 2, 5 and end as 0, 2, 2, with the extra last element staying 5 as the final end.
    for (std::size_t b = 0; b < bucketCount; ++b) {
        running += _bucketStart[b];
        _bucketStart[b] = running;
    }
    _bucketStart[bucketCount] = running;
    ReserveFor(_bucketEntries, refs);
    _bucketEntries.resize(refs);
    for (std::size_t i = _active.size(); i-- > 0;) {
        const ActiveBody& body = _active[i];
        if (body.oversized) {
            continue;
        }
        const Aabb& bounds = body.bounds;
        const auto active = static_cast<std::uint32_t>(i);
        for (std::int32_t x = body.cellMaxX; x >= body.cellMinX; --x) {
            for (std::int32_t z = body.cellMaxZ; z >= body.cellMinZ; --z) {
                const std::uint64_t key = CellKey(x, z);
                // The bounds and layer bit are copied in so that the first pass of FindPairs can
                // reject a neighbour without looking up its body.
                _bucketEntries[--_bucketStart[Bucket(key, _bucketBits)]] = {
                    key, bounds.min.x, bounds.max.x, bounds.min.z, bounds.max.z, active, body.layerBit};
            }
        }
    }
}

// Used for oversized bodies only. The cheap tests come first, and i must be the earlier body, as
// SortFound groups pairs by their first.
void ContactWorld::TestPair(std::uint32_t i, std::uint32_t j) {
    const ActiveBody& a = _active[i];
    const ActiveBody& b = _active[j];
    if ((a.layerRow & b.layerBit) != 0 && BoundsOverlap(a.bounds, b.bounds) && ShapesOverlap(a, b)) {
        _found.push_back({i, j});
    }
}

bool ContactWorld::ShapesOverlap(const ActiveBody& a, const ActiveBody& b) const {
    if (!a.isBox && !b.isBox) {
        return Overlaps(Sphere{a.center, a.radius}, Sphere{b.center, b.radius});
    }
    if (!a.isBox) {
        return Overlaps(Sphere{a.center, a.radius}, _activeBoxes[b.boxIndex]);
    }
    if (!b.isBox) {
        return Overlaps(Sphere{b.center, b.radius}, _activeBoxes[a.boxIndex]);
    }
    return Overlaps(_activeBoxes[a.boxIndex], _activeBoxes[b.boxIndex]);
}

void ContactWorld::FindPairs() {
    // Both passes avoid data-dependent branches where they can (`n += test`): which neighbours pass
    // is close to random, and mispredictions, not arithmetic, were the cost.
    //
    // First pass: bucket by bucket, so that each cell's entries are read while they are in cache.
    // Within a bucket entries ascend by creation, so the first of a pair is always the earlier body.
    const std::size_t bucketCount = std::size_t{1} << _bucketBits;
    std::size_t n = 0;
    for (std::size_t bucket = 0; bucket < bucketCount; ++bucket) {
        const std::uint32_t end = _bucketStart[bucket + 1];
        for (std::uint32_t p = _bucketStart[bucket]; p + 1 < end; ++p) {
            // Room for all the neighbours of this entry is made up front, because the loop below
            // writes without checking. The data pointer is taken after this, since a resize can
            // move the array.
            if (n + (end - p) > _candidates.size()) {
                _candidates.resize(2 * (n + (end - p)));
            }
            Candidate* out = _candidates.data();
            const CellEntry e = _bucketEntries[p];
            // Layers that never meet are dropped here already (the second pass checks again): in a crowd
            // most neighbours are on the same side, and each candidate costs two lookups there.
            const std::uint32_t row = _active[e.active].layerRow;
            for (std::uint32_t q = p + 1; q < end; ++q) {
                const CellEntry& f = _bucketEntries[q];
                // The keys are compared because a bucket can hold several cells. Height is left to
                // the second pass.
                const bool near = (e.key == f.key) & ((row & f.layerBit) != 0) & (e.minX <= f.maxX) &
                                  (f.minX <= e.maxX) & (e.minZ <= f.maxZ) & (f.minZ <= e.maxZ);
                // Written whether it passes or not; when near is false, n stays and the next
                // neighbour overwrites it.
                out[n] = {e.key, e.active, f.active};
                n += near;
            }
        }
    }

    // Second pass: each pair is kept only in the first cell both bodies cover, so it is found once.
    _found.resize(n);
    std::size_t kept = 0;
    for (std::size_t k = 0; k < n; ++k) {
        const Candidate c = _candidates[k];
        const ActiveBody& a = _active[c.first];
        const ActiveBody& b = _active[c.second];
        // Bodies covering x cells 2 to 4 and 3 to 6 meet in cells 3 and 4, but only cell 3, the
        // larger of the two minimums, keeps the pair. The same holds for z.
        const bool keep = (CellX(c.key) == std::max(a.cellMinX, b.cellMinX)) &
                          (CellZ(c.key) == std::max(a.cellMinZ, b.cellMinZ)) &
                          ((a.layerRow & b.layerBit) != 0) & (a.bounds.min.y <= b.bounds.max.y) &
                          (b.bounds.min.y <= a.bounds.max.y);
        bool hit;
        if (a.isBox | b.isBox) {
            hit = keep && ShapesOverlap(a, b);
        } else {
            // Sphere pairs are tested in place on squared distances, without a root or a branch.
            // Equality counts, so spheres that just touch are in contact.
            const glm::vec3 d = b.center - a.center;
            const float reach = a.radius + b.radius;
            hit = keep & (glm::dot(d, d) <= reach * reach);
        }
        _found[kept] = {c.first, c.second};
        kept += hit;
    }
    _found.resize(kept);

    const auto count = static_cast<std::uint32_t>(_active.size());
    // Oversized bodies are in no bucket, so the passes above cannot have met them. The smaller
    // index goes first to keep the earlier body in front.
    for (const std::uint32_t o : _oversized) {
        for (std::uint32_t j = 0; j < count; ++j) {
            // A pair of two oversized bodies is taken by the earlier one.
            if (j != o && !(j < o && _active[j].oversized)) {
                TestPair(std::min(o, j), std::max(o, j));
            }
        }
    }
    SortFound();
}

// Pairs (0,5), (1,2), (0,3) are grouped as (0,5), (0,3), (1,2) and end as (0,3), (0,5), (1,2).
// Active indices follow creation, so this is also the order of serials that Classify needs.
void ContactWorld::SortFound() {
    // Counting sort on the first body, then each body's few partners in place.
    const std::size_t count = _active.size();
    _foundStart.assign(count + 1, 0);
    for (const FoundPair& f : _found) {
        ++_foundStart[f.first];
    }
    std::uint32_t running = 0;
    for (std::size_t i = 0; i < count; ++i) {
        running += _foundStart[i];
        _foundStart[i] = running;
    }
    _foundStart[count] = running;
    _foundSorted.resize(_found.size());
    for (std::size_t k = _found.size(); k-- > 0;) {
        _foundSorted[--_foundStart[_found[k].first]] = _found[k];
    }
    for (std::size_t i = 0; i < count; ++i) {
        const std::uint32_t begin = _foundStart[i];
        const std::uint32_t end = _foundStart[i + 1];
        if (end - begin > 16) {
            std::sort(_foundSorted.begin() + begin, _foundSorted.begin() + end,
                      [](const FoundPair& l, const FoundPair& r) { return l.second < r.second; });
            continue;
        }
        // Insertion sort for short groups; an empty group or one with a single pair skips the
        // loop.
        for (std::uint32_t k = begin + 1; k < end; ++k) {
            const FoundPair moving = _foundSorted[k];
            std::uint32_t at = k;
            for (; at > begin && _foundSorted[at - 1].second > moving.second; --at) {
                _foundSorted[at] = _foundSorted[at - 1];
            }
            _foundSorted[at] = moving;
        }
    }
    _found.swap(_foundSorted);
}

// Splits the found pairs into those that go on and those that begin. Both lists ascend, so p only
// moves forward. With contacts (1,4), (2,3) and found pairs (1,4), (2,5), the first continues and
// (2,5) is fresh; (2,3) is left for RecordContacts to end.
void ContactWorld::Classify() {
    _continuing.clear();
    _fresh.clear();
    std::size_t p = 0;
    for (const FoundPair& f : _found) {
        const ActiveBody& a = _active[f.first];
        const ActiveBody& b = _active[f.second];
        const ContactPair pair{_bodies[a.slot].serial, _bodies[b.slot].serial,
                               _ids.IdAt<BodyId>(a.slot), _ids.IdAt<BodyId>(b.slot)};
        while (p < _contacts.size() && PairLess(_contacts[p], pair)) {
            ++p;
        }
        // A pair with a body toggled since the last step goes to the fresh list even if it was
        // touching before.
        if (p < _contacts.size() && SamePair(_contacts[p], pair) && a.continuous && b.continuous) {
            _continuing.push_back(pair);
        } else {
            _fresh.push_back(pair);
        }
    }
}

void ContactWorld::RecordContacts() {
    // What was in contact and does not continue has ended; a pair that begins again at this step (one of
    // its bodies was switched off and on) has ended too.
    _ended.clear();
    std::size_t c = 0;
    // Walks the old contacts and the continuing ones side by side; both are sorted, so one pass
    // finds the old pairs with no match.
    for (const ContactPair& pair : _contacts) {
        while (c < _continuing.size() && PairLess(_continuing[c], pair)) {
            ++c;
        }
        if (c < _continuing.size() && SamePair(_continuing[c], pair)) {
            continue;
        }
        _ended.push_back({pair.a, pair.b});
    }
    _begun.clear();
    for (const ContactPair& pair : _fresh) {
        _begun.push_back({pair.a, pair.b, _bodies[pair.a.index].trigger || _bodies[pair.b.index].trigger});
    }
    _merged.clear();
    // No pair is in both lists, and merging keeps the result sorted, as the next Classify and the
    // binary search in Overlapping require.
    std::merge(_continuing.begin(), _continuing.end(), _fresh.begin(), _fresh.end(),
               std::back_inserter(_merged),
               [](const ContactPair& l, const ContactPair& r) { return PairLess(l, r); });
    _contacts.swap(_merged);
}

// Answers from the contacts of the last Step, not from current positions: a body moved since then
// still gives the old answer. Unknown ids read false without an error line.
bool ContactWorld::Overlapping(BodyId a, BodyId b) const {
    if (!Contains(a) || !Contains(b)) {
        return false;
    }
    const Body& ba = _bodies[a.index];
    const Body& bb = _bodies[b.index];
    // A body added or toggled since the last Step has no contacts until the next one, even if it
    // was switched off and on again.
    if (!ba.enabled || !bb.enabled || ba.toggleStep >= _stepIndex || bb.toggleStep >= _stepIndex) {
        return false;
    }
    // Contacts are stored with the smaller serial first, so the arguments may come in either
    // order. The search compares serials only, so the ids can stay empty.
    ContactPair key{std::min(ba.serial, bb.serial), std::max(ba.serial, bb.serial), {}, {}};
    const auto it =
        std::lower_bound(_contacts.begin(), _contacts.end(), key,
                         [](const ContactPair& l, const ContactPair& r) { return PairLess(l, r); });
    return it != _contacts.end() && SamePair(*it, key);
}

}  // namespace ff
