// Preferences held in memory only: the store for tests, and the fallback when the file cannot be used.
// A key saved with the other kind reads as its value when that value is exact in the kind asked for
// (one debug line per key); otherwise it reads as the caller's default, with one error line per key.
#pragma once

#include <functional>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "engine/prefs/PreferenceStore.h"

namespace ff {

class MemoryPreferenceStore final : public PreferenceStore, public PreferenceListing {
public:
    int GetInt(std::string_view key, int defaultValue = 0) override;
    void SetInt(std::string_view key, int value) override;
    float GetFloat(std::string_view key, float defaultValue = 0.0f) override;
    void SetFloat(std::string_view key, float value) override;

    std::vector<PrefEntry> Entries() const override;

    using Value = std::variant<int, float>;
    // The value saved under `key` with its kind, or null; for stores that keep this one as a cache.
    const Value* Find(std::string_view key) const;

private:
    void Put(std::string_view key, Value value);

    std::map<std::string, Value, std::less<>> _values;
    // Keys already reported as read with the other kind, so a read every frame logs once.
    std::set<std::string, std::less<>> _reportedAsInt;
    std::set<std::string, std::less<>> _reportedAsFloat;
};

}  // namespace ff
