// Helpers for the scene-data tests: a private asset folder in the temporary directory.
#pragma once

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>

namespace ff::data_test {

// Owns one folder on disk for its lifetime. It cannot be copied, because two owners would both
// delete the same folder.
class TempAssets {
public:
    TempAssets() {
        std::string pattern = (std::filesystem::temp_directory_path() / "fortfall-scenes-XXXXXX").string();
        // mkdtemp writes the unique name over the X's in this buffer. On failure _path stays
        // empty, which Ok reports and the destructor checks.
        if (::mkdtemp(pattern.data())) _path = pattern;
    }
    ~TempAssets() {
        std::error_code ignored;
        // The error_code overload reports failure without throwing filesystem errors, and
        // remove_all deletes symlinks without following them.
        if (!_path.empty()) std::filesystem::remove_all(_path, ignored);
    }
    TempAssets(const TempAssets&) = delete;
    TempAssets& operator=(const TempAssets&) = delete;

    bool Ok() const { return !_path.empty(); }
    const std::string& Path() const { return _path; }
    std::string File(const std::string& name) const { return _path + "/" + name; }

    // Writes `text` to `name`, making its folders.
    void Write(const std::string& name, const std::string& text) const {
        std::filesystem::path file = File(name);
        std::filesystem::create_directories(file.parent_path());
        std::ofstream out(file, std::ios::binary | std::ios::trunc);
        out << text;
    }

private:
    std::string _path;
};

}  // namespace ff::data_test
