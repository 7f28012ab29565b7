// Preferences kept in one SQLite file: read from an in-memory copy (cheap enough to read every frame)
// and written through to disk at once, each write its own committed transaction. A write never waits
// for the file: one the file cannot take now (another program holding it) is held back, in order, and
// lands with a later write or when the store closes. One running game owns a file at a time.
#pragma once

#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "engine/prefs/MemoryPreferenceStore.h"
#include "engine/prefs/PreferenceStore.h"
#include "engine/prefs/SaveLock.h"

struct sqlite3;
struct sqlite3_stmt;

namespace ff {

class SqlitePreferenceStore final : public PreferenceStore, public PreferenceListing {
public:
    // Opens the file at `path`, creating it if it does not exist (its folder must). Every check runs
    // before anything is written, so a file that is not ours, is damaged, belongs to another program
    // or is open in another running game is left exactly as it was: the result is then null and
    // `whyNot` says why.
    static std::unique_ptr<SqlitePreferenceStore> Open(const std::string& path, std::string& whyNot);

    // Lands what is held back (waiting a moment for the file), then closes; what still cannot land is
    // reported as lost in one line.
    ~SqlitePreferenceStore() override;
    SqlitePreferenceStore(const SqlitePreferenceStore&) = delete;
    SqlitePreferenceStore& operator=(const SqlitePreferenceStore&) = delete;

    int GetInt(std::string_view key, int defaultValue = 0) override;
    void SetInt(std::string_view key, int value) override;
    float GetFloat(std::string_view key, float defaultValue = 0.0f) override;
    void SetFloat(std::string_view key, float value) override;

    std::vector<PrefEntry> Entries() const override;

    // For quitting: lands the held-back writes, waiting up to a second for the file to be free. True
    // when nothing is held back afterwards.
    bool Flush();
    // Keys whose latest value is held back, oldest first.
    const std::vector<std::string>& HeldBack() const { return _heldBack; }

    const std::string& Path() const { return _path; }

private:
    SqlitePreferenceStore(std::string path, sqlite3* db, sqlite3_stmt* upsert);

    // SQLite in WAL mode goes on writing into a file that was deleted or replaced, so that every later
    // write would be lost without a word; the store checks the path still names the file it opened.
    bool StillOurFile() const;

    enum class SaveResult { Saved, Failed, Unsavable };

    bool LoadAll(sqlite3_stmt* select);
    void Write(std::string_view key);
    // The cached value of `key` can go to disk at all (NaN and infinities cannot); reports it if not.
    bool Savable(std::string_view key);
    // Binds and runs the upsert for the cached value of `key`; on failure `reason` says why.
    int Upsert(std::string_view key, std::string& reason);
    SaveResult SaveOne(std::string_view key);
    // Writes every held-back key in one transaction; false (reported) when the file does not take it.
    bool SaveHeldBack();
    void ReportFailure(int failureKind, std::string_view key, std::string_view reason, bool heldBack);

    std::string _path;
    std::string _absolutePath;
    std::uint64_t _device = 0;
    std::uint64_t _inode = 0;
    sqlite3* _db = nullptr;
    sqlite3_stmt* _upsert = nullptr;
    std::unique_ptr<SaveLock> _lock;
    MemoryPreferenceStore _cache;
    // While this is not empty every write goes through it, so no write lands before an older one.
    std::vector<std::string> _heldBack;
    std::string _heldBackReason;
    bool _waitedInVain = false;
    std::set<int> _reportedFailures;
};

}  // namespace ff
