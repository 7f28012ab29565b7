// Small helpers for the preference tests: a private temporary folder, raw file access and environment
// overrides that are undone when the test ends.
#pragma once

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

#include "engine/prefs/SqlitePreferenceStore.h"
#include "tests/support/ScopedEnv.h"

namespace ff::prefs_test {

class TempDir {
public:
    TempDir() {
        std::string pattern = (std::filesystem::temp_directory_path() / "fortfall-prefs-XXXXXX").string();
        if (::mkdtemp(pattern.data())) _path = pattern;
    }
    ~TempDir() {
        std::error_code ignored;
        if (!_path.empty()) std::filesystem::remove_all(_path, ignored);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    bool Ok() const { return !_path.empty(); }
    const std::string& Path() const { return _path; }
    std::string File(const std::string& name) const { return _path + "/" + name; }

    // Everything in the folder, so a test can see that no journal or lock file was left behind.
    std::vector<std::string> Names() const {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(_path)) {
            names.push_back(entry.path().filename().string());
        }
        std::sort(names.begin(), names.end());
        return names;
    }

private:
    std::string _path;
};

inline std::string ReadBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline void WriteBytes(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

inline unsigned Mode(const std::string& path) {
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0) return 0;
    return info.st_mode & 07777;
}

using fortfall::test::ScopedEnv;

// A second connection to a preference file, standing in for the sqlite3 command-line tool.
class RawDb {
public:
    explicit RawDb(const std::string& path) {
        if (sqlite3_open_v2(path.c_str(), &_db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) !=
            SQLITE_OK) {
            sqlite3_close(_db);
            _db = nullptr;
        }
    }
    ~RawDb() { sqlite3_close(_db); }
    RawDb(const RawDb&) = delete;
    RawDb& operator=(const RawDb&) = delete;

    bool Ok() const { return _db != nullptr; }
    // Empty on success, else SQLite's message.
    std::string Exec(const std::string& sql) {
        char* message = nullptr;
        if (sqlite3_exec(_db, sql.c_str(), nullptr, nullptr, &message) == SQLITE_OK) return {};
        std::string error = message ? message : "unknown error";
        sqlite3_free(message);
        return error.empty() ? "unknown error" : error;
    }
    // The first column of the first row, as text.
    std::string Query(const std::string& sql) {
        sqlite3_stmt* stmt = nullptr;
        std::string answer;
        if (sqlite3_prepare_v2(_db, sql.c_str(), -1, &stmt, nullptr) == SQLITE_OK &&
            sqlite3_step(stmt) == SQLITE_ROW) {
            if (auto* text = sqlite3_column_text(stmt, 0)) answer = reinterpret_cast<const char*>(text);
        } else {
            answer = std::string("error: ") + sqlite3_errmsg(_db);
        }
        sqlite3_finalize(stmt);
        return answer;
    }

private:
    sqlite3* _db = nullptr;
};

// A fresh folder per test with one save file in it, opened as the game opens it.
class SqliteSaveTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(dir.Ok()); }

    std::unique_ptr<SqlitePreferenceStore> Open() {
        std::string whyNot;
        auto store = SqlitePreferenceStore::Open(Path(), whyNot);
        EXPECT_TRUE(store) << whyNot;
        return store;
    }
    std::string Path() const { return dir.File("prefs.sqlite"); }

    TempDir dir;
};

}  // namespace ff::prefs_test
