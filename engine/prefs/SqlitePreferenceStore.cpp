#include "engine/prefs/SqlitePreferenceStore.h"

#include <sqlite3.h>
#include <sys/stat.h>

#include <cerrno>
#include <cfloat>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <optional>
#include <system_error>
#include <utility>

#include "engine/core/Chars.h"
#include "engine/core/Log.h"
#include "engine/prefs/LogText.h"

namespace ff {
namespace {

constexpr const char* kCreateTable =
    "CREATE TABLE IF NOT EXISTS prefs("
    "key TEXT PRIMARY KEY, "
    "kind TEXT NOT NULL CHECK(kind IN ('int','float')), "
    "value NUMERIC NOT NULL)";
constexpr const char* kUpsert =
    "INSERT INTO prefs(key, kind, value) VALUES(?1, ?2, ?3) "
    "ON CONFLICT(key) DO UPDATE SET kind = excluded.kind, value = excluded.value";
constexpr const char* kSelectAll = "SELECT key, kind, value FROM prefs";

// Opening may wait a moment for the sqlite3 tool to finish a write; the game is not running frames yet.
constexpr int kOpenBusyTimeoutMs = 250;
// Closing waits a little longer for held-back writes: it is the last chance to save them.
constexpr int kCloseBusyTimeoutMs = 1000;
// Not SQLite result codes. NaN and infinities are values the game cannot read back from the file.
constexpr int kNotFiniteFailure = -1;
constexpr int kFileGoneFailure = -2;
constexpr int kUnpairedEndFailure = -3;
constexpr int kCheckpointFailure = -4;
// A hostile file could hold thousands of unreadable rows: the first few are named, the rest counted.
constexpr int kMaxRowReports = 5;
// Keys in error lines are cut so that a runaway key cannot flood the log.
constexpr std::size_t kMaxKeyInMessage = 64;

struct DbCloser {
    void operator()(sqlite3* db) const { sqlite3_close_v2(db); }
};
struct StmtFinalizer {
    void operator()(sqlite3_stmt* stmt) const { sqlite3_finalize(stmt); }
};
using DbHandle = std::unique_ptr<sqlite3, DbCloser>;
using StmtHandle = std::unique_ptr<sqlite3_stmt, StmtFinalizer>;

// A stored value read as a number, whichever storage class the row ended up with.
struct Number {
    bool integral = false;
    long long i = 0;
    double d = 0.0;
};

std::string_view Trim(std::string_view text) {
    constexpr std::string_view space = " \t\n\r\f\v";
    auto first = text.find_first_not_of(space);
    if (first == std::string_view::npos) return {};
    auto last = text.find_last_not_of(space);
    return text.substr(first, last - first + 1);
}

// Numbers typed as text into a column without numeric affinity, e.g. through the sqlite3 tool.
std::optional<Number> ParseNumber(std::string_view text) {
    text = Trim(text);
    if (text.size() > 1 && text.front() == '+' && text[1] != '-' && text[1] != '+') text.remove_prefix(1);
    if (text.empty()) return std::nullopt;
    const char* begin = text.data();
    const char* end = begin + text.size();
    long long i = 0;
    auto intResult = std::from_chars(begin, end, i);
    if (intResult.ec == std::errc() && intResult.ptr == end) return Number{true, i, 0.0};
    double d = 0.0;
    auto realResult = FromChars(begin, end, d);
    // from_chars also accepts "inf" and "nan", which SQLite itself would never read as numbers.
    if (realResult.ec == std::errc() && realResult.ptr == end && std::isfinite(d)) return Number{false, 0, d};
    return std::nullopt;
}

std::optional<Number> ReadNumber(sqlite3_stmt* stmt, int column) {
    switch (sqlite3_column_type(stmt, column)) {
        case SQLITE_INTEGER:
            return Number{true, sqlite3_column_int64(stmt, column), 0.0};
        case SQLITE_FLOAT:
            return Number{false, 0, sqlite3_column_double(stmt, column)};
        case SQLITE_TEXT: {
            auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, column));
            if (!text) return std::nullopt;
            return ParseNumber({text, static_cast<std::size_t>(sqlite3_column_bytes(stmt, column))});
        }
        default:
            return std::nullopt;
    }
}

