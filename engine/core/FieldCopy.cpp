/*
 * Copies a component's fields in two walks over the same Fields list: the first notes on a tape
 * where each source value lives, the second assigns the destination from the tape. Values are
 * matched by position alone, so both components must be of one type and list their fields in the
 * same order. The tape points into the source, which must stay unchanged until the second walk
 * ends.
 */
#include "engine/core/FieldCopy.h"

#include <cassert>
#include <vector>

namespace ff {
namespace {

struct TapeItem {
    void* field = nullptr;
    size_t size = 0;     // lists
    // Enums and the elements of bool lists are visited through temporaries, so their values are kept.
    int enumValue = 0;
    bool boolValue = false;
};

// Walks the source's fields and records where each one lives.
class TapeWriter final : public FieldVisitor {
public:
    std::vector<TapeItem> tape;
    void Visit(const char*, int& v) override { tape.push_back({&v}); }
    void Visit(const char*, float& v) override { tape.push_back({&v}); }
    // Plain bools and elements of bool lists arrive here alike, so both are kept by value.
    void Visit(const char*, bool& v) override { tape.push_back({nullptr, 0, 0, v}); }
    void Visit(const char*, std::string& v) override { tape.push_back({&v}); }
    void Visit(const char*, Vec3& v) override { tape.push_back({&v}); }
    void Visit(const char*, Quat& v) override { tape.push_back({&v}); }
    void Visit(const char*, Color& v) override { tape.push_back({&v}); }
    // The base version would pass on a temporary string, and the tape would be left pointing at it
    // after its end.
    void Visit(const char*, Name& v) override { tape.push_back({&v}); }
    void VisitEnum(const char*, int& v, const EnumInfo&) override { tape.push_back({nullptr, 0, v}); }
    void VisitRef(const char*, RefBase& r, const RefTarget&) override { tape.push_back({&r}); }
    bool BeginList(const char*, size_t& size) override {
        // The size takes one item and the elements follow as their own: a list of three ints fills
        // four.
        tape.push_back({nullptr, size});
        return true;
    }
    void EndList() override {}
    bool BeginStruct(const char*) override { return true; }
    void EndStruct() override {}
};

// Walks the destination's fields in the same order and assigns them from the tape.
class TapeReader final : public FieldVisitor {
public:
    TapeReader(const std::vector<TapeItem>& tape, const CopyMap& map) : _tape(tape), _map(map) {}
    void Visit(const char*, int& v) override { v = *static_cast<int*>(Next().field); }
    void Visit(const char*, float& v) override { v = *static_cast<float*>(Next().field); }
    void Visit(const char*, bool& v) override { v = Next().boolValue; }
    void Visit(const char*, std::string& v) override { v = *static_cast<std::string*>(Next().field); }
    void Visit(const char*, Vec3& v) override { v = *static_cast<Vec3*>(Next().field); }
    void Visit(const char*, Quat& v) override { v = *static_cast<Quat*>(Next().field); }
    void Visit(const char*, Color& v) override { v = *static_cast<Color*>(Next().field); }
    void Visit(const char*, Name& v) override { v = *static_cast<Name*>(Next().field); }
    void VisitEnum(const char*, int& v, const EnumInfo&) override { v = Next().enumValue; }
    void VisitRef(const char*, RefBase& r, const RefTarget& target) override {
        const auto& src = *static_cast<RefBase*>(Next().field);
        r.handle = src.handle;
        Object* o = src.GetObject();
        // A reference whose object is gone is copied as empty.
        if (!o) {
            r.handle = Handle{};
            return;
        }
        if (target.kind == RefTarget::Kind::Component) {
            auto* comp = static_cast<Component*>(o);
            auto it = _map.find(comp->gameObject().GetHandle().index);
            // The target lies outside the copied tree, so the copy keeps pointing at the original.
            if (it == _map.end()) return;
            // The matching component is found by its place: the third on the source object maps to
            // the third on its copy. The copies must therefore already carry their components in
            // the same order; where that place is missing, the reference stays on the original.
            int index = comp->gameObject().ComponentIndex(comp);
            const auto& comps = it->second->components();
            if (index >= 0 && static_cast<size_t>(index) < comps.size()) r.handle = comps[static_cast<size_t>(index)]->GetHandle();
        } else {
            auto it = _map.find(src.handle.index);
            if (it != _map.end()) r.handle = it->second->GetHandle();
        }
    }
    bool BeginList(const char*, size_t& size) override {
        // The caller resizes the destination list to this before visiting its elements.
        size = Next().size;
        return true;
    }
    void EndList() override {}
    bool BeginStruct(const char*) override { return true; }
    void EndStruct() override {}

private:
    const TapeItem& Next() {
        // Reading past the tape means the two walks differed; builds with NDEBUG do not check it.
        assert(_pos < _tape.size());
        return _tape[_pos++];
    }
    const std::vector<TapeItem>& _tape;
    const CopyMap& _map;
    size_t _pos = 0;
};

}  // namespace

void CopyFields(Component& source, Component& destination, const CopyMap& map) {
    TapeWriter writer;
    source.VisitFields(writer);
    TapeReader reader(writer.tape, map);
    destination.VisitFields(reader);
}

}  // namespace ff
