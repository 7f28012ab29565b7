// Files the game reads and writes that someone else may have put there: scene files, the side files
// beside the save, the files named on the command line. Only regular files: every open is
// non-blocking and never follows a link in the last part of the name (callers resolve first), and the
// kind is checked on the open file, so a FIFO cannot hang the game, a device cannot flood it and a
// folder is not mistaken for a file. Reads stop at a size limit. Every refusal says why in a few words
// ("it is not a regular file"), for the caller's one line.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace ff {

enum class FileRead { Read, Missing, Refused };

// Reads `path` whole, at most `maxBytes` of it.
FileRead ReadRegularFile(const std::string& path, std::size_t maxBytes, std::string& text,
                         std::string& whyNot);

// Replaces what `path` holds with `bytes` (`append`: adds them at its end), creating it (mode 0644, less
// the umask) when it is missing. A path that is not a regular file is refused before anything changes.
bool WriteRegularFile(const std::string& path, std::string_view bytes, bool append, std::string& whyNot);

// Opens `path` for appending, created when missing, for a writer that keeps it open: a file
// descriptor (close-on-exec), or -1 with `whyNot`.
int OpenRegularFileToAppend(const std::string& path, std::string& whyNot);

// Where a file kept in its own folder (`folder/name`, such as the side files beside the save) really
// is: the name itself, or where a symlink leads when it leads to somewhere inside that folder (every
// link of the folder's own path resolved). A link that leads out of the folder is refused.
bool ResolveInOwnFolder(const std::string& path, std::string& resolved, std::string& whyNot);

// "16 MB", "64 KB", "100 bytes": a size limit in words.
std::string SizeInWords(std::size_t bytes);

}  // namespace ff
