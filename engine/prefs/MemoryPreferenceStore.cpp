/*
 * Keeps each preference as an int or a float in one sorted map, so a key has the kind of its last
 * write. A read tries the kind asked for, then converts the other kind if ExactInt or ExactFloat
 * finds no loss, and otherwise gives the caller's default. Reads leave the saved value as it is
 * and record only that a mismatch was reported.
 */
#include "engine/prefs/MemoryPreferenceStore.h"

#include <cmath>
#include <cstdio>
#include <optional>

#include "engine/core/Log.h"
#include "engine/prefs/LogText.h"

namespace ff {
namespace {

// Keys in log lines are cut so that a runaway key cannot flood the log.
constexpr std::size_t kMaxKeyInMessage = 64;

std::string ShownKey(std::string_view key) {
    return prefs_text::Shown(key, kMaxKeyInMessage);
}

// Nine significant digits tell any two floats apart: 0.1f shows as 0.100000001, not as a rounded
// 0.1.
std::string ShownFloat(float value) {
    char text[32];
    std::snprintf(text, sizeof text, "%.9g", static_cast<double>(value));
    return text;
}

// 3.0f gives 3; 2.5f, NaN and the infinities give nothing.
std::optional<int> ExactInt(float value) {
    if (!std::isfinite(value) || std::trunc(value) != value) return std::nullopt;
    double d = static_cast<double>(value);
    // The upper bound is excluded because 2147483648 is one past the largest int, and casting it
    // would be undefined. The lower bound is itself a valid int.
    if (d < -2147483648.0 || d >= 2147483648.0) return std::nullopt;
    return static_cast<int>(d);
}

// Floats carry 24 significant bits, so 16777216 passes while 16777217 rounds to 16777216 and is
// refused. The comparison is made in double, which holds both sides exactly.
std::optional<float> ExactFloat(int value) {
    float f = static_cast<float>(value);
    if (static_cast<double>(f) != static_cast<double>(value)) return std::nullopt;
    return f;
}

// Returns true the first time `key` is seen.
bool FirstReport(std::set<std::string, std::less<>>& reported, std::string_view key) {
    if (reported.find(key) != reported.end()) return false;
    reported.emplace(key);
    return true;
}

}  // namespace

int MemoryPreferenceStore::GetInt(std::string_view key, int defaultValue) {
    auto it = _values.find(key);
    if (it == _values.end()) return defaultValue;
    if (const int* value = std::get_if<int>(&it->second)) return *value;
    // Saved as a float (an older version of the game, or the sqlite3 tool): its value still counts.
    float saved = std::get<float>(it->second);
    std::optional<int> exact = ExactInt(saved);
    // Only the log line is limited to once per key; the conversion is done on each read, so a
    // value written later is still judged afresh.
    if (FirstReport(_reportedAsInt, key)) {
        if (exact) {
            Log::Info("prefs: '" + ShownKey(key) + "' is saved as a float; read as the int " +
                      std::to_string(*exact));
        } else {
            Log::Error("prefs: '" + ShownKey(key) + "' is saved as the float " + ShownFloat(saved) +
                       ", which is not a whole int; the game uses its default " + std::to_string(defaultValue));
        }
    }
    return exact ? *exact : defaultValue;
}

float MemoryPreferenceStore::GetFloat(std::string_view key, float defaultValue) {
    auto it = _values.find(key);
    if (it == _values.end()) return defaultValue;
    if (const float* value = std::get_if<float>(&it->second)) return *value;
    int saved = std::get<int>(it->second);
    std::optional<float> exact = ExactFloat(saved);
    if (FirstReport(_reportedAsFloat, key)) {
        if (exact) {
            Log::Info("prefs: '" + ShownKey(key) + "' is saved as an int; read as the float " + ShownFloat(*exact));
        } else {
            Log::Error("prefs: '" + ShownKey(key) + "' is saved as the int " + std::to_string(saved) +
                       ", which no float holds exactly; the game uses its default " + ShownFloat(defaultValue));
        }
    }
    return exact ? *exact : defaultValue;
}

// The pointer leads into the map: adding other keys leaves it valid, and a later write to the same
// key changes what it shows.
const MemoryPreferenceStore::Value* MemoryPreferenceStore::Find(std::string_view key) const {
    auto it = _values.find(key);
    return it == _values.end() ? nullptr : &it->second;
}

void MemoryPreferenceStore::SetInt(std::string_view key, int value) {
    Put(key, value);
}

void MemoryPreferenceStore::SetFloat(std::string_view key, float value) {
    Put(key, value);
}

void MemoryPreferenceStore::Put(std::string_view key, Value value) {
    // Games write the same few keys over and over: only the first write of a key allocates.
    auto it = _values.find(key);
    if (it != _values.end()) {
        // Replaces the kind along with the value, so an int key written as a float becomes a float
        // key.
        it->second = value;
    } else {
        _values.emplace(std::string(key), value);
    }
}

// The map's order gives the sorting by key, and a double holds every int and float exactly.
std::vector<PrefEntry> MemoryPreferenceStore::Entries() const {
    std::vector<PrefEntry> entries;
    entries.reserve(_values.size());
    for (const auto& [key, value] : _values) {
        if (const int* i = std::get_if<int>(&value)) {
            entries.push_back({key, "int", static_cast<double>(*i)});
        } else {
            entries.push_back({key, "float", static_cast<double>(std::get<float>(value))});
        }
    }
    return entries;
}

}  // namespace ff
