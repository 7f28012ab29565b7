#include "engine/core/Name.h"

#include <functional>
#include <set>

namespace ff {

const std::string& Name::Stored(std::string_view text) {
    // Never freed, so that a name read while statics are destroyed at exit still reads; nodes of a set
    // never move, so the pointers handed out stay good.
    static auto* texts = new std::set<std::string, std::less<>>();
    static const std::string& empty = *texts->emplace().first;
    if (text.empty()) return empty;
    auto it = texts->find(text);
    if (it == texts->end()) it = texts->emplace(text).first;
    return *it;
}

}  // namespace ff