std::optional<int> AsInt(const Number& n) {
    if (n.integral) {
        if (n.i < INT_MIN || n.i > INT_MAX) return std::nullopt;
        return static_cast<int>(n.i);
    }
    if (!std::isfinite(n.d) || std::trunc(n.d) != n.d) return std::nullopt;
    if (n.d < static_cast<double>(INT_MIN) || n.d > static_cast<double>(INT_MAX)) return std::nullopt;
    return static_cast<int>(n.d);
}

// A float row holds an approximation anyway, so any finite number within float range reads.
std::optional<float> AsFloat(const Number& n) {
    if (n.integral) return static_cast<float>(n.i);
    if (!std::isfinite(n.d) || std::fabs(n.d) > static_cast<double>(FLT_MAX)) return std::nullopt;
    return static_cast<float>(n.d);
}

std::string ShownKey(std::string_view key) {
    return prefs_text::Shown(key, kMaxKeyInMessage);
}

std::string ColumnText(sqlite3_stmt* stmt, int column) {
    auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, column));
    if (!text) return {};
    return {text, static_cast<std::size_t>(sqlite3_column_bytes(stmt, column))};
}

bool Prepare(sqlite3* db, const char* sql, StmtHandle& out, std::string& error) {
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr) != SQLITE_OK) {
        error = sqlite3_errmsg(db);
        sqlite3_finalize(stmt);
        return false;
    }
    out.reset(stmt);
    return true;
}

// Runs a statement and keeps the first column of its first row (a pragma's answer).
bool QueryText(sqlite3* db, const char* sql, std::string& answer, std::string& error) {
    StmtHandle stmt;
    if (!Prepare(db, sql, stmt, error)) return false;
    int rc = sqlite3_step(stmt.get());
    if (rc == SQLITE_ROW) {
        answer = ColumnText(stmt.get(), 0);
    } else if (rc != SQLITE_DONE) {
        error = sqlite3_errmsg(db);
        return false;
    }
    return true;
}

bool Exec(sqlite3* db, const char* sql, std::string& error) {
    char* message = nullptr;
    if (sqlite3_exec(db, sql, nullptr, nullptr, &message) != SQLITE_OK) {
        error = message ? message : sqlite3_errmsg(db);
        sqlite3_free(message);
        return false;
    }
    return true;
}

std::string DescribeFailure(sqlite3* db, const std::string& message) {
    if ((sqlite3_errcode(db) & 0xff) == SQLITE_CORRUPT) return "it is damaged (" + message + ")";
    return message;
}

// True when quick_check passes; otherwise `whyNot` names the first problem found.
bool QuickCheck(sqlite3* db, std::string& whyNot) {
    StmtHandle stmt;
    std::string error;
    if (!Prepare(db, "PRAGMA quick_check", stmt, error)) {
        whyNot = DescribeFailure(db, error);
        return false;
    }
    int rc;
    while ((rc = sqlite3_step(stmt.get())) == SQLITE_ROW) {
        std::string text = ColumnText(stmt.get(), 0);
        if (text == "ok") continue;
        // Skip the "*** in database main ***" heading that comes before the first problem.
        std::size_t start = 0;
        while (start < text.size() && text.compare(start, 3, "***") == 0) {
            std::size_t next = text.find('\n', start);
            start = next == std::string::npos ? text.size() : next + 1;
        }
        if (start >= text.size()) continue;
        whyNot = "it is damaged (" + text.substr(start, text.find('\n', start) - start) + ")";
        return false;
    }
    if (rc != SQLITE_DONE) {
        whyNot = DescribeFailure(db, sqlite3_errmsg(db));
        return false;
    }
    return true;
}

