/*
 * Searches an enum's names and values in order, first match winning; an unknown name leaves the
 * output value untouched.
 */
#include "engine/core/Fields.h"

namespace ff {

const char* EnumInfo::NameOf(int value) const {
    for (auto& [n, v] : values) {
        if (v == value) return n.c_str();
    }
    return "?";
}

bool EnumInfo::ValueOf(std::string_view name, int& value) const {
    for (auto& [n, v] : values) {
        if (n == name) {
            value = v;
            return true;
        }
    }
    return false;
}

}  // namespace ff
