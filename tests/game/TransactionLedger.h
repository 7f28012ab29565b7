// A preference store that passes everything to another one and notes how the writes were grouped: each
// outermost transaction is one entry with every key written inside it, and a write outside any
// transaction is an entry of its own. Installed for the span of a test, it shows which writes the game
// lands as one event.
#pragma once

#include <set>
#include <string>
#include <vector>

#include "engine/prefs/Prefs.h"

namespace fortfall::test {

class TransactionLedger final : public ff::PreferenceStore {
public:
    struct Entry {
        bool transaction = false;
        std::set<std::string> keys;
    };

    explicit TransactionLedger(ff::PreferenceStore& inner) : _inner(inner), _before(&ff::Prefs::Store()) {
        ff::Prefs::Install(this);
    }
    ~TransactionLedger() override { ff::Prefs::Install(_before); }

    int GetInt(std::string_view key, int defaultValue) override { return _inner.GetInt(key, defaultValue); }
    float GetFloat(std::string_view key, float defaultValue) override {
        return _inner.GetFloat(key, defaultValue);
    }
    void SetInt(std::string_view key, int value) override {
        Note(key);
        _inner.SetInt(key, value);
    }
    void SetFloat(std::string_view key, float value) override {
        Note(key);
        _inner.SetFloat(key, value);
    }
    void BeginTransaction() override {
        if (_depth++ == 0) entries.push_back({true, {}});
    }
    void EndTransaction() override { --_depth; }

    // The entries that wrote `key`.
    std::vector<Entry> With(const std::string& key) const {
        std::vector<Entry> out;
        for (const Entry& e : entries) {
            if (e.keys.count(key)) out.push_back(e);
        }
        return out;
    }

    std::vector<Entry> entries;

private:
    void Note(std::string_view key) {
        if (_depth == 0) entries.push_back({false, {}});
        entries.back().keys.emplace(key);
    }

    ff::PreferenceStore& _inner;
    ff::PreferenceStore* _before;
    int _depth = 0;
};

}  // namespace fortfall::test
