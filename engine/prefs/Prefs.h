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

// One event's writes as one transaction of the installed store, for the scope's lifetime:
//     { ff::PrefsTransaction purchase; Prefs::SetFloat("TotalCoins", ...); Prefs::SetInt(itemKey, 1); }
// The store is the one installed when the scope opens, so installing another inside it changes nothing.
class PrefsTransaction {
public:
    PrefsTransaction() : _store(Prefs::Store()) { _store.BeginTransaction(); }
    ~PrefsTransaction() { _store.EndTransaction(); }
    PrefsTransaction(const PrefsTransaction&) = delete;
    PrefsTransaction& operator=(const PrefsTransaction&) = delete;

private:
    PreferenceStore& _store;
};

}  // namespace ff
