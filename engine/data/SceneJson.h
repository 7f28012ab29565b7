// Reading values out of a scene file's JSON with their place: every reader fails with the file, the JSON
// pointer and what was expected. Shared by the scene loader and the settings readers of engine/data;
// nothing outside engine/data sees JSON.
#pragma once

#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "engine/core/Math.h"

namespace ff::scenejson {

using Json = nlohmann::json;

// What stops a load: caught once, at the top, and turned into the one error line.
struct LoadError {
    std::string file;
    std::string pointer;
    std::string message;
};

// Where we are in a file, for messages.
class Where {
public:
    Where(std::string file, std::string pointer) : file(std::move(file)), pointer(std::move(pointer)) {}
    Where Key(std::string_view k) const;
    Where Index(size_t i) const;
    [[noreturn]] void Fail(const std::string& message) const { throw LoadError{file, pointer, message}; }
    std::string file;
    std::string pointer;
};

std::string TypeOf(const Json& j);
void ExpectObject(const Json& j, const Where& w, const char* what);
std::string NumberText(double value);

// Every float the loader hands on is finite: a value past float range would become an infinity.
float ReadFloat(const Json& j, const Where& w);
float ReadFloatIn(const Json& j, const Where& w, float min, float max, const char* what);
long long ReadInteger(const Json& j, const Where& w, long long min, long long max);
Vec3 ReadVec3(const Json& j, const Where& w);
// [x, y, z, w] as a quaternion, or euler degrees [x, y, z].
Quat ReadQuat(const Json& j, const Where& w);
// "#RRGGBB", "#RRGGBBAA" or [r, g, b(, a)].
Color ReadColor(const Json& j, const Where& w);

}  // namespace ff::scenejson
