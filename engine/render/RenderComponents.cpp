#include "engine/data/ComponentRegistry.h"
#include "engine/render/MeshRenderer.h"

namespace ff {

void RegisterRenderComponents() {
    auto& r = ComponentRegistry::Get();
    r.Register<MeshRenderer>();
    r.Register<TextLabel>();
}

}  // namespace ff
