#include "engine/prefs/MemoryPreferenceStore.h"

namespace ff {

int MemoryPreferenceStore::GetInt(std::string_view key, int defaultValue) {
    auto it = _values.find(key);
    if (it == _values.end()) return defaultValue;
    const int* value = std::get_if<int>(&it->second);
    return value ? *value : defaultValue;
}

float MemoryPreferenceStore::GetFloat(std::string_view key, float defaultValue) {
    auto it = _values.find(key);
    if (it == _values.end()) return defaultValue;
    const float* value = std::get_if<float>(&it->second);
    return value ? *value : defaultValue;
}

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
        it->second = value;
    } else {
        _values.emplace(std::string(key), value);
    }
}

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
