// Preferences kept in one SQLite file: read from an in-memory copy (cheap enough to read every frame)
// and written through to disk at once, each write its own committed transaction.
#pragma once

#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "engine/prefs/MemoryPreferenceStore.h"
#include "engine/prefs/PreferenceStore.h"

struct sqlite3;
struct sqlite3_stmt;

namespace ff {

class SqlitePreferenceStore final : public PreferenceStore, public PreferenceListing {
public:
    // Opens the file at `path`, creating it if it does not exist (its folder must). Every check runs
    // before anything is written, so a file that is not ours, is damaged or has a foreign `prefs`
    // table is left exactly as it was: the result is then null and `whyNot` says why.
    static std::unique_ptr<SqlitePreferenceStore> Open(const std::string& path, std::string& whyNot);

    ~SqlitePreferenceStore() override;
    SqlitePreferenceStore(const SqlitePreferenceStore&) = delete;
    SqlitePreferenceStore& operator=(const SqlitePreferenceStore&) = delete;

    int GetInt(std::string_view key, int defaultValue = 0) override;
    void SetInt(std::string_view key, int value) override;
    float GetFloat(std::string_view key, float defaultValue = 0.0f) override;
    void SetFloat(std::string_view key, float value) override;

    std::vector<PrefEntry> Entries() const override;

    const std::string& Path() const { return _path; }

private:
    SqlitePreferenceStore(std::string path, sqlite3* db, sqlite3_stmt* upsert);

    // SQLite in WAL mode goes on writing into a file that was deleted or replaced, so that every later
    // write would be lost without a word; the store checks the path still names the file it opened.
    bool StillOurFile() const;

    enum class SaveResult { Saved, Failed, Unsavable };

    bool LoadAll(sqlite3_stmt* select);
    // Writes the cached value of `key` to disk; a failure is reported before this returns.
    SaveResult Save(std::string_view key);
    void SaveWithRetries(std::string_view key);
    void ReportFailure(int failureKind, std::string_view key, std::string_view reason);

    std::string _path;
    std::string _absolutePath;
    std::uint64_t _device = 0;
    std::uint64_t _inode = 0;
    sqlite3* _db = nullptr;
    sqlite3_stmt* _upsert = nullptr;
    MemoryPreferenceStore _cache;
    // Keys whose latest value is only in memory; retried after the next write that succeeds, so a
    // passing failure (the file locked by the sqlite3 tool, a full disk) costs nothing on disk.
    std::set<std::string, std::less<>> _unsaved;
    std::set<int> _reportedFailures;
};

}  // namespace ff
