// The frame's last word for the save: once a frame, after every write of the frame (the Saves phase),
// the installed store lands what it held back and tidies its journal (PreferenceStore::AfterFrame).
// Installed by ff::InstallEngineSystems.
#pragma once

#include "engine/core/Engine.h"

namespace ff {

class SaveSystem final : public EngineSystem {
public:
    static SaveSystem& Get();
    void Step(float dt) override;

private:
    SaveSystem() = default;
};

}  // namespace ff
