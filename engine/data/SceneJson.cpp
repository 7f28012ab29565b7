/*
 * Turns JSON values into numbers, vectors, rotations and colours, and throws a LoadError at the
 * first one that does not fit. Callers pass a Where down with the value and extend it by Key or
 * Index, so the message names the exact element. The vector, quaternion and array colour readers
 * all go through ReadFloat, which keeps infinities and NaN out.
 */
#include "engine/data/SceneJson.h"

#include <cfloat>
#include <cmath>
#include <cstdio>
#include <string>

namespace ff::scenejson {
namespace {

// A JSON pointer token: "~" and "/" are escaped.
std::string Escape(std::string_view token) {
    // "a/b~c" becomes "a~1b~0c". Going through the input once keeps the "~" of an added escape
    // from being escaped again.
    std::string out;
    for (char c : token) {
        if (c == '~') out += "~0";
        else if (c == '/') out += "~1";
        else out += c;
    }
    return out;
}

}  // namespace

std::string TypeOf(const Json& j) {
    switch (j.type()) {
        case Json::value_t::null: return "null";
        case Json::value_t::boolean: return "a boolean";
        case Json::value_t::number_integer:
        case Json::value_t::number_unsigned: return "an integer";
        case Json::value_t::number_float: return "a number";
        case Json::value_t::string: return "a string";
        case Json::value_t::array: return "an array";
        case Json::value_t::object: return "an object";
        default: return "something else";
    }
}

// Returns a longer copy and leaves this Where alone, so that one parent can serve for many
// children.
Where Where::Key(std::string_view k) const { return Where(file, pointer + "/" + Escape(k)); }
Where Where::Index(size_t i) const { return Where(file, pointer + "/" + std::to_string(i)); }

void ExpectObject(const Json& j, const Where& w, const char* what) {
    if (!j.is_object()) w.Fail(std::string("expected ") + what + " (an object), got " + TypeOf(j));
}

std::string NumberText(double value) {
    // Nine significant digits tell any two floats apart: 0.1f shows as 0.100000001.
    char text[32];
    std::snprintf(text, sizeof text, "%.9g", value);
    return text;
}

float ReadFloat(const Json& j, const Where& w) {
    if (!j.is_number()) w.Fail("expected a number, got " + TypeOf(j));
    double value = j.get<double>();
    // Written as a negated "<=" so that NaN fails too, and compared as a double before the cast:
    // 1e39 is a valid double but no float.
    if (!(std::fabs(value) <= static_cast<double>(FLT_MAX))) {
        w.Fail("the number " + NumberText(value) + " is beyond the range of a 32-bit float");
    }
    return static_cast<float>(value);
}

float ReadFloatIn(const Json& j, const Where& w, float min, float max, const char* what) {
    float value = ReadFloat(j, w);
    if (!(value >= min && value <= max)) {
        w.Fail(std::string("expected ") + what + " from " + NumberText(min) + " to " + NumberText(max) + ", got " +
               NumberText(value));
    }
    return value;
}

// Integers above INT64_MAX arrive unsigned; reading them as signed would wrap them into range.
long long ReadInteger(const Json& j, const Where& w, long long min, long long max) {
    if (!j.is_number_integer()) w.Fail("expected an integer, got " + TypeOf(j));
    bool inRange;
    std::string shown;
    long long value = 0;
    if (j.is_number_unsigned()) {
        auto u = j.get<unsigned long long>();
        // The test for a negative max comes first, since its cast to unsigned would give a huge
        // limit. Once u <= max holds, u fits a long long and can be compared with min.
        inRange = max >= 0 && u <= static_cast<unsigned long long>(max) && static_cast<long long>(u) >= min;
        value = inRange ? static_cast<long long>(u) : 0;
        shown = std::to_string(u);
    } else {
        value = j.get<long long>();
        inRange = value >= min && value <= max;
        shown = std::to_string(value);
    }
    if (!inRange) {
        w.Fail("integer out of range: expected " + std::to_string(min) + " to " + std::to_string(max) + ", got " +
               shown);
    }
    return value;
}

Vec3 ReadVec3(const Json& j, const Where& w) {
    if (j.is_number()) return Vec3(ReadFloat(j, w));
    if (!j.is_array() || j.size() != 3) w.Fail("expected [x, y, z], got " + TypeOf(j));
    return Vec3(ReadFloat(j[0], w.Index(0)), ReadFloat(j[1], w.Index(1)), ReadFloat(j[2], w.Index(2)));
}

Quat ReadQuat(const Json& j, const Where& w) {
    if (j.is_array() && j.size() == 4) {
        // The file has w last while Quat takes it first, hence index 3 leads.
        Quat q(ReadFloat(j[3], w.Index(3)), ReadFloat(j[0], w.Index(0)), ReadFloat(j[1], w.Index(1)),
               ReadFloat(j[2], w.Index(2)));
        // Normalising a zero (or overflowing) quaternion gives NaN in every component.
        double length = std::sqrt(static_cast<double>(q.w) * q.w + static_cast<double>(q.x) * q.x +
                                  static_cast<double>(q.y) * q.y + static_cast<double>(q.z) * q.z);
        if (!(length > 1e-6)) w.Fail("expected a rotation quaternion [x, y, z, w] of non-zero length");
        // [0, 0, 0, 2] has length 2 and becomes w = 1.
        return Quat(static_cast<float>(q.w / length), static_cast<float>(q.x / length),
                    static_cast<float>(q.y / length), static_cast<float>(q.z / length));
    }
    // Checked here because ReadVec3 alone would also take a single number.
    if (!j.is_array() || j.size() != 3) w.Fail("expected euler angles [x, y, z] in degrees, got " + TypeOf(j));
    return QuatFromEuler(ReadVec3(j, w));
}

Color ReadColor(const Json& j, const Where& w) {
    if (j.is_string()) {
        std::string s = j.get<std::string>();
        // Reads the two digits from `at`: in "#FF8000", hex(3) is 0x80 / 255, about 0.502. It may
        // only run after the check below, as std::stoi throws on text without digits.
        auto hex = [&](size_t at) {
            return static_cast<float>(std::stoi(s.substr(at, 2), nullptr, 16)) / 255.0f;
        };
        bool ok = (s.size() == 7 || s.size() == 9) && s[0] == '#' &&
                  s.find_first_not_of("0123456789abcdefABCDEF", 1) == std::string::npos;
        if (!ok) w.Fail("expected a colour \"#RRGGBB\" or \"#RRGGBBAA\", got \"" + s + "\"");
        return Color{hex(1), hex(3), hex(5), s.size() == 9 ? hex(7) : 1.0f};
    }
    if (!j.is_array() || (j.size() != 3 && j.size() != 4)) w.Fail("expected a colour [r, g, b(, a)] or \"#RRGGBB\", got " + TypeOf(j));
    Color c{ReadFloat(j[0], w.Index(0)), ReadFloat(j[1], w.Index(1)), ReadFloat(j[2], w.Index(2)), 1.0f};
    if (j.size() == 4) c.a = ReadFloat(j[3], w.Index(3));
    return c;
}

}  // namespace ff::scenejson
