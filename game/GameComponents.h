// Registers every gameplay component type by name, so scene files can create them.
#pragma once

namespace fortfall {
void RegisterGameComponents();
}
