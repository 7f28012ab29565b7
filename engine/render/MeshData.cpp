/*
 * Builds the primitive meshes in code and maps mesh ids to names and back. BuildMesh picks a
 * generator; each one computes corner positions around the origin and passes faces to a
 * FlatMeshBuilder with a rough outward direction. The builder settles winding and normal, appends
 * vertices and indices, and Finish adds the bounds and hands the mesh over. Nothing is cached, so
 * each BuildMesh call does the whole work again.
 */
#include "engine/render/MeshData.h"

#include <array>
#include <cmath>
#include <algorithm>
#include <utility>

#include <glm/geometric.hpp>

namespace ff {
namespace {

constexpr float kPi = 3.14159265358979323846f;

// FindMesh casts a position in this list to MeshId and MeshName indexes it by the enum's value, so
// the order has to follow the enum.
constexpr std::array<std::string_view, kMeshCount> kNames = {"box",     "sphere", "cylinder", "cone",
                                                             "capsule", "plane",  "torus"};

// Every face gets its own vertices so the normals stay flat: the faceted look is the point. Each
// generator passes a rough outward direction and the winding is fixed up from it, which keeps the
// generators readable and the winding consistent for back-face culling.
class FlatMeshBuilder {
public:
    // Only the sign of the dot product with outward matters, so that vector need not be unit
    // length or exact; it must just lie on the outer side of the face. The three points must span
    // an area, or normalize would divide by zero.
    void Triangle(glm::vec3 a, glm::vec3 b, glm::vec3 c, glm::vec3 outward) {
        glm::vec3 n = glm::cross(b - a, c - a);
        if (glm::dot(n, outward) < 0.0f) {
            std::swap(b, c);
            n = -n;
        }
        n = glm::normalize(n);
        // Indices are 16 bits wide, which limits a mesh to 65536 vertices. The torus, with 24 * 12
        // quads of four vertices, uses 1152.
        auto base = static_cast<std::uint16_t>(_mesh.vertices.size());
        _mesh.vertices.push_back({a, n});
        _mesh.vertices.push_back({b, n});
        _mesh.vertices.push_back({c, n});
        _mesh.indices.insert(_mesh.indices.end(), {base, static_cast<std::uint16_t>(base + 1),
                                                   static_cast<std::uint16_t>(base + 2)});
    }

    // a, b, c, d go round the quad (either way); the quad is split along a-c.
    void Quad(glm::vec3 a, glm::vec3 b, glm::vec3 c, glm::vec3 d, glm::vec3 outward) {
        // The cross product of the diagonals gives one normal for the whole quad, even when its
        // corners are not quite in a plane.
        glm::vec3 n = glm::cross(c - a, d - b);
        if (glm::dot(n, outward) < 0.0f) {
            // Swapping b and d reverses the direction round the quad but leaves the a-c split
            // where it was.
            std::swap(b, d);
            n = -n;
        }
        n = glm::normalize(n);
        auto base = static_cast<std::uint16_t>(_mesh.vertices.size());
        for (glm::vec3 p : {a, b, c, d}) _mesh.vertices.push_back({p, n});
        auto i = [base](int k) { return static_cast<std::uint16_t>(base + k); };
        _mesh.indices.insert(_mesh.indices.end(), {i(0), i(1), i(2), i(0), i(2), i(3)});
    }