// A `prefs` table made by someone else must not be written into, nor may a database that holds
// anything but no prefs table (it belongs to another program). The constraints are not compared: a
// table made by hand with the same three columns works just as well.
bool CheckPrefsTable(sqlite3* db, bool emptyDatabase, std::string& whyNot) {
    StmtHandle objects;
    std::string error;
    if (!Prepare(db, "SELECT type FROM sqlite_schema WHERE name = 'prefs' COLLATE NOCASE", objects, error)) {
        whyNot = error;
        return false;
    }
    bool haveTable = false;
    int rc;
    while ((rc = sqlite3_step(objects.get())) == SQLITE_ROW) {
        std::string type = ColumnText(objects.get(), 0);
        if (type == "table") {
            haveTable = true;
        } else if (type != "trigger") {
            whyNot = "it holds a " + type + " named prefs where the prefs table belongs";
            return false;
        }
    }
    if (rc != SQLITE_DONE) {
        whyNot = sqlite3_errmsg(db);
        return false;
    }
    if (!haveTable) {
        if (emptyDatabase) return true;
        whyNot = "it is a database of another program (it has no prefs table)";
        return false;
    }

    StmtHandle columns;
    if (!Prepare(db, "SELECT name, type, pk FROM pragma_table_info('prefs') ORDER BY cid", columns, error)) {
        whyNot = error;
        return false;
    }
    static constexpr const char* expected[] = {"key", "kind", "value"};
    int count = 0;
    bool shapeOk = true;
    while ((rc = sqlite3_step(columns.get())) == SQLITE_ROW) {
        if (count < 3) {
            std::string name = ColumnText(columns.get(), 0);
            std::string type = ColumnText(columns.get(), 1);
            int pk = sqlite3_column_int(columns.get(), 2);
            bool isKey = count == 0;
            if (sqlite3_stricmp(name.c_str(), expected[count]) != 0) shapeOk = false;
            if (pk != (isKey ? 1 : 0)) shapeOk = false;
            if (isKey && sqlite3_stricmp(type.c_str(), "TEXT") != 0) shapeOk = false;
        }
        ++count;
    }
    if (rc != SQLITE_DONE) {
        whyNot = sqlite3_errmsg(db);
        return false;
    }
    if (!shapeOk || count != 3) {
        whyNot = "its prefs table has the wrong shape (expected columns key TEXT PRIMARY KEY, kind, value)";
        return false;
    }
    return true;
}

}  // namespace

