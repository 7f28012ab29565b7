// Rendered clips kept on disk between runs, so a start that finds them does not synthesise them again.
// One file per clip, named by the clip and the key of its definition (Score::Key); a new one is written
// to a temporary file and renamed into place, so games and tests running side by side never read half a
// file. A file that does not hold what its name promises (cut short, damaged, written by something
// else) is told apart from a missing one, so the caller can say so and render the clip again.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

#include "engine/audio/ClipData.h"

namespace ff {

class ClipCache {
public:
    explicit ClipCache(std::filesystem::path folder) : _folder(std::move(folder)) {}

    // $XDG_CACHE_HOME/fortfall, else $HOME/.cache/fortfall; empty when neither is set to an absolute path.
    static std::filesystem::path DefaultFolder();

    const std::filesystem::path& folder() const { return _folder; }
    std::filesystem::path PathOf(std::string_view name, uint64_t key) const;

    enum class Lookup { Hit, Miss, Damaged };
    // Hit fills `clip`; Damaged says why in `problem` (a file is there but is not the clip).
    Lookup Load(std::string_view name, uint64_t key, ClipData& clip, std::string& problem) const;
    // Writes the clip under `key` (making the folder when needed) and removes the clip's files kept
    // under other keys. False with `problem` set when it cannot be written.
    bool Store(const ClipData& clip, uint64_t key, std::string& problem) const;

private:
    std::filesystem::path _folder;
};

}  // namespace ff
