// The game's saved settings and progress: string keys mapped to 32-bit ints or 32-bit floats.
// Game code sees only the four operations of PreferenceStore.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace ff {

class PreferenceStore {
public:
    virtual ~PreferenceStore() = default;

    // An absent key reads as the caller's default. A key saved with the other kind reads as its value
    // when that value is exact in the kind asked for (int 500 as 500.0f, 3.0f as 3), else as the default.
    virtual int GetInt(std::string_view key, int defaultValue = 0) = 0;
    virtual void SetInt(std::string_view key, int value) = 0;
    virtual float GetFloat(std::string_view key, float defaultValue = 0.0f) = 0;
    virtual void SetFloat(std::string_view key, float value) = 0;

    // The writes between BeginTransaction and EndTransaction are one event to the player (a purchase,
    // a level's banking): they reach the file together or not at all. Pairs nest; the outermost End
    // lands them. Reads see every write at once, inside a transaction too. A store that writes
    // nowhere needs neither (the defaults do nothing).
    virtual void BeginTransaction() {}
    virtual void EndTransaction() {}

    // Called by the engine once a frame, after every write of the frame (the Saves phase): a store
    // that keeps a file lands what it held back and tidies its journal here. Never game code.
    virtual void AfterFrame() {}
};

struct PrefEntry {
    std::string key;
    std::string kind;  // "int" or "float"
    double value = 0.0;
};

// Lists everything a store holds, for tools and the headless report. Game code never calls this: it
// reads the keys it knows through PreferenceStore, so a store stays swappable behind four operations.
class PreferenceListing {
public:
    virtual ~PreferenceListing() = default;
    // Sorted by key.
    virtual std::vector<PrefEntry> Entries() const = 0;
};

// The entries of a store that can list them (both engine stores can); empty for one that cannot.
std::vector<PrefEntry> ListPreferences(const PreferenceStore& store);

}  // namespace ff