std::unique_ptr<SqlitePreferenceStore> SqlitePreferenceStore::Open(const std::string& path,
                                                                   std::string& whyNot) {
    if (path.empty()) {
        whyNot = "no file name given";
        return nullptr;
    }
    struct stat info {};
    bool exists = false;
    if (::stat(path.c_str(), &info) == 0) {
        if (S_ISDIR(info.st_mode)) {
            whyNot = "it is a folder, not a file";
            return nullptr;
        }
        if (!S_ISREG(info.st_mode)) {
            whyNot = "it is not a regular file";
            return nullptr;
        }
        exists = true;
    } else if (errno != ENOENT) {
        whyNot = std::strerror(errno);
        return nullptr;
    }

    // The lock comes first for a file that exists: a game on a hard link of a save another game plays on
    // must not even read it (SQLite would look for that game's log beside the other name). Taking it
    // writes nothing, and it is declared before the connection so that it goes after it.
    SaveLock::Outcome lockOutcome = SaveLock::Outcome::Failed;
    std::unique_ptr<SaveLock> lock;
    if (exists && !(lock = SaveLock::Acquire(path, lockOutcome, whyNot))) return nullptr;

    // This SQLite reads "file:..." names as URIs with options, and ":memory:" as no file at all; a
    // path from the command line must stay a plain path.
    std::string fileName = path.front() == '/' ? path : "./" + path;
    // An existing file is never created anew: if it vanishes meanwhile, that is an error, not a new file.
    int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX | (exists ? 0 : SQLITE_OPEN_CREATE);
    sqlite3* rawDb = nullptr;
    int rc = sqlite3_open_v2(fileName.c_str(), &rawDb, flags, nullptr);
    DbHandle db(rawDb);
    if (rc != SQLITE_OK) {
        whyNot = rawDb ? sqlite3_errmsg(rawDb) : sqlite3_errstr(rc);
        return nullptr;
    }
    sqlite3_extended_result_codes(db.get(), 1);
    std::error_code ignored;
    std::string absolutePath = std::filesystem::absolute(path, ignored).string();
    if (::stat(absolutePath.c_str(), &info) != 0) {
        whyNot = std::strerror(errno);
        return nullptr;
    }
    // SQLite quietly opens a write-protected file read-only; every later write would fail.
    if (sqlite3_db_readonly(db.get(), "main") == 1) {
        whyNot = "the file is read-only";
        return nullptr;
    }
    sqlite3_busy_timeout(db.get(), kOpenBusyTimeoutMs);

    // Nothing may be written before these pass: reading the schema reads the header (a file that is
    // not a database fails here), quick_check finds damage, and a file of another program is refused.
    std::string answer;
    std::string error;
    if (!QueryText(db.get(), "SELECT count(*) FROM sqlite_schema", answer, error)) {
        whyNot = DescribeFailure(db.get(), error);
        return nullptr;
    }
    if (!QuickCheck(db.get(), whyNot) || !CheckPrefsTable(db.get(), answer == "0", whyNot)) return nullptr;

    // A new file: SQLite has just made it, and another game may have made it at the same moment.
    if (!lock && !(lock = SaveLock::Acquire(absolutePath, lockOutcome, whyNot))) return nullptr;

    const SaveJournal journal = PlatformSaveJournal();
    const std::string journalMode = std::string("PRAGMA journal_mode=") + journal.mode;
    if (!QueryText(db.get(), journalMode.c_str(), answer, error)) {
        whyNot = error;
        return nullptr;
    }
    if (sqlite3_stricmp(answer.c_str(), journal.mode) != 0) {
        Log::Info("prefs: " + path + " stays in journal mode " + answer + " (" + journal.mode +
                  " unavailable)");
    }
    const bool walMode = sqlite3_stricmp(answer.c_str(), "wal") == 0;
    std::string pragmas = std::string("PRAGMA synchronous=") + journal.synchronous +
                          "; PRAGMA journal_size_limit=" + std::to_string(journal.sizeLimitBytes) + ";";
    if (!Exec(db.get(), pragmas.c_str(), error) || !Exec(db.get(), kCreateTable, error)) {
        whyNot = error;
        return nullptr;
    }

    StmtHandle upsert;
    StmtHandle select;
    if (!Prepare(db.get(), kUpsert, upsert, error) || !Prepare(db.get(), kSelectAll, select, error)) {
        whyNot = "its prefs table cannot be used (" + error + ")";
        return nullptr;
    }
    std::unique_ptr<SqlitePreferenceStore> store(
        new SqlitePreferenceStore(path, db.release(), upsert.release()));
    store->_absolutePath = absolutePath;
    store->_device = info.st_dev;
    store->_inode = info.st_ino;
    store->_journal = journal;
    store->_walMode = walMode;
    // The store checkpoints by itself, so SQLite's automatic checkpoint (at 1,000 pages) stands down.
    if (walMode && journal.checkpointAfterQuietFrames > 0) {
        sqlite3_wal_hook(store->_db, &SqlitePreferenceStore::OnLogCommit, store.get());
    }
    if (!store->LoadAll(select.get())) {
        whyNot = sqlite3_errmsg(store->_db);
        return nullptr;
    }
    // From here on no frame waits for the file: a write it cannot take now is held back.
    sqlite3_busy_timeout(store->_db, 0);
    store->_lock = std::move(lock);
    return store;
}

SqlitePreferenceStore::SqlitePreferenceStore(std::string path, sqlite3* db, sqlite3_stmt* upsert)
    : _path(std::move(path)), _db(db), _upsert(upsert) {}

