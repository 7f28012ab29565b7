#include "engine/prefs/Prefs.h"

#include "engine/prefs/MemoryPreferenceStore.h"

namespace ff {
namespace {
PreferenceStore* g_store = nullptr;
}

void Prefs::Install(PreferenceStore* store) { g_store = store; }

PreferenceStore& Prefs::Store() {
    if (g_store) return *g_store;
    // Static, so its values last between calls; they are not carried over to a store installed
    // later.
    static MemoryPreferenceStore standIn;
    return standIn;
}

}  // namespace ff
