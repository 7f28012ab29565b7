/*
 * Saves a rendered clip as one self-describing binary file and reads it back after checking it.
 * Storing builds the whole image in memory, ends it with a checksum, writes it under a temporary
 * name, renames it and then clears out files of the same clip under other keys. Loading goes the
 * other way and tests size, magic, checksum, key, name and sample count in that order, since each
 * test makes the next read possible. The caller's clip is assigned at the very end, so a failed
 * load leaves it as it was.
 */
#include "engine/audio/ClipCache.h"

#include <unistd.h>

#include <array>
#include <atomic>
#include <bit>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <vector>

namespace ff {
namespace {

namespace fs = std::filesystem;

// File layout, every number little end first:
//   "FFCLIP01"  key:u64  sampleRate:u32  channels:u32  nameLength:u32  name  count:u64  samples:i16[count]
//   checksum:u64 (of every byte before it, see Checksum)
constexpr std::array<char, 8> kMagic = {'F', 'F', 'C', 'L', 'I', 'P', '0', '1'};
// 44 bytes: the size of a file whose name and sample list are both empty, and so the least a file
// can have.
constexpr size_t kFixedBytes = kMagic.size() + 8 + 4 + 4 + 4 + 8 + 8;
// Far beyond any clip the game makes (the background tune is about 1 MB); a larger file is not one.
constexpr uint64_t kMaxSamples = 64ull << 20;
// Load refuses a longer name, so a clip stored with one would never be a hit.
constexpr size_t kMaxName = 256;

// Bytes 34 12 (hex) give 0x1234. The cast comes before the shift because a byte promotes to int,
// which is too narrow for the shifts of an eight-byte number.
uint64_t LittleEndian(const uint8_t* p, int bytes) {
    uint64_t value = 0;
    for (int i = 0; i < bytes; ++i) value |= static_cast<uint64_t>(p[i]) << (8 * i);
    return value;
}

// An FNV-style digest taken eight bytes at a time: it only has to tell a damaged or cut file from a whole
// one, and a start reads about 1.7 MB of clips, so a byte at a time would cost a millisecond or two.
uint64_t Checksum(const uint8_t* data, size_t size) {
    uint64_t h = 0xcbf29ce484222325ull;
    size_t i = 0;
    for (; i + 8 <= size; i += 8) {
        uint64_t word;
        std::memcpy(&word, data + i, 8);
        // A big-endian machine puts the word together by hand, so that the same bytes give the
        // same checksum on both kinds of machine.
        if constexpr (std::endian::native == std::endian::big) word = LittleEndian(data + i, 8);
        h = (h ^ word) * 0x100000001b3ull;
        // Multiplication carries changes upwards only; this folds the high bits back into the low
        // ones.
        h ^= h >> 29;
    }
    // The last one to seven bytes, when the size is no multiple of eight.
    for (; i < size; ++i) h = (h ^ data[i]) * 0x100000001b3ull;
    return h;
}

class Writer {
public:
    void Put(uint64_t value, int bytes) {
        for (int i = 0; i < bytes; ++i) out.push_back(static_cast<uint8_t>(value >> (8 * i)));
    }
    void Raw(const void* data, size_t size) {
        const size_t at = out.size();
        out.resize(at + size);
        // An empty vector may hand out a null pointer, which memcpy must not get even for zero
        // bytes.
        if (size > 0) std::memcpy(out.data() + at, data, size);
    }
    std::vector<uint8_t> out;
};

// Walks a buffer it does not own, so the buffer must outlive it. Get checks the bounds and leaves
// the value alone when too few bytes remain; Skip does not check, so its callers first make sure
// that the bytes are there.
class Reader {
public:
    Reader(const std::vector<uint8_t>& data, size_t end) : _data(data), _end(end) {}
    bool Get(uint64_t& value, int bytes) {
        // Written as a subtraction because the position never passes the end here, while adding to
        // the position could overflow.
        if (_end - _at < static_cast<size_t>(bytes)) return false;
        value = LittleEndian(_data.data() + _at, bytes);
        _at += static_cast<size_t>(bytes);
        return true;
    }
    const uint8_t* here() const { return _data.data() + _at; }
    size_t at() const { return _at; }
    size_t left() const { return _end - _at; }
    void Skip(size_t n) { _at += n; }

private:
    const std::vector<uint8_t>& _data;
    size_t _end;
    size_t _at = 0;
};

// Clip names are the game's own, but a file name takes only plain characters.
std::string FileStem(std::string_view name) {
    std::string stem;
    for (char c : name) {
        const bool plain =
            (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
        // Different names can end up with the same stem ("a b" and "a-b" both give "a_b"), which
        // is why the full name is also kept inside the file and compared on loading.
        stem += plain ? c : '_';
    }
    return stem;
}

std::string Hex(uint64_t key) {
    // Sixteen digits and the terminator. The zero padding matters: Store recognises old files by
    // the fixed length of this part.
    std::array<char, 17> text{};
    std::snprintf(text.data(), text.size(), "%016llx", static_cast<unsigned long long>(key));
    return text.data();
}

std::string AbsoluteEnv(const char* name) {
    const char* value = std::getenv(name);
    // Relative values are invalid for these variables and would put the files wherever the game started.
    if (!value || value[0] != '/') return {};
    return value;
}

}  // namespace

fs::path ClipCache::DefaultFolder() {
    std::string cacheHome = AbsoluteEnv("XDG_CACHE_HOME");
    if (cacheHome.empty()) {
        const std::string home = AbsoluteEnv("HOME");
        if (home.empty()) return {};
        cacheHome = home + "/.cache";
    }
    return fs::path(cacheHome) / "fortfall";
}

fs::path ClipCache::PathOf(std::string_view name, uint64_t key) const {
    // Clip "Click" with key 0x2a is kept as Click-000000000000002a.clip.
    return _folder / (FileStem(name) + "-" + Hex(key) + ".clip");
}

ClipCache::Lookup ClipCache::Load(std::string_view name, uint64_t key, ClipData& clip,
                                  std::string& problem) const {
    const fs::path path = PathOf(name, key);
    std::error_code ec;
    const auto status = fs::status(path, ec);
    // A folder that does not exist yet ends here too, so a first run is a plain miss and no
    // damage.
    if (!fs::exists(status)) return Lookup::Miss;
    if (!fs::is_regular_file(status)) {
        problem = path.string() + " is not a file";
        return Lookup::Damaged;
    }
    const uintmax_t size = fs::file_size(path, ec);
    // Bounds the size before the buffer is allocated: from 44 bytes up to 134218028 (44, a name of
    // 256 and two bytes for each of 67108864 samples).
    if (ec || size < kFixedBytes || size > kFixedBytes + kMaxName + 2 * kMaxSamples) {
        problem = path.string() + ": " + (ec ? "cannot be read" : std::to_string(size) + " bytes is no clip");
        return Lookup::Damaged;
    }
    std::ifstream in(path, std::ios::binary);
    std::vector<uint8_t> data(static_cast<size_t>(size));
    // Reading the expected size is not enough: the peek also catches a file that has grown since
    // its size was taken.
    if (!in.read(reinterpret_cast<char*>(data.data()), static_cast<std::streamsize>(data.size())) ||
        in.peek() != std::ifstream::traits_type::eof()) {
        problem = path.string() + ": cannot be read whole";
        return Lookup::Damaged;
    }
    if (std::memcmp(data.data(), kMagic.data(), kMagic.size()) != 0) {
        problem = path.string() + ": not a clip file";
        return Lookup::Damaged;
    }
    // Cannot wrap, as the size is at least 44 by now; for the same reason the eight checksum bytes
    // can be read without testing the result.
    const size_t body = data.size() - 8;
    uint64_t stored = 0;
    Reader tail(data, data.size());
    tail.Skip(body);
    tail.Get(stored, 8);
    if (stored != Checksum(data.data(), body)) {
        problem = path.string() + ": damaged (its checksum does not match)";
        return Lookup::Damaged;
    }
    // This reader ends where the checksum begins, so what it has left after the header is sample
    // data alone. The minimum size covers the fixed fields, so these reads cannot fail.
    Reader h(data, body);
    h.Skip(kMagic.size());
    uint64_t fileKey = 0, rate = 0, channels = 0, nameLength = 0, count = 0;
    h.Get(fileKey, 8);
    h.Get(rate, 4);
    h.Get(channels, 4);
    h.Get(nameLength, 4);
    // Asks for the name and the eight bytes of the count together, which makes the skip and the
    // read of the count below succeed.
    if (nameLength > kMaxName || h.left() < nameLength + 8) {
        problem = path.string() + ": damaged (a name " + std::to_string(nameLength) + " bytes long)";
        return Lookup::Damaged;
    }
    const std::string fileName(reinterpret_cast<const char*>(data.data() + h.at()),
                               static_cast<size_t>(nameLength));
    h.Skip(static_cast<size_t>(nameLength));
    h.Get(count, 8);
    if (fileKey != key || fileName != name) {
        problem =
            path.string() + ": holds clip \"" + fileName + "\" of key " + Hex(fileKey) + ", not this one";
        return Lookup::Damaged;
    }
    // The limit is tested first so that doubling the count cannot overflow. The match is exact: 3
    // samples need 6 bytes, and 5 or 7 are refused.
    if (count > kMaxSamples || h.left() != 2 * count) {
        problem = path.string() + ": damaged (" + std::to_string(count) + " samples in " +
                  std::to_string(h.left()) + " bytes)";
        return Lookup::Damaged;
    }
    ClipData loaded;
    loaded.name = fileName;
    loaded.sampleRate = static_cast<int>(rate);
    loaded.channels = static_cast<int>(channels);
    loaded.samples.resize(static_cast<size_t>(count));
    if constexpr (std::endian::native == std::endian::little) {
        std::memcpy(loaded.samples.data(), h.here(), loaded.samples.size() * 2);
    } else {
        for (int16_t& s : loaded.samples) {
            uint64_t v = 0;
            h.Get(v, 2);
            s = static_cast<int16_t>(static_cast<uint16_t>(v));
        }
    }
    // A matching checksum only proves that the bytes are those written; the format itself still
    // has to be one that a backend can play.
    if (const std::string why = loaded.Problem(); !why.empty()) {
        problem = path.string() + ": not a playable clip (" + why + ")";
        return Lookup::Damaged;
    }
    clip = std::move(loaded);
    return Lookup::Hit;
}

bool ClipCache::Store(const ClipData& clip, uint64_t key, std::string& problem) const {
    std::error_code ec;
    fs::create_directories(_folder, ec);
    if (ec) {
        problem = "cannot create folder " + _folder.string() + " (" + ec.message() + ")";
        return false;
    }
    Writer w;
    w.out.reserve(kFixedBytes + clip.name.size() + 2 * clip.samples.size());
    w.Raw(kMagic.data(), kMagic.size());
    w.Put(key, 8);
    w.Put(static_cast<uint32_t>(clip.sampleRate), 4);
    w.Put(static_cast<uint32_t>(clip.channels), 4);
    w.Put(clip.name.size(), 4);
    w.Raw(clip.name.data(), clip.name.size());
    w.Put(clip.samples.size(), 8);
    if constexpr (std::endian::native == std::endian::little) {
        w.Raw(clip.samples.data(), clip.samples.size() * 2);
    } else {
        for (int16_t s : clip.samples) w.Put(static_cast<uint16_t>(s), 2);
    }
    // The checksum is worked out before Put appends anything, so it covers all bytes up to here
    // and not itself.
    w.Put(Checksum(w.out.data(), w.out.size()), 8);

    // A name of its own per writer (process and call), in the same folder so the rename is atomic: a
    // reader sees the old file or the new one, never a part.
    static std::atomic<uint64_t> written{0};
    const fs::path path = PathOf(clip.name, key);
    const fs::path temporary = path.string() + "." + std::to_string(::getpid()) + "-" +
                               std::to_string(written.fetch_add(1)) + ".tmp";
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(w.out.data()), static_cast<std::streamsize>(w.out.size()));
        // Closed before the test because buffered bytes may not reach the disk until now, and a
        // full disk would show up only here.
        out.close();
        if (!out) {
            fs::remove(temporary, ec);
            problem = "cannot write " + temporary.string();
            return false;
        }
    }
    fs::rename(temporary, path, ec);
    if (ec) {
        problem = "cannot rename " + temporary.string() + " to " + path.filename().string() + " (" +
                  ec.message() + ")";
        fs::remove(temporary, ec);
        return false;
    }
    // The clip's renderings under older keys are of no further use.
    const std::string prefix = FileStem(clip.name) + "-";
    // The prefix, 16 hex digits and ".clip": 27 characters for "Click-". A stem holds no dash, so
    // the prefix "CoinCollect-" cannot match a file of CoinCollectImpact, and the temporary files
    // of other writers end differently.
    const size_t length = prefix.size() + 16 + 5;
    for (fs::directory_iterator it(_folder, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string file = it->path().filename().string();
        if (file.size() == length && file.starts_with(prefix) && file.ends_with(".clip") &&
            file != path.filename().string()) {
            // Another process may have removed the file already. The new clip is in place by now,
            // so a failed clean-up does not turn the result into a failure.
            std::error_code ignored;
            fs::remove(it->path(), ignored);
        }
    }
    return true;
}

}  // namespace ff