SqlitePreferenceStore::~SqlitePreferenceStore() {
    if (_transactionDepth > 0) {
        // Half an event must not reach the file: the open transaction's writes stay unsaved.
        Log::Error("prefs: a transaction of " + std::to_string(_open.size()) +
                   " writes was still open when " + _path + " closed; it is not saved");
    }
    // A quit that already waited for the file in vain does not wait a second time.
    bool saved = _waitedInVain ? SaveHeldBack() : Flush();
    if (!saved) {
        std::string keys;
        for (std::size_t i = 0; i < _heldBack.size() && i < 3; ++i) {
            keys += (i ? ", '" : "'") + ShownKey(_heldBack[i]) + "'";
        }
        if (_heldBack.size() > 3) keys += ", ...";
        Log::Error("prefs: " + std::to_string(_heldBack.size()) + " saves never reached " + _path + " (" +
                   _heldBackReason + ") and are lost: " + keys);
    }
    sqlite3_finalize(_upsert);
    sqlite3_close_v2(_db);
    // The lock goes last, once nothing of this game can touch the file any more.
    _lock.reset();
}

bool SqlitePreferenceStore::LoadAll(sqlite3_stmt* select) {
    int rc;
    int unreadable = 0;
    while ((rc = sqlite3_step(select)) == SQLITE_ROW) {
        if (sqlite3_column_type(select, 0) == SQLITE_NULL) continue;
        std::string key = ColumnText(select, 0);
        std::string kind = ColumnText(select, 1);
        std::optional<Number> number = ReadNumber(select, 2);
        // Rows that do not read as their kind are left out (and left as they are in the file), so the
        // game sees its default for them.
        if (kind == "int") {
            if (auto value = number ? AsInt(*number) : std::nullopt) {
                _cache.SetInt(key, *value);
                continue;
            }
        } else if (kind == "float") {
            if (auto value = number ? AsFloat(*number) : std::nullopt) {
                _cache.SetFloat(key, *value);
                continue;
            }
        }
        if (++unreadable > kMaxRowReports) continue;
        std::string value = prefs_text::Shown(ColumnText(select, 2), 32);
        Log::Error("prefs: '" + ShownKey(key) + "' in " + _path + " does not read as kind '" +
                   ShownKey(kind) + "' (its value is '" + value + "'); the game uses its default for it");
    }
    if (unreadable > kMaxRowReports) {
        Log::Error("prefs: " + std::to_string(unreadable - kMaxRowReports) + " more rows in " + _path +
                   " do not read as their kind; the game uses its defaults for them");
    }
    return rc == SQLITE_DONE;
}

int SqlitePreferenceStore::GetInt(std::string_view key, int defaultValue) {
    return _cache.GetInt(key, defaultValue);
}

float SqlitePreferenceStore::GetFloat(std::string_view key, float defaultValue) {
    return _cache.GetFloat(key, defaultValue);
}

void SqlitePreferenceStore::SetInt(std::string_view key, int value) {
    _cache.SetInt(key, value);
    Write(key);
}

void SqlitePreferenceStore::SetFloat(std::string_view key, float value) {
    _cache.SetFloat(key, value);
    Write(key);
}

std::vector<PrefEntry> SqlitePreferenceStore::Entries() const {
    return _cache.Entries();
}

bool SqlitePreferenceStore::StillOurFile() const {
    struct stat info {};
    if (::stat(_absolutePath.c_str(), &info) != 0) return false;
    return info.st_dev == _device && info.st_ino == _inode;
}

namespace {

// The newest value of a key takes the place of its older one at the back of the line.
void MoveToBack(std::vector<std::string>& line, std::string_view key) {
    for (auto it = line.begin(); it != line.end(); ++it) {
        if (*it == key) {
            line.erase(it);
            break;
        }
    }
    line.emplace_back(key);
}

}  // namespace

void SqlitePreferenceStore::Write(std::string_view key) {
    _waitedInVain = false;
    if (_transactionDepth > 0) {
        MoveToBack(_open, key);
        return;
    }
    MoveToBack(_heldBack, key);
    Land();
}

void SqlitePreferenceStore::BeginTransaction() {
    ++_transactionDepth;
}

