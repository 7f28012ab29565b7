/*
 * Keeps one list of enabled components per type, and each component remembers its own slot in it,
 * so enabling and disabling take constant time. List order is not stable, because removal moves
 * the last entry.
 */
#include "engine/core/ComponentRegistry.h"
#include "engine/render/MeshRenderer.h"

namespace ff {
namespace {

// Swap-remove lists of live components, so walking what to draw costs nothing for objects that are off.
template <class T>
std::vector<T*>& LiveList() {
    static std::vector<T*> live;
    return live;
}

template <class T>
void Add(T* item, int32_t& slot) {
    // A slot of -1 means not listed; this check keeps a second enable from adding a duplicate.
    if (slot >= 0) return;
    auto& live = LiveList<T>();
    slot = static_cast<int32_t>(live.size());
    live.push_back(item);
}

template <class T>
void RemoveAt(int32_t& slot, int32_t T::*slotField) {
    if (slot < 0) return;
    auto& live = LiveList<T>();
    size_t i = static_cast<size_t>(slot);
    // With A, B, C listed, removing A puts C in slot 0 and rewrites C's slot from 2 to 0. Removing
    // the last entry copies it onto itself, which is why slot is reset only afterwards.
    live[i] = live.back();
    live[i]->*slotField = static_cast<int32_t>(i);
    live.pop_back();
    slot = -1;
}

}  // namespace

void MeshRenderer::OnEnable() { Add(this, _slot); }
void MeshRenderer::OnDisable() { RemoveAt(_slot, &MeshRenderer::_slot); }
const std::vector<MeshRenderer*>& MeshRenderer::All() { return LiveList<MeshRenderer>(); }

void TextLabel::OnEnable() { Add(this, _slot); }
void TextLabel::OnDisable() { RemoveAt(_slot, &TextLabel::_slot); }
const std::vector<TextLabel*>& TextLabel::All() { return LiveList<TextLabel>(); }

void RegisterRenderComponents() {
    auto& r = ComponentRegistry::Get();
    r.Register<MeshRenderer>();
    r.Register<TextLabel>();
}

}  // namespace ff
