/*
 * Adds the canvas component types to the shared ComponentRegistry in one call; a new canvas
 * component needs its include and its own Register line here before scene files can create it.
 */
#include "engine/ui/UiComponents.h"

#include "engine/core/ComponentRegistry.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/LayoutRole.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiRect.h"

namespace ff {

void RegisterUiComponents() {
    auto& registry = ComponentRegistry::Get();
    registry.Register<Canvas>();
    registry.Register<CanvasGroup>();
    registry.Register<UiRect>();
    registry.Register<Image>();
    registry.Register<Text>();
    registry.Register<Button>();
    registry.Register<LayoutRole>();
}

}  // namespace ff