void SqlitePreferenceStore::EndTransaction() {
    if (_transactionDepth == 0) {
        if (_reportedFailures.insert(kUnpairedEndFailure).second) {
            Log::Error("prefs: a transaction was ended that was never begun; ignored");
        }
        return;
    }
    if (--_transactionDepth > 0) return;
    _waitedInVain = false;
    for (const std::string& key : _open) MoveToBack(_heldBack, key);
    _open.clear();
    Land();
}

void SqlitePreferenceStore::AfterFrame() {
    if (!_heldBack.empty() && --_framesToRetry <= 0 && !Land()) _framesToRetry = kRetryFrames;
    if (_logPages > 0 && ++_quietFrames >= _journal.checkpointAfterQuietFrames) Checkpoint();
}

int SqlitePreferenceStore::OnLogCommit(void* store, sqlite3*, const char*, int pages) {
    static_cast<SqlitePreferenceStore*>(store)->_logPages = pages;
    return SQLITE_OK;
}

void SqlitePreferenceStore::Landed() {
    _quietFrames = -1;  // the frame that wrote is not a quiet one: its AfterFrame brings this to 0
    if (_logPages >= _journal.checkpointAtLogPages) Checkpoint();
}

bool SqlitePreferenceStore::Flush() {
    if (!_heldBack.empty()) {
        sqlite3_busy_timeout(_db, kCloseBusyTimeoutMs);
        bool saved = Land();
        sqlite3_busy_timeout(_db, 0);
        _waitedInVain = !saved;
    }
    if (_logPages > 0) Checkpoint();
    return _heldBack.empty();
}

bool SqlitePreferenceStore::Land() {
    if (_heldBack.empty()) return true;
    auto attempt = [this] {
        if (_heldBack.size() > 1) return SaveHeldBack();
        SaveResult result = SaveOne(_heldBack.front());
        if (result == SaveResult::Failed) return false;
        if (_holding) Log::Info("prefs: 1 held-back save reached " + _path);
        _heldBack.clear();
        return true;
    };
    bool landed = attempt();
    // On a full disk the log itself may hold the space the write needs: fold it in and try once more.
    if (!landed && _logPages > 0 && Checkpoint()) landed = attempt();
    if (landed) Landed();
    _holding = !landed;
    if (landed) _framesToRetry = 0;
    return landed;
}

bool SqlitePreferenceStore::Checkpoint() {
    if (!StillOurFile()) return false;
    int rc = sqlite3_wal_checkpoint_v2(_db, "main", SQLITE_CHECKPOINT_TRUNCATE, nullptr, nullptr);
    if (rc == SQLITE_OK) {
        _logPages = 0;
        return true;
    }
    // A reader (the sqlite3 tool) holding the log, or a disk too full for the file to grow: the log
    // keeps the writes safe meanwhile, and the next frame tries again.
    if (_reportedFailures.insert(kCheckpointFailure).second) {
        Log::Info("prefs: cannot fold the log of " + _path + " into the file now (" + sqlite3_errmsg(_db) +
                  "); trying again after later frames");
    }
    return false;
}

bool SqlitePreferenceStore::Savable(std::string_view key) {
    const MemoryPreferenceStore::Value* value = _cache.Find(key);
    if (!value) return false;
    const float* floatValue = std::get_if<float>(value);
    if (floatValue && !std::isfinite(*floatValue)) {
        ReportFailure(kNotFiniteFailure, key, "the value is not a finite number", false);
        return false;
    }
    if (key.size() > static_cast<std::size_t>(INT_MAX)) {
        ReportFailure(SQLITE_TOOBIG, key, "the key is too long", false);
        return false;
    }
    return true;
}

