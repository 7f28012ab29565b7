// Preferences kept in one SQLite file: read from an in-memory copy (cheap enough to read every frame)
// and written through to disk at once, each write (or each transaction of writes) its own committed
// SQLite transaction. A write never waits for the file: one the file cannot take now (another program
// holding it, a full disk) is held back, whole transactions in order, and lands with a later write, at
// the next retry after a frame, or when the store closes; reads see it at once all the same. After
// every frame that landed writes the write-ahead log is folded into the file and cut back
// (SaveJournal). One running game owns a file at a time.
#pragma once

#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "engine/prefs/MemoryPreferenceStore.h"
#include "engine/prefs/PreferenceStore.h"
#include "engine/prefs/SaveJournal.h"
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

    // Pairs nest; the outermost End lands every write since the outermost Begin in one SQLite
    // transaction, or holds them back whole when the file cannot take them now.
    void BeginTransaction() override;
    void EndTransaction() override;
    // Retries held-back writes (every kRetryFrames frames while no new write takes them along), then
    // folds the log into the file once a batch of writes has ended (SaveJournal).
    void AfterFrame() override;

    std::vector<PrefEntry> Entries() const override;

    // For quitting: lands the held-back writes, waiting up to a second for the file to be free, and
    // folds the log into the file. True when nothing is held back afterwards. Writes of a transaction
    // still open are not landed: only whole transactions reach the file.
    bool Flush();
    // Keys whose latest value is held back, oldest first.
    const std::vector<std::string>& HeldBack() const { return _heldBack; }

    const std::string& Path() const { return _path; }

    // Frames held-back writes wait between two tries (a quarter of a second at 60 frames a second):
    // a file another program holds, or a full disk, is not hammered every frame.
    static constexpr int kRetryFrames = 15;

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
    // Writes every key of `_heldBack` in one transaction; false (reported) when the file does not take it.
    bool SaveHeldBack();
    // Lands `_heldBack`: the one key alone, or all of them together.
    bool Land();
    // Folds the write-ahead log into the file and cuts it to nothing; false while a reader holds it.
    bool Checkpoint();
    // After each commit: how many pages the log holds.
    static int OnLogCommit(void* store, sqlite3* db, const char* name, int pages);
    void Landed();
    void ReportFailure(int failureKind, std::string_view key, std::string_view reason, bool heldBack);

    std::string _path;
    std::string _absolutePath;
    std::uint64_t _device = 0;
    std::uint64_t _inode = 0;
    sqlite3* _db = nullptr;
    sqlite3_stmt* _upsert = nullptr;
    std::unique_ptr<SaveLock> _lock;
    MemoryPreferenceStore _cache;
    SaveJournal _journal;
    bool _walMode = false;
    // Whole transactions the file has not taken yet, oldest first; while this is not empty every write
    // goes through it, so no write lands before an older one.
    std::vector<std::string> _heldBack;
    // Keys written inside the transaction still open.
    std::vector<std::string> _open;
    int _transactionDepth = 0;
    std::string _heldBackReason;
    // Whether a landing has failed since the queue last emptied (its success is then worth a line).
    bool _holding = false;
    bool _waitedInVain = false;
    // Pages in the write-ahead log (SQLite says after each commit), and frames since the last landing.
    int _logPages = 0;
    int _quietFrames = 0;
    int _framesToRetry = 0;
    std::set<int> _reportedFailures;
};

}  // namespace ff
