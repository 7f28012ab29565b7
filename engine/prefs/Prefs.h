// The preference store the running game uses, reached from anywhere in game code. The app installs the
// store it opened; until then (and in tests that install none) an in-memory store stands in.
#pragma once

#include <string_view>

#include "engine/prefs/PreferenceStore.h"

namespace ff {

class Prefs {
public:
    static int GetInt(std::string_view key, int defaultValue = 0) { return Store().GetInt(key, defaultValue); }
    static void SetInt(std::string_view key, int value) { Store().SetInt(key, value); }
    static float GetFloat(std::string_view key, float defaultValue = 0.0f) { return Store().GetFloat(key, defaultValue); }
    static void SetFloat(std::string_view key, float value) { Store().SetFloat(key, value); }

    // Installs the store (not owned); null goes back to the in-memory stand-in.
    static void Install(PreferenceStore* store);
    static PreferenceStore& Store();
};

}  // namespace ff