    MeshData Finish() {
        if (!_mesh.vertices.empty()) {
            // Starting from a real vertex and not from zero keeps the origin out of the bounds of
            // a mesh that does not reach it.
            _mesh.boundsMin = _mesh.boundsMax = _mesh.vertices.front().position;
            for (const MeshVertex& v : _mesh.vertices) {
                _mesh.boundsMin = glm::min(_mesh.boundsMin, v.position);
                _mesh.boundsMax = glm::max(_mesh.boundsMax, v.position);
            }
        }
        // Moves the mesh out, so a builder is good for one Finish.
        return std::move(_mesh);
    }

private:
    MeshData _mesh;
};

glm::vec3 Centroid(glm::vec3 a, glm::vec3 b, glm::vec3 c) { return (a + b + c) / 3.0f; }
glm::vec3 Centroid(glm::vec3 a, glm::vec3 b, glm::vec3 c, glm::vec3 d) { return (a + b + c + d) * 0.25f; }

// A point on a ring around the y axis. Using the segment index (not an accumulated angle) keeps the
// seam vertices of neighbouring faces bit-identical.
glm::vec3 RingPoint(int segment, int segments, float radius, float y) {
    // The end of the last segment is sent back to segment 0 because the sine of a full turn in
    // float is not exactly 0.
    if (segment == segments) segment = 0;
    float a = 2.0f * kPi * static_cast<float>(segment) / static_cast<float>(segments);
    return {radius * std::cos(a), y, radius * std::sin(a)};
}

MeshData Box() {
    FlatMeshBuilder b;
    const glm::vec3 axes[3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    for (int axis = 0; axis < 3; ++axis) {
        // The two other axes span the face. For axis 0 the normal is along x, u is half of y and v
        // half of z, so the corners lie at plus or minus 0.5 and the cube has edge length 1.
        glm::vec3 u = axes[(axis + 1) % 3] * 0.5f;
        glm::vec3 v = axes[(axis + 2) % 3] * 0.5f;
        for (float side : {-1.0f, 1.0f}) {
            glm::vec3 n = axes[axis] * side;
            glm::vec3 c = n * 0.5f;
            b.Quad(c - u - v, c + u - v, c + u + v, c - u + v, n);
        }
    }
    return b.Finish();
}

MeshData Sphere() {
    // The golden ratio: with it, the twelve corners below form a regular icosahedron, which is
    // then scaled to radius 0.5.
    const float t = (1.0f + std::sqrt(5.0f)) / 2.0f;
    std::vector<glm::vec3> corners = {{-1, t, 0}, {1, t, 0}, {-1, -t, 0}, {1, -t, 0},
                                      {0, -1, t}, {0, 1, t}, {0, -1, -t}, {0, 1, -t},
                                      {t, 0, -1}, {t, 0, 1}, {-t, 0, -1}, {-t, 0, 1}};
    for (glm::vec3& p : corners) p = glm::normalize(p) * 0.5f;
    using Tri = std::array<glm::vec3, 3>;
    const int faces[20][3] = {{0, 11, 5}, {0, 5, 1},  {0, 1, 7},   {0, 7, 10}, {0, 10, 11},
                              {1, 5, 9},  {5, 11, 4}, {11, 10, 2}, {10, 7, 6}, {7, 1, 8},
                              {3, 9, 4},  {3, 4, 2},  {3, 2, 6},   {3, 6, 8},  {3, 8, 9},
                              {4, 9, 5},  {2, 4, 11}, {6, 2, 10},  {8, 6, 7},  {9, 8, 1}};
    std::vector<Tri> tris;
    for (const auto& f : faces) tris.push_back({corners[f[0]], corners[f[1]], corners[f[2]]});
    // Two subdivisions: 320 facets, round enough to read as a ball and still clearly low-poly.
    for (int level = 0; level < 2; ++level) {
        std::vector<Tri> finer;
        // Pushes the edge midpoint out to the sphere. The sum is the same for either order of p
        // and q, so the two triangles sharing an edge get an identical point and no crack opens.
        auto mid = [](glm::vec3 p, glm::vec3 q) { return glm::normalize(p + q) * 0.5f; };
        // Each triangle becomes three corner triangles and a middle one: 20, then 80, then 320.
        for (const Tri& tri : tris) {
            glm::vec3 ab = mid(tri[0], tri[1]), bc = mid(tri[1], tri[2]), ca = mid(tri[2], tri[0]);
            finer.push_back({tri[0], ab, ca});
            finer.push_back({tri[1], bc, ab});
            finer.push_back({tri[2], ca, bc});
            finer.push_back({ab, bc, ca});
        }
        tris = std::move(finer);
    }
    FlatMeshBuilder b;
    // The sphere is centred on the origin, so a facet's centroid is itself an outward direction.
    for (const Tri& tri : tris) b.Triangle(tri[0], tri[1], tri[2], Centroid(tri[0], tri[1], tri[2]));
    return b.Finish();
}

MeshData Cylinder() {
    constexpr int segments = 16;
    constexpr float r = 0.5f;
    FlatMeshBuilder b;
    for (int i = 0; i < segments; ++i) {
        glm::vec3 b0 = RingPoint(i, segments, r, -1.0f), b1 = RingPoint(i + 1, segments, r, -1.0f);
        glm::vec3 t0 = RingPoint(i, segments, r, 1.0f), t1 = RingPoint(i + 1, segments, r, 1.0f);
        glm::vec3 c = Centroid(b0, b1, t1, t0);
        // The horizontal offset of the face centre from the axis points outwards. The caps below
        // are fans round their centre, one triangle per segment, with straight up and down as
        // outward.
        b.Quad(b0, b1, t1, t0, {c.x, 0.0f, c.z});
        b.Triangle({0, 1, 0}, t0, t1, {0, 1, 0});
        b.Triangle({0, -1, 0}, b0, b1, {0, -1, 0});
    }
    return b.Finish();
}

MeshData Cone() {
    constexpr int segments = 16;
    FlatMeshBuilder b;
    const glm::vec3 apex{0, 0.5f, 0};
    for (int i = 0; i < segments; ++i) {
        glm::vec3 b0 = RingPoint(i, segments, 0.5f, -0.5f), b1 = RingPoint(i + 1, segments, 0.5f, -0.5f);
        glm::vec3 c = Centroid(b0, b1, apex);
        // The true normal also leans upwards, but its horizontal part agrees with this direction,
        // which is enough to settle the sign.
        b.Triangle(b0, b1, apex, {c.x, 0.0f, c.z});
        b.Triangle({0, -0.5f, 0}, b0, b1, {0, -1, 0});
    }
    return b.Finish();
}

MeshData Capsule() {
    constexpr int segments = 16;
    constexpr int rings = 4;  // per hemisphere
    constexpr float r = 0.5f;
    // The profile from the top pole to the bottom pole as (ring radius, y).
    std::vector<std::pair<float, float>> profile;
    // The upper half runs from the pole at y = 1 to the equator at y = 0.5, and the lower half
    // from y = -0.5 to the pole at -1. The band between the two equators becomes the straight
    // side.
    for (int k = 0; k <= rings; ++k) {
        float phi = 0.5f * kPi * static_cast<float>(k) / rings;
        profile.emplace_back(k == 0 ? 0.0f : r * std::sin(phi), 0.5f + r * std::cos(phi));
    }
    for (int k = 0; k <= rings; ++k) {
        float phi = 0.5f * kPi + 0.5f * kPi * static_cast<float>(k) / rings;
        // The pole radius is written as an exact 0 because the sine of pi in float is not quite 0,
        // and the comparisons with 0.0f below depend on it.
        profile.emplace_back(k == rings ? 0.0f : r * std::sin(phi), -0.5f + r * std::cos(phi));
    }
    FlatMeshBuilder b;
    for (std::size_t j = 0; j + 1 < profile.size(); ++j) {
        auto [r0, y0] = profile[j];
        auto [r1, y1] = profile[j + 1];
        for (int i = 0; i < segments; ++i) {
            glm::vec3 a = RingPoint(i, segments, r0, y0), a1 = RingPoint(i + 1, segments, r0, y0);
            glm::vec3 c = RingPoint(i, segments, r1, y1), c1 = RingPoint(i + 1, segments, r1, y1);
            glm::vec3 centre = Centroid(a, a1, c1, c);
            // Measures from the nearest point of the core segment between y = -0.5 and 0.5. A face
            // centred at y = 0.8 is measured from 0.5, while one on the straight side gets a
            // purely horizontal direction.
            glm::vec3 outward = centre - glm::vec3(0.0f, std::clamp(centre.y, -0.5f, 0.5f), 0.0f);
            // At a pole the whole ring collapses to one point, so a single triangle does; a quad
            // would add a second one without area.
            if (r0 == 0.0f) {
                b.Triangle(a, c, c1, outward);
            } else if (r1 == 0.0f) {
                b.Triangle(a, a1, c, outward);
            } else {
                b.Quad(a, a1, c1, c, outward);
            }
        }
    }
    return b.Finish();
}

MeshData Plane() {
    FlatMeshBuilder b;
    // A single quad of 10 by 10 units facing up; with back-face culling it is visible only from
    // above.
    b.Quad({-5, 0, -5}, {5, 0, -5}, {5, 0, 5}, {-5, 0, 5}, {0, 1, 0});
    return b.Finish();
}

MeshData Torus() {
    constexpr int around = 24;
    constexpr int tube = 12;
    // The outer radius is 0.35 + 0.15 = 0.5, as wide as the sphere, and the hole has radius 0.2.
    constexpr float major = 0.35f;
    constexpr float minor = 0.15f;
    auto point = [&](int i, int j) {
        // Both directions wrap to index 0, so the seams round the ring and round the tube close
        // exactly.
        if (i == around) i = 0;
        if (j == tube) j = 0;
        float u = 2.0f * kPi * static_cast<float>(i) / around;
        float v = 2.0f * kPi * static_cast<float>(j) / tube;
        float ring = major + minor * std::cos(v);
        return glm::vec3(ring * std::cos(u), minor * std::sin(v), ring * std::sin(u));
    };
    FlatMeshBuilder b;
    for (int i = 0; i < around; ++i) {
        float u = 2.0f * kPi * (static_cast<float>(i) + 0.5f) / around;
        // The centre of the tube at the middle of this segment. Measuring outward from here is
        // right for the faces towards the hole too, where a direction from the origin would point
        // into the tube.
        glm::vec3 spine{major * std::cos(u), 0.0f, major * std::sin(u)};
        for (int j = 0; j < tube; ++j) {
            glm::vec3 a = point(i, j), p = point(i + 1, j), c = point(i + 1, j + 1), d = point(i, j + 1);
            b.Quad(a, p, c, d, Centroid(a, p, c, d) - spine);
        }
    }
    return b.Finish();
}

}  // namespace

std::optional<MeshId> FindMesh(std::string_view name) {
    // Names must match exactly, including case; an unknown name gives an empty result.
    for (int i = 0; i < kMeshCount; ++i) {
        if (kNames[static_cast<std::size_t>(i)] == name) return static_cast<MeshId>(i);
    }
    return std::nullopt;
}

std::string_view MeshName(MeshId mesh) {
    auto i = static_cast<std::size_t>(mesh);
    return i < kNames.size() ? kNames[i] : std::string_view("unknown");
}

MeshData BuildMesh(MeshId mesh) {
    switch (mesh) {
        case MeshId::Box: return Box();
        case MeshId::Sphere: return Sphere();
        case MeshId::Cylinder: return Cylinder();
        case MeshId::Cone: return Cone();
        case MeshId::Capsule: return Capsule();
        case MeshId::Plane: return Plane();
        case MeshId::Torus: return Torus();
    }
    // Reached only for a value that is none of the enumerators; the caller then gets a default
    // MeshData.
    return {};
}

}  // namespace ff
