// Every test and benchmark program starts as the game does: the engine's systems in their phases before the
// first test. They stay installed across Engine::Shutdown, so one install serves every test of the program.
#include "engine/platform/Runtime.h"

namespace {
const bool kInstalled = (ff::InstallEngineSystems(), true);
}  // namespace
