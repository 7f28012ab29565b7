// Preferences held in memory only: the store for tests, and the fallback when the file cannot be used.
#pragma once

#include <functional>
#include <map>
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
};

}  // namespace ff