int SqlitePreferenceStore::Upsert(std::string_view key, std::string& reason) {
    const MemoryPreferenceStore::Value& value = *_cache.Find(key);
    const float* floatValue = std::get_if<float>(&value);
    // A null data pointer (an empty view) would bind SQL NULL, and NULL keys never collide.
    const char* keyText = key.empty() ? "" : key.data();
    int rc = sqlite3_bind_text(_upsert, 1, keyText, static_cast<int>(key.size()), SQLITE_TRANSIENT);
    if (rc == SQLITE_OK) rc = sqlite3_bind_text(_upsert, 2, floatValue ? "float" : "int", -1, SQLITE_STATIC);
    if (rc == SQLITE_OK) {
        rc = floatValue ? sqlite3_bind_double(_upsert, 3, static_cast<double>(*floatValue))
                        : sqlite3_bind_int64(_upsert, 3, std::get<int>(value));
    }
    if (rc == SQLITE_OK) {
        rc = sqlite3_step(_upsert);
        if (rc != SQLITE_DONE) reason = sqlite3_errmsg(_db);
    } else {
        reason = sqlite3_errstr(rc);
    }
    sqlite3_reset(_upsert);
    sqlite3_clear_bindings(_upsert);
    return rc;
}

SqlitePreferenceStore::SaveResult SqlitePreferenceStore::SaveOne(std::string_view key) {
    if (!Savable(key)) return SaveResult::Unsavable;
    if (!StillOurFile()) {
        _heldBackReason = "the file was removed or replaced";
        ReportFailure(kFileGoneFailure, key, _heldBackReason, true);
        return SaveResult::Failed;
    }
    std::string reason;
    int rc = Upsert(key, reason);
    if (rc == SQLITE_DONE) return SaveResult::Saved;
    // Some failures (a full disk, an I/O error) leave the implicit transaction open.
    if (!sqlite3_get_autocommit(_db)) sqlite3_exec(_db, "ROLLBACK", nullptr, nullptr, nullptr);
    _heldBackReason = reason;
    ReportFailure(rc, key, reason, true);
    return SaveResult::Failed;
}

bool SqlitePreferenceStore::SaveHeldBack() {
    if (_heldBack.empty()) return true;
    const std::string& first = _heldBack.front();
    if (!StillOurFile()) {
        _heldBackReason = "the file was removed or replaced";
        ReportFailure(kFileGoneFailure, first, _heldBackReason, true);
        return false;
    }
    // One transaction: the held-back writes land together or not at all, never a newer without an older.
    int rc = sqlite3_exec(_db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
    std::string reason;
    std::string failedKey = first;
    if (rc != SQLITE_OK) {
        reason = sqlite3_errmsg(_db);
    } else {
        for (const std::string& key : _heldBack) {
            if (!Savable(key)) continue;
            rc = Upsert(key, reason);
            if (rc != SQLITE_DONE) {
                failedKey = key;
                break;
            }
            rc = SQLITE_OK;
        }
        if (rc == SQLITE_OK) {
            rc = sqlite3_exec(_db, "COMMIT", nullptr, nullptr, nullptr);
            if (rc != SQLITE_OK) reason = sqlite3_errmsg(_db);
        }
    }
    if (rc != SQLITE_OK) {
        if (!sqlite3_get_autocommit(_db)) sqlite3_exec(_db, "ROLLBACK", nullptr, nullptr, nullptr);
        _heldBackReason = reason;
        ReportFailure(rc, failedKey, reason, true);
        return false;
    }
    if (_holding)
        Log::Info("prefs: " + std::to_string(_heldBack.size()) + " held-back saves reached " + _path);
    _heldBack.clear();
    return true;
}

void SqlitePreferenceStore::ReportFailure(int failureKind, std::string_view key, std::string_view reason,
                                          bool heldBack) {
    // A game may write a key every frame: one line per kind of failure says enough.
    if (!_reportedFailures.insert(failureKind).second) return;
    if (heldBack) {
        Log::Error("prefs: cannot save '" + ShownKey(key) + "' to " + _path + " now (" + std::string(reason) +
                   "); saves are held back in order and written when the file takes them");
    } else {
        Log::Error("prefs: cannot save '" + ShownKey(key) + "' to " + _path + " (" + std::string(reason) +
                   "); the value is kept for this session only");
    }
}

}  // namespace ff
