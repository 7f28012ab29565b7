// Finds which bodies (spheres and oriented boxes, on 32 layers) overlap at each fixed step and lists, once
// the step is done, the pairs that began and the pairs that ended there. No dynamics: bodies are placed by
// the caller, and no caller's code runs inside a step.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "engine/core/Id.h"
#include "engine/physics/LayerMatrix.h"
#include "engine/physics/Overlap.h"
#include "engine/physics/Shapes.h"

namespace ff {

// It stops naming anything once its body is removed, even after the body's slot is reused. A null id
// was never issued; ContactWorld::Contains says whether the body of an issued one still exists.
using BodyId = Id<struct BodyTag>;

struct BodyDesc {
    Shape shape = Sphere{};  // in world space [Units: m]
    int layer = 0;           // [Limit: 0-31]
    bool trigger = false;
    bool enabled = true;
    std::uint64_t userValue = 0;  // the caller's, handed back by UserValue
};

// What a sweep over many bodies hands over for each at once: its shape (a sphere's center and radius, or a
// box's center, half extents and rotation), layer and trigger flag.
struct BodyState {
    BodyId id;
    glm::vec3 center{0.0f};                      // [Units: m, world]
    glm::vec3 halfExtents{0.0f};                 // a box's [Units: m] [Limit: >= 0 each]
    glm::quat rotation{1.0f, 0.0f, 0.0f, 0.0f};  // a box's; need not be normalised [Limit: not zero]
    float radius = 0.0f;                         // a sphere's [Units: m] [Limit: >= 0]
    int layer = 0;                               // [Limit: 0-31]
    bool isBox = false;
    bool trigger = false;
};

// A pair that began to overlap at the last step; `a` is the body created first. `isTrigger`: either body
// was a trigger at that step.
struct ContactBeginEvent {
    BodyId a, b;
    bool isTrigger = false;
    friend bool operator==(const ContactBeginEvent&, const ContactBeginEvent&) = default;
};

// A pair that was in contact after the step before and is not after the last one: the bodies moved apart,
// one was switched off (or off and on again: the pair then begins anew at the same step), removed, or put
// on a layer the other's does not meet. An id may name a body that has been removed since.
struct ContactEndEvent {
    BodyId a, b;
    friend bool operator==(const ContactEndEvent&, const ContactEndEvent&) = default;
};

class ContactWorld {
public:
    static constexpr float kDefaultCellSize = 2.0f;  // [Units: m]
    // A body covering more grid cells than this is tested against every body instead, so that a huge
    // floor or a wrongly sized collider cannot flood the grid.
    static constexpr std::int64_t kMaxCellsPerBody = 256;

    explicit ContactWorld(float cellSize = kDefaultCellSize);
    ContactWorld(const ContactWorld&) = delete;
    ContactWorld& operator=(const ContactWorld&) = delete;

    // A shape with a non-finite value, a negative size or a zero rotation, or a layer outside 0-31,
    // logs an error and yields an id that names nothing.
    BodyId AddBody(const BodyDesc& desc);
    bool RemoveBody(BodyId id);
    bool Contains(BodyId id) const;
    std::size_t BodyCount() const { return _liveCount; }

    // Every setter returns false, logs one error and changes nothing for a removed id or a bad value.
    bool SetShape(BodyId id, const Shape& shape);
    // Moves the shape's center; boxes also take the rotation, spheres ignore it.
    bool SetTransform(BodyId id, const glm::vec3& center, const glm::quat& rotation);
    bool SetPosition(BodyId id, const glm::vec3& center);
    // Switching a body off ends its contacts; switching it back on while it overlaps something
    // reports those pairs again. Setting the flag it already has changes nothing.
    bool SetEnabled(BodyId id, bool enabled);
    bool SetTrigger(BodyId id, bool trigger);
    bool SetLayer(BodyId id, int layer);
    bool SetUserValue(BodyId id, std::uint64_t userValue);
    // SetShape, SetLayer (when the layer differs) and SetTrigger for every state, in one pass over the
    // bodies and with the same error lines; a refused shape or layer leaves that part of the body as it
    // was. Returns how many states were refused in part or whole.
    std::size_t SetBodies(std::span<const BodyState> states);

    // Readers of a removed id log an error and return a neutral value.
    Shape GetShape(BodyId id) const;
    bool IsEnabled(BodyId id) const;
    bool IsTrigger(BodyId id) const;
    int Layer(BodyId id) const;
    std::uint64_t UserValue(BodyId id) const;

    void SetLayerCollision(int a, int b, bool collide) { _layers.Set(a, b, collide); }
    bool LayersCollide(int a, int b) const { return _layers.Collide(a, b); }
    void SetLayerMatrix(const LayerMatrix& layers) { _layers = layers; }
    const LayerMatrix& Layers() const { return _layers; }

    // Takes effect at the next Step; a non-positive or non-finite size logs an error [Units: m] [Limit: > 0].
    bool SetCellSize(float cellSize);
    float CellSize() const { return _cellSize; }

    // Finds all overlapping pairs of enabled bodies whose layers collide, from the shapes, layers and trigger
    // flags as they are when Step begins, and records what began and what ended (below). Shapes are
    // closed: exactly touching counts as overlapping.
    void Step();
    // The pairs that began at the last Step, ordered by (first body's creation, second body's creation).
    // They are the world's until the next Step: what a reader does to the bodies meanwhile (moving,
    // switching off, removing, adding them) changes none of them, and is seen at the next Step. A reader
    // acting on them checks Contains for a body an earlier action may have removed.
    std::span<const ContactBeginEvent> BeginEvents() const { return _begun; }
    // The pairs that ended at the last Step, in the same order.
    std::span<const ContactEndEvent> EndEvents() const { return _ended; }

