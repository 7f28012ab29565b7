/*
 * Looks for the listing interface at run time, so PreferenceStore needs no listing method.
 */
#include "engine/prefs/PreferenceStore.h"

namespace ff {

std::vector<PrefEntry> ListPreferences(const PreferenceStore& store) {
    if (auto* listing = dynamic_cast<const PreferenceListing*>(&store)) return listing->Entries();
    return {};
}

}  // namespace ff
