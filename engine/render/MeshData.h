// Generated low-poly primitive meshes (positions, flat face normals, triangle indices) on the CPU,
// and the names callers and scene data use for them.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include <glm/vec3.hpp>

namespace ff {

// Sizes follow the usual scene conventions so that scene data can scale objects the same way:
//   box       1 x 1 x 1, centred
//   sphere    diameter 1, centred (subdivided icosahedron)
//   cylinder  diameter 1, height 2 along y, centred
//   cone      base diameter 1 at y = -0.5, apex at y = +0.5
//   capsule   diameter 1, height 2 along y, centred
//   plane     10 x 10 in x and z at y = 0, facing +y
//   torus     outer diameter 1 in x and z, tube diameter 0.3, centred
enum class MeshId : std::uint8_t { Box, Sphere, Cylinder, Cone, Capsule, Plane, Torus };

inline constexpr int kMeshCount = 7;

struct MeshVertex {
    glm::vec3 position;
    glm::vec3 normal;
};

struct MeshData {
    std::vector<MeshVertex> vertices;
    // Counter-clockwise seen from outside, as back-face culling expects.
    std::vector<std::uint16_t> indices;
    glm::vec3 boundsMin{0.0f};
    glm::vec3 boundsMax{0.0f};
};

// "box", "sphere", "cylinder", "cone", "capsule", "plane", "torus".
std::optional<MeshId> FindMesh(std::string_view name);
std::string_view MeshName(MeshId mesh);

MeshData BuildMesh(MeshId mesh);

}  // namespace ff