    // As of the last completed Step: whether the two bodies were in contact (reported or continuing),
    // and both have stayed switched on since.
    bool Overlapping(BodyId a, BodyId b) const;
    // Pairs in contact as of the last completed Step.
    std::size_t PairCount() const { return _contacts.size(); }
    std::uint64_t StepCount() const { return _stepIndex; }

private:
    static constexpr std::uint32_t kNoBox = 0xFFFFFFFFu;

    // A body as it stays between steps: what the pair search needs of every body, kept small because a
    // battle has thousands. A box's axes and rotation live apart, in _boxes.
    struct Body {
        glm::vec3 center{0.0f};
        glm::vec3 reach{0.0f};  // half the size of the bounds, which moving leaves alone
        float radius = 0.0f;    // a sphere's
        std::uint32_t box = kNoBox;
        std::uint64_t serial = 0;
        // The step index at which the enabled flag last changed.
        std::uint64_t toggleStep = 0;
        std::uint8_t layer = 0;
        bool trigger = false;
        bool enabled = false;
        bool alive = false;
        bool isBox() const { return box != kNoBox; }
    };
    // The rest of a box's shape: its normalised rotation and the unit axes expanded from it.
    struct BoxShape {
        glm::vec3 axes[3];
        glm::vec3 halfExtents;
        glm::quat rotation;
    };
    struct OrderEntry {
        std::uint32_t slot;
        std::uint64_t serial;
    };
    // An enabled body as one Step sees it; the fields the pair search reads come first. Its serial and
    // generation are read from the body when a pair is found.
    struct ActiveBody {
        std::int32_t cellMinX, cellMinZ;
        std::uint32_t layerRow;
        std::uint32_t layerBit;
        Aabb bounds;
        glm::vec3 center;
        float radius;
        std::int32_t cellMaxX, cellMaxZ;
        std::uint32_t boxIndex;  // into _activeBoxes, for a box
        std::uint32_t slot;
        bool isBox;
        bool oversized;
        bool continuous;
    };
    // What the pair search reads for every neighbour in a cell: small, so that most neighbours are
    // rejected without a lookup elsewhere.
    struct CellEntry {
        std::uint64_t key;
        float minX, maxX, minZ, maxZ;
        std::uint32_t active;
        std::uint32_t layerBit;  // in what was padding: neighbours on layers that never meet go here
    };
    // Two bodies whose bounds meet in the cell `key`, to be checked further.
    struct Candidate {
        std::uint64_t key;
        std::uint32_t first, second;
    };
    struct FoundPair {
        std::uint32_t first, second;  // indices into _active
    };
    struct ContactPair {
        std::uint64_t serialA, serialB;
        BodyId a, b;
    };

    Body* Find(BodyId id, const char* operation);
    const Body* Find(BodyId id, const char* operation) const;
    bool StoreShape(Body& body, const Shape& shape, const char* operation);
    bool StoreSphere(Body& body, const glm::vec3& center, float radius, const char* operation);
    static bool MoveTo(Body& body, const glm::vec3& center, const char* operation);
    void FreeBox(Body& body);
    void StoreUserValue(std::uint32_t slot, std::uint64_t userValue);
    OrientedBox OrientedBoxOf(const Body& body) const;

    void GatherActive();
    void BuildGrid();
    void FindPairs();
    void TestPair(std::uint32_t i, std::uint32_t j);
    bool ShapesOverlap(const ActiveBody& a, const ActiveBody& b) const;
    void SortFound();
    void Classify();
    void RecordContacts();

    std::int32_t CellCoord(float v) const;

    std::vector<Body> _bodies;
    std::vector<BoxShape> _boxes;
    // By slot, as far as the last body given a user value other than 0: most callers give none.
    std::vector<std::uint64_t> _userValues;
    std::vector<std::uint32_t> _freeBoxes;
    IdSlots _ids;                    // the bodies' generations and free places
    std::vector<OrderEntry> _order;  // live bodies in creation order (removed ones pruned at Step)
    std::size_t _liveCount = 0;
    std::uint64_t _nextSerial = 1;
    std::uint64_t _stepIndex = 0;

    LayerMatrix _layers;
    float _cellSize = kDefaultCellSize;
    float _invCellSize = 1.0f / kDefaultCellSize;

    // Scratch reused by every Step so that a warmed-up world does not allocate.
    std::vector<ActiveBody> _active;
    std::vector<OrientedBox> _activeBoxes;  // copied out so that box tests read a small, dense array
    std::vector<std::uint32_t> _oversized;
    std::vector<CellEntry> _bucketEntries;
    std::vector<std::uint32_t> _bucketStart;
    std::uint32_t _bucketBits = 0;
    std::vector<Candidate> _candidates;  // sized ahead and never shrunk; see FindPairs
    std::vector<FoundPair> _found;
    std::vector<FoundPair> _foundSorted;
    std::vector<std::uint32_t> _foundStart;
    std::vector<ContactPair> _continuing;
    std::vector<ContactPair> _fresh;
    std::vector<ContactPair> _merged;
    // Sorted by (serialA, serialB).
    std::vector<ContactPair> _contacts;
    std::vector<ContactBeginEvent> _begun;
    std::vector<ContactEndEvent> _ended;
};

}  // namespace ff
