// Registers the canvas components by name for scene files.
#pragma once

namespace ff {

void RegisterUiComponents();

}  // namespace ff
