/*
 * Checks the geometry BuildMesh produces for each primitive and the lookup between mesh names and
 * ids. The parameterised test walks a mesh once, triangle by triangle, checking normals while it
 * gathers directed edges and a signed volume; closed shapes are then judged by those two totals.
 * Expected sizes and volumes come from the table of cases near the end.
 */
#include <cmath>
#include <map>
#include <tuple>

#include <glm/geometric.hpp>
#include <gtest/gtest.h>

#include "engine/render/MeshData.h"

namespace ff {
namespace {

using Key = std::tuple<long, long, long>;

Key Quantise(glm::vec3 p) {
    return {std::lround(p.x * 1e4f), std::lround(p.y * 1e4f), std::lround(p.z * 1e4f)};
}

struct MeshCase {
    MeshId mesh;
    bool closed;
    glm::vec3 size;  // bounding box
    float volume;    // of the true shape; the faceted mesh is a little smaller
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in MeshCase's namespace;
// failures then show the mesh name instead of raw bytes.
void PrintTo(const MeshCase& c, std::ostream* out) { *out << MeshName(c.mesh); }

class PrimitiveMesh : public ::testing::TestWithParam<MeshCase> {};

TEST_P(PrimitiveMesh, IsWellFormedWithOutwardFlatNormals) {
    const MeshCase& c = GetParam();
    MeshData mesh = BuildMesh(c.mesh);
    ASSERT_FALSE(mesh.indices.empty());
    ASSERT_EQ(mesh.indices.size() % 3, 0u);
    // Must come before the loop below, which indexes vertices without a check of its own.
    for (std::uint16_t i : mesh.indices) ASSERT_LT(i, mesh.vertices.size());

    std::map<std::pair<Key, Key>, int> edges;
    double volume = 0.0;
    for (std::size_t t = 0; t < mesh.indices.size(); t += 3) {
        const MeshVertex& a = mesh.vertices[mesh.indices[t]];
        const MeshVertex& b = mesh.vertices[mesh.indices[t + 1]];
        const MeshVertex& v = mesh.vertices[mesh.indices[t + 2]];
        glm::vec3 face = glm::cross(b.position - a.position, v.position - a.position);
        ASSERT_GT(glm::length(face), 1e-7f) << "degenerate triangle " << t / 3;
        // Flat shading: all three corners carry the face's own normal, and it agrees with the winding.
        for (const MeshVertex* corner : {&a, &b, &v}) {
            EXPECT_NEAR(glm::length(corner->normal), 1.0f, 1e-4f);
            EXPECT_GT(glm::dot(glm::normalize(face), corner->normal), 0.99f) << "triangle " << t / 3;
        }
        // Signed volume of the tetrahedron between the origin and this triangle. Over a closed
        // surface the parts outside cancel, leaving the enclosed volume, or its negative if the
        // mesh is inside out.
        volume += glm::dot(a.position, glm::cross(b.position, v.position)) / 6.0;
        ++edges[{Quantise(a.position), Quantise(b.position)}];
        ++edges[{Quantise(b.position), Quantise(v.position)}];
        ++edges[{Quantise(v.position), Quantise(a.position)}];
    }
    EXPECT_NEAR(mesh.boundsMax.x - mesh.boundsMin.x, c.size.x, 1e-3f);
    EXPECT_NEAR(mesh.boundsMax.y - mesh.boundsMin.y, c.size.y, 1e-3f);
    EXPECT_NEAR(mesh.boundsMax.z - mesh.boundsMin.z, c.size.z, 1e-3f);
    if (!c.closed) return;
    // A closed surface wound consistently uses every edge once in each direction, and encloses a
    // positive volume close to the true shape's.
    for (const auto& [edge, count] : edges) {
        ASSERT_EQ(count, 1) << "edge used " << count << " times the same way";
        ASSERT_EQ(edges.count({edge.second, edge.first}), 1u) << "edge without its twin: a hole";
    }
    // A sphere of diameter 1 has volume 0.5236, so its mesh must exceed 0.4712. The small margin
    // above 1 allows for rounding in exact shapes such as the box.
    EXPECT_GT(volume, c.volume * 0.9);
    EXPECT_LE(volume, c.volume * 1.0001);
}

constexpr float kPi = 3.14159265f;

INSTANTIATE_TEST_SUITE_P(
    AllPrimitives, PrimitiveMesh,
    ::testing::Values(MeshCase{MeshId::Box, true, {1, 1, 1}, 1.0f},
                      MeshCase{MeshId::Sphere, true, {1, 1, 1}, kPi / 6.0f},
                      MeshCase{MeshId::Cylinder, true, {1, 2, 1}, kPi * 0.25f * 2.0f},
                      MeshCase{MeshId::Cone, true, {1, 1, 1}, kPi * 0.25f / 3.0f},
                      MeshCase{MeshId::Capsule, true, {1, 2, 1}, kPi * 0.25f + kPi / 6.0f},
                      MeshCase{MeshId::Plane, false, {10, 0, 10}, 0.0f},
                      MeshCase{MeshId::Torus, true, {1, 0.3f, 1}, 2.0f * kPi * kPi * 0.35f * 0.15f * 0.15f}),
    [](const auto& info) { return std::string(MeshName(info.param.mesh)); });

TEST(PrimitiveMesh, PlaneFacesUp) {
    MeshData plane = BuildMesh(MeshId::Plane);
    for (const MeshVertex& v : plane.vertices) EXPECT_EQ(v.normal, glm::vec3(0, 1, 0));
}

TEST(PrimitiveMesh, NamesRoundTripAndUnknownNamesAreRejected) {
    // The cast relies on mesh ids running from 0 to kMeshCount - 1 without gaps.
    for (int i = 0; i < kMeshCount; ++i) {
        auto mesh = static_cast<MeshId>(i);
        EXPECT_EQ(FindMesh(MeshName(mesh)), mesh);
    }
    EXPECT_EQ(FindMesh("Box"), std::nullopt);
    EXPECT_EQ(FindMesh(""), std::nullopt);
    EXPECT_EQ(FindMesh("teapot"), std::nullopt);
}

}  // namespace
}  // namespace ff
