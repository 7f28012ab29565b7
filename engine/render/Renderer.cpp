/*
 * Draws a FrameDesc with OpenGL as instanced batches. Init builds the programs, meshes, buffers
 * and atlas texture, and must succeed before Render draws. Render sorts the mesh instances into
 * groups of equal mesh and material, uploads them together, then draws opaque groups, shadows,
 * particles, transparent groups and the overlay in that order. Each pass puts back the blend,
 * depth and culling state it changed, because the next one counts on it. Renderer only forwards to
 * Impl, which owns the GL objects, and both Init and Render need a current context.
 */
#include "engine/render/Renderer.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <vector>

#include <epoxy/gl.h>
#include <glm/geometric.hpp>
#include <glm/gtc/type_ptr.hpp>

#include "engine/core/Log.h"
#include "engine/render/FontAtlas.h"
#include "engine/render/GlContext.h"
#include "engine/render/MeshData.h"
#include "engine/render/OverlayBuilder.h"
#include "engine/render/ShaderProgram.h"
#include "engine/render/Shaders.h"

namespace ff {
namespace {

// The GL names of one mesh, 0 meaning not created, and its local bounds, which DrawShadows needs
// on the CPU. Copying or dropping one frees nothing; Impl::Release does the deleting.
struct GpuMesh {
    GLuint vao = 0;
    GLuint vertices = 0;
    GLuint indices = 0;
    GLsizei indexCount = 0;
    glm::vec3 boundsMin{0.0f};
    glm::vec3 boundsMax{0.0f};
};

// Read by the GPU through attributes 2 to 7, the matrix taking 2 to 5. A changed or added field
// must be matched in both CreateMeshes and DrawGroups.
struct InstanceGpu {
    glm::mat4 model;
    glm::vec4 tint;
    float clipBelow;
};

// Per-instance data for attributes 2 to 4 of particleVao.
struct ParticleGpu {
    glm::vec4 centreSize;
    glm::vec4 colour;
    float rotation;
};

// Per-instance data for attributes 1 and 2 of shadowVao; the radius travels in the w of
// centreRadius.
struct ShadowGpu {
    glm::vec4 centreRadius;
    float strength;
};

// Instances sorted into draw order; key packs mesh and material.
struct SortItem {
    // Mesh in the high 32 bits, material in the low: mesh 2 with material 5 is 0x0000000200000005.
    // Sorting by it puts equal pairs side by side.
    std::uint64_t key;
    // Distance in front of the camera for transparent instances; opaque ones leave it at 0.
    float depth;
    std::uint32_t index;
};

// A run of instanceData drawn by one call: `first` and `count` are in instances, not bytes, and
// `depth` is the average over the run.
struct Group {
    MeshId mesh;
    int material;
    std::uint32_t first;
    std::uint32_t count;
    float depth;
};

// Uniform locations are per program, so the mesh and particle programs each need their own set
// although they share a fragment shader. GL silently ignores writes to location -1.
struct LitUniforms {
    GLint view = -1, projection = -1, colour = -1, emissive = -1, toLight = -1, lightColour = -1,
          skyAmbient = -1, groundAmbient = -1, fogColour = -1, fog = -1;

    void Find(const ShaderProgram& p) {
        view = p.Uniform("uView");
        projection = p.Uniform("uProjection");
        colour = p.Uniform("uColour");
        emissive = p.Uniform("uEmissive");
        toLight = p.Uniform("uToLight");
        lightColour = p.Uniform("uLightColour");
        skyAmbient = p.Uniform("uSkyAmbient");
        groundAmbient = p.Uniform("uGroundAmbient");
        fogColour = p.Uniform("uFogColour");
        fog = p.Uniform("uFog");
    }
};

// With a vertex buffer bound, GL takes the pointer argument as a byte offset into that buffer.
const void* Offset(std::size_t bytes) { return reinterpret_cast<const void*>(bytes); }

// Acts on the bound VAO and records the buffer bound to GL_ARRAY_BUFFER at this moment, so both
// must be bound first. The divisor of 1 advances the attribute once per instance instead of once
// per vertex.
void InstanceAttribute(GLuint location, GLint components, GLsizei stride, std::size_t offset) {
    glEnableVertexAttribArray(location);
    glVertexAttribPointer(location, components, GL_FLOAT, GL_FALSE, stride, Offset(offset));
    glVertexAttribDivisor(location, 1);
}

// Leaves the buffer bound. The name stays the same when the store is replaced, so the VAOs that
// refer to it remain valid.
void Stream(GLuint buffer, const void* data, std::size_t bytes) {
    glBindBuffer(GL_ARRAY_BUFFER, buffer);
    // A fresh store each frame lets the driver keep drawing from last frame's without a stall.
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(bytes), data, GL_STREAM_DRAW);
}

// Packs the start and the inverse of the range: 40 to 120 gives (40, 0.0125). The negated test
// also catches NaN, and an empty or reversed range yields zeros instead of a division by zero.
glm::vec2 FogUniform(const LightingDesc& l) {
    if (!(l.fogEnd > l.fogStart)) return {0.0f, 0.0f};
    return {l.fogStart, 1.0f / (l.fogEnd - l.fogStart)};
}

float FiniteOr(float value, float fallback) { return std::isfinite(value) ? value : fallback; }

// Separate bits, so one frame can carry several problems and Render can pick out the new ones.
enum Problem : unsigned {
    kNotReady = 1u << 0,
    kNoContext = 1u << 1,
    kEmptyViewport = 1u << 2,
    kUnknownMesh = 1u << 3,
    kUnknownMaterial = 1u << 4,
};

}  // namespace

struct Renderer::Impl {
    RendererOptions options;
    bool ready = false;
    // Counted by the two draw helpers below and set back to 0 at the start of each Render.
    int drawCalls = 0;
    // Kinds of bad input seen last frame; a kind is reported when it appears, not every frame.
    unsigned lastProblems = 0;

    ShaderProgram meshProgram, particleProgram, shadowProgram, overlayProgram;
    LitUniforms meshUniforms, particleUniforms;
    GLint shadowView = -1, shadowProjection = -1, shadowColour = -1, shadowInner = -1, shadowFog = -1;
    GLint overlayViewport = -1, overlayAtlas = -1, overlaySpread = -1;

    // Indexed by the MeshId value, so ids must be checked against kMeshCount before use.
    std::array<GpuMesh, kMeshCount> meshes{};
    GLuint instanceBuffer = 0;
    GLuint particleVao = 0, particleBuffer = 0;
    GLuint shadowVao = 0, shadowCorners = 0, shadowBuffer = 0;
    GLuint overlayVao = 0, overlayCorners = 0, overlayBuffer = 0;
    GLuint atlasTexture = 0;
    int atlasTextureSize = 0;

    FontAtlas font;
    // Kept through Release, so a repeated Init does not load the font again, whether or not the
    // first attempt worked.
    bool fontTried = false;
    OverlayBuilder overlay;

    // These lists are rebuilt each frame but kept as members, so their memory is reused.
    std::vector<SortItem> opaqueOrder, transparentOrder;
    std::vector<Group> groups;
    // groups[0, opaqueGroupCount) are opaque and the rest transparent; Render draws the two ranges
    // at different times.
    std::size_t opaqueGroupCount = 0;
    std::vector<InstanceGpu> instanceData;
    std::vector<ShadowGpu> shadowData;
    std::vector<ParticleGpu> particleData;

    ~Impl() { Release(); }

    void Release();
    bool Init();
    bool CreateMeshes();
    void CreateAuxiliaryBuffers();
    void Render(const FrameDesc& frame);
    unsigned SortInstances(const FrameDesc& frame, std::string& message);
    void SetLitUniforms(const LitUniforms& u, const FrameDesc& frame);
    void DrawGroups(const FrameDesc& frame, std::size_t begin, std::size_t end);
    void DrawShadows(const FrameDesc& frame);
    void DrawParticles(const FrameDesc& frame);
    void DrawOverlay(const FrameDesc& frame);
    void UploadAtlas();

    // Indices are 16 bits wide and come from the element buffer stored in the bound VAO, starting
    // at its beginning.
    void DrawElementsInstanced(GLsizei indices, GLsizei instances) {
        glDrawElementsInstanced(GL_TRIANGLES, indices, GL_UNSIGNED_SHORT, nullptr, instances);
        ++drawCalls;
    }
    // Four corners drawn as a strip make the two triangles of one quad per instance.
    void DrawStripInstanced(GLsizei instances) {
        glDrawArraysInstanced(GL_TRIANGLE_STRIP, 0, 4, instances);
        ++drawCalls;
    }
};

// Works on a half-built state too, as Init relies on when a step fails: names that are 0 are
// skipped, and each is zeroed after deletion so a second call deletes nothing twice.
void Renderer::Impl::Release() {
    // A renderer that outlives its context has nothing left to free, and GL calls would abort.
    if (!HasCurrentGlContext()) {
        // With the names forgotten, the deleting loops below find nothing to do.
        for (GpuMesh& mesh : meshes) mesh = GpuMesh{};
        particleVao = shadowVao = overlayVao = 0;
        instanceBuffer = particleBuffer = shadowCorners = shadowBuffer = overlayCorners = overlayBuffer = 0;
        atlasTexture = 0;
    }
    for (GpuMesh& mesh : meshes) {
        if (mesh.vao) glDeleteVertexArrays(1, &mesh.vao);
        if (mesh.vertices) glDeleteBuffers(1, &mesh.vertices);
        if (mesh.indices) glDeleteBuffers(1, &mesh.indices);
        mesh = GpuMesh{};
    }
    for (GLuint* vao : {&particleVao, &shadowVao, &overlayVao}) {
        if (*vao) glDeleteVertexArrays(1, vao);
        *vao = 0;
    }
    for (GLuint* buffer : {&instanceBuffer, &particleBuffer, &shadowCorners, &shadowBuffer, &overlayCorners,
                           &overlayBuffer}) {
        if (*buffer) glDeleteBuffers(1, buffer);
        *buffer = 0;
    }
    if (atlasTexture) glDeleteTextures(1, &atlasTexture);
    atlasTexture = 0;
    // Forgetting the size makes the next UploadAtlas send the whole atlas, even if the font has no
    // changed rows to report.
    atlasTextureSize = 0;
    meshProgram.Release();
    particleProgram.Release();
    shadowProgram.Release();
    overlayProgram.Release();
    ready = false;
}

// Gives each mesh its own VAO over static vertices and indices plus the one shared instance
// buffer. On an empty mesh it returns at once and leaves the clean-up to Init.
bool Renderer::Impl::CreateMeshes() {
    // Created before the loop because every mesh VAO refers to it; its contents arrive only in
    // Render.
    glGenBuffers(1, &instanceBuffer);
    constexpr auto stride = static_cast<GLsizei>(sizeof(InstanceGpu));
    for (int i = 0; i < kMeshCount; ++i) {
        MeshData data = BuildMesh(static_cast<MeshId>(i));
        if (data.indices.empty()) {
            Log::Error("render: the " + std::string(MeshName(static_cast<MeshId>(i))) + " mesh came out empty");
            return false;
        }
        GpuMesh& mesh = meshes[static_cast<std::size_t>(i)];
        mesh.indexCount = static_cast<GLsizei>(data.indices.size());
        mesh.boundsMin = data.boundsMin;
        mesh.boundsMax = data.boundsMax;
        glGenVertexArrays(1, &mesh.vao);
        // Bound before anything else, since the attribute setup and the element buffer binding
        // below are stored in the bound VAO.
        glBindVertexArray(mesh.vao);
        glGenBuffers(1, &mesh.vertices);
        glBindBuffer(GL_ARRAY_BUFFER, mesh.vertices);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(data.vertices.size() * sizeof(MeshVertex)),
                     data.vertices.data(), GL_STATIC_DRAW);
        glEnableVertexAttribArray(0);
        glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(MeshVertex), Offset(offsetof(MeshVertex, position)));
        glEnableVertexAttribArray(1);
        glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, sizeof(MeshVertex), Offset(offsetof(MeshVertex, normal)));
        glGenBuffers(1, &mesh.indices);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, mesh.indices);
        glBufferData(GL_ELEMENT_ARRAY_BUFFER,
                     static_cast<GLsizeiptr>(data.indices.size() * sizeof(std::uint16_t)), data.indices.data(),
                     GL_STATIC_DRAW);
        // Switching the array buffer does not disturb attributes 0 and 1: each attribute remembers
        // the buffer that was bound when its pointer was set.
        glBindBuffer(GL_ARRAY_BUFFER, instanceBuffer);
        for (GLuint column = 0; column < 4; ++column) {
            // A matrix attribute takes one location per column, so the four columns go to 2, 3, 4
            // and 5, each 16 bytes after the last.
            InstanceAttribute(2 + column, 4, stride, offsetof(InstanceGpu, model) + column * sizeof(glm::vec4));
        }
        InstanceAttribute(6, 4, stride, offsetof(InstanceGpu, tint));
        InstanceAttribute(7, 1, stride, offsetof(InstanceGpu, clipBelow));
    }

    // Particles are little boxes: the box's vertices with their own per-instance data.
    const GpuMesh& box = meshes[static_cast<std::size_t>(MeshId::Box)];
    glGenVertexArrays(1, &particleVao);
    glBindVertexArray(particleVao);
    // The box's buffers are shared, not copied. They belong to the mesh entry, so Release deletes
    // them once, there.
    glBindBuffer(GL_ARRAY_BUFFER, box.vertices);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(MeshVertex), Offset(offsetof(MeshVertex, position)));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, sizeof(MeshVertex), Offset(offsetof(MeshVertex, normal)));
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, box.indices);
    glGenBuffers(1, &particleBuffer);
    glBindBuffer(GL_ARRAY_BUFFER, particleBuffer);
    constexpr auto particleStride = static_cast<GLsizei>(sizeof(ParticleGpu));
    InstanceAttribute(2, 4, particleStride, offsetof(ParticleGpu, centreSize));
    InstanceAttribute(3, 4, particleStride, offsetof(ParticleGpu, colour));
    InstanceAttribute(4, 1, particleStride, offsetof(ParticleGpu, rotation));
    // Unbound so that a later element buffer binding cannot change this VAO by accident.
    glBindVertexArray(0);
    return true;
}

// Sets up the two quad passes, shadows and overlay, and the atlas texture. Each VAO pairs four
// fixed corners with a buffer refilled per frame.
void Renderer::Impl::CreateAuxiliaryBuffers() {
    // Corners in strip order, from -1 to 1 around a middle; the overlay's run from 0 to 1 instead,
    // to suit a rect given by its corner and size.
    const float shadowCornerData[] = {-1, -1, 1, -1, -1, 1, 1, 1};
    glGenVertexArrays(1, &shadowVao);
    glBindVertexArray(shadowVao);
    glGenBuffers(1, &shadowCorners);
    glBindBuffer(GL_ARRAY_BUFFER, shadowCorners);
    glBufferData(GL_ARRAY_BUFFER, sizeof(shadowCornerData), shadowCornerData, GL_STATIC_DRAW);
    glEnableVertexAttribArray(0);
    // A stride of 0 means tightly packed, here two floats per corner.
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 0, nullptr);
    glGenBuffers(1, &shadowBuffer);
    glBindBuffer(GL_ARRAY_BUFFER, shadowBuffer);
    constexpr auto shadowStride = static_cast<GLsizei>(sizeof(ShadowGpu));
    InstanceAttribute(1, 4, shadowStride, offsetof(ShadowGpu, centreRadius));
    InstanceAttribute(2, 1, shadowStride, offsetof(ShadowGpu, strength));

    const float overlayCornerData[] = {0, 0, 1, 0, 0, 1, 1, 1};
    glGenVertexArrays(1, &overlayVao);
    glBindVertexArray(overlayVao);
    glGenBuffers(1, &overlayCorners);
    glBindBuffer(GL_ARRAY_BUFFER, overlayCorners);
    glBufferData(GL_ARRAY_BUFFER, sizeof(overlayCornerData), overlayCornerData, GL_STATIC_DRAW);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 0, nullptr);
    glGenBuffers(1, &overlayBuffer);
    glBindBuffer(GL_ARRAY_BUFFER, overlayBuffer);
    constexpr auto overlayStride = static_cast<GLsizei>(sizeof(OverlayQuad));
    // Six vec4 attributes cover OverlayQuad field by field, so a change to that struct has to be
    // carried over here.
    InstanceAttribute(1, 4, overlayStride, offsetof(OverlayQuad, rect));
    InstanceAttribute(2, 4, overlayStride, offsetof(OverlayQuad, uv));
    InstanceAttribute(3, 4, overlayStride, offsetof(OverlayQuad, colour));
    InstanceAttribute(4, 4, overlayStride, offsetof(OverlayQuad, outline));
    InstanceAttribute(5, 4, overlayStride, offsetof(OverlayQuad, params));
    InstanceAttribute(6, 4, overlayStride, offsetof(OverlayQuad, extra));
    glBindVertexArray(0);

    glGenTextures(1, &atlasTexture);
    glBindTexture(GL_TEXTURE_2D, atlasTexture);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    // A one-texel atlas until a font is loaded keeps the sampler complete.
    const std::uint8_t empty = 0;
    // The default alignment of 4 would expect padded rows, while single-byte texels are packed
    // without gaps.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, 1, 1, 0, GL_RED, GL_UNSIGNED_BYTE, &empty);
    // The minifying filter reads mipmaps, and a texture without its full chain counts as
    // incomplete.
    glGenerateMipmap(GL_TEXTURE_2D);
}

// Returns at once when already set up. A failing step releases what was built, so the call can be
// tried again later.
bool Renderer::Impl::Init() {
    if (ready) return true;
    if (!HasCurrentGlContext()) {
        Log::Error("render: Init needs a current OpenGL context");
        return false;
    }
    // Empties errors left by earlier GL calls, so the check at the end speaks only for this setup.
    while (glGetError() != GL_NO_ERROR) {
    }
    if (!meshProgram.Build("mesh", shaders::kMeshVertex, shaders::kLitFragment) ||
        !particleProgram.Build("particle", shaders::kParticleVertex, shaders::kLitFragment) ||
        !shadowProgram.Build("shadow", shaders::kShadowVertex, shaders::kShadowFragment) ||
        !overlayProgram.Build("overlay", shaders::kOverlayVertex, shaders::kOverlayFragment)) {
        Release();
        return false;
    }
    meshUniforms.Find(meshProgram);
    particleUniforms.Find(particleProgram);
    shadowView = shadowProgram.Uniform("uView");
    shadowProjection = shadowProgram.Uniform("uProjection");
    shadowColour = shadowProgram.Uniform("uColour");
    shadowInner = shadowProgram.Uniform("uInner");
    shadowFog = shadowProgram.Uniform("uFog");
    overlayViewport = overlayProgram.Uniform("uViewport");
    overlayAtlas = overlayProgram.Uniform("uAtlas");
    overlaySpread = overlayProgram.Uniform("uSpread");

    if (!CreateMeshes()) {
        Release();
        return false;
    }
    CreateAuxiliaryBuffers();
    if (!fontTried) {
        // Set before loading, so a failure counts as the one attempt. The result of Load is not
        // needed here: without a font the overlay still draws images and only text is missing.
        fontTried = true;
        font.Load(options.fontPath);
    }
    // GL keeps an error until it is asked for, so one check here covers the buffer, VAO and
    // texture calls above.
    if (GLenum error = glGetError(); error != GL_NO_ERROR) {
        Log::Error("render: setting up GL objects failed (GL error " + std::to_string(error) + ")");
        Release();
        return false;
    }
    ready = true;
    return true;
}

// Fills groups and instanceData for this frame, opaque part first, and returns the problem bits
// with their text in `message`. Instances with an unknown mesh or material are left out; the
// message counts them and names the first bad id of each sort.
unsigned Renderer::Impl::SortInstances(const FrameDesc& frame, std::string& message) {
    opaqueOrder.clear();
    transparentOrder.clear();
    int unknownMaterial = 0, unknownMesh = 0, firstBadMaterial = 0, firstBadMesh = 0;
    const glm::mat4& view = frame.camera.view;
    for (std::size_t i = 0; i < frame.instances.size(); ++i) {
        const MeshInstance& instance = frame.instances[i];
        auto mesh = static_cast<int>(instance.mesh);
        // Must come before the key is built, since DrawGroups indexes `meshes` with the id taken
        // back out of it.
        if (mesh < 0 || mesh >= kMeshCount) {
            if (unknownMesh++ == 0) firstBadMesh = mesh;
            continue;
        }
        if (!frame.materials.Valid(instance.material)) {
            if (unknownMaterial++ == 0) firstBadMaterial = instance.material;
            continue;
        }
        SortItem item{(static_cast<std::uint64_t>(mesh) << 32) | static_cast<std::uint32_t>(instance.material), 0.0f,
                      static_cast<std::uint32_t>(i)};
        // Depth is the negated view-space z of the instance's origin, so an origin at view z -12
        // gets depth 12 and larger means farther.
        if (frame.materials.At(instance.material).transparent) {
            // NaN would break the sort's ordering, so a broken matrix sorts as if at the camera.
            item.depth = FiniteOr(-(view * instance.model[3]).z, 0.0f);
            transparentOrder.push_back(item);
        } else {
            opaqueOrder.push_back(item);
        }
    }

    std::sort(opaqueOrder.begin(), opaqueOrder.end(), [](const SortItem& a, const SortItem& b) {
        // Opaque instances need only be grouped, as the depth buffer settles what is in front. The
        // index breaks ties because std::sort is not stable, which keeps the order the same from
        // frame to frame.
        return a.key != b.key ? a.key < b.key : a.index < b.index;
    });
    // Far to near inside each transparent group; the groups themselves go far to near below.
    std::sort(transparentOrder.begin(), transparentOrder.end(), [](const SortItem& a, const SortItem& b) {
        if (a.key != b.key) return a.key < b.key;
        return a.depth != b.depth ? a.depth > b.depth : a.index < b.index;
    });

    groups.clear();
    instanceData.clear();
    instanceData.reserve(opaqueOrder.size() + transparentOrder.size());
    auto collect = [&](const std::vector<SortItem>& order) {
        // Each turn takes one run of equal keys: keys A, A, B give a group with first 0 and count
        // 2, then one with first 2 and count 1.
        for (std::size_t i = 0; i < order.size();) {
            std::size_t j = i;
            double depthSum = 0.0;
            // Unpacks the key built above: the high half is the mesh, the low half the material.
            Group group{static_cast<MeshId>(order[i].key >> 32), static_cast<int>(order[i].key & 0xFFFFFFFFu),
                        static_cast<std::uint32_t>(instanceData.size()), 0, 0.0f};
            for (; j < order.size() && order[j].key == order[i].key; ++j) {
                const MeshInstance& instance = frame.instances[order[j].index];
                // The shader compares heights as plain floats: a cut that is not finite draws the whole.
                float clip = std::isfinite(instance.clipBelowY) ? instance.clipBelowY : -3.0e38f;
                instanceData.push_back({instance.model, instance.tint, clip});
                depthSum += order[j].depth;
            }
            // At least 1, because the item at i always matches its own key, so the division below
            // has no zero divisor.
            group.count = static_cast<std::uint32_t>(j - i);
            group.depth = static_cast<float>(depthSum / static_cast<double>(group.count));
            groups.push_back(group);
            i = j;
        }
    };
    collect(opaqueOrder);
    // Has to be read between the two collect calls, when only opaque groups are in the list.
    opaqueGroupCount = groups.size();
    collect(transparentOrder);
    // Whole groups are ordered by average depth: one with instances at 2 and 10 counts as 6 and is
    // drawn after a group at 8. Only the groups move; instanceData stays put, so `first` remains
    // right.
    std::stable_sort(groups.begin() + static_cast<std::ptrdiff_t>(opaqueGroupCount), groups.end(),
                     [](const Group& a, const Group& b) { return a.depth > b.depth; });

    unsigned problems = 0;
    message.clear();
    if (unknownMesh > 0) {
        problems |= kUnknownMesh;
        message += "render: " + std::to_string(unknownMesh) + " mesh instance(s) skipped: unknown mesh id " +
                   std::to_string(firstBadMesh);
    }
    if (unknownMaterial > 0) {
        problems |= kUnknownMaterial;
        // Joins both reports into a single log line when meshes and materials were bad in the same
        // frame.
        if (!message.empty()) message += "; ";
        message += "render: " + std::to_string(unknownMaterial) + " mesh instance(s) skipped: no material " +
                   std::to_string(firstBadMaterial) + " in a table of " + std::to_string(frame.materials.Size());
    }
    return problems;
}

// Writes to the program in use, so the caller must call glUseProgram with the program `u` was
// looked up in. Colour and emissive are left to the caller.
void Renderer::Impl::SetLitUniforms(const LitUniforms& u, const FrameDesc& frame) {
    const LightingDesc& l = frame.lighting;
    glUniformMatrix4fv(u.view, 1, GL_FALSE, glm::value_ptr(frame.camera.view));
    glUniformMatrix4fv(u.projection, 1, GL_FALSE, glm::value_ptr(frame.camera.projection));
    float length = glm::length(l.direction);
    // The description holds the direction the light travels, the shader wants the way back to it:
    // (0, -2, 0) becomes (0, 1, 0). A zero or non-finite direction falls back to light from
    // straight above.
    glm::vec3 toLight = length > 1e-6f && std::isfinite(length) ? -l.direction / length : glm::vec3(0, 1, 0);
    glUniform3fv(u.toLight, 1, glm::value_ptr(toLight));
    glm::vec3 lightColour = l.colour * l.intensity;
    glUniform3fv(u.lightColour, 1, glm::value_ptr(lightColour));
    glUniform3fv(u.skyAmbient, 1, glm::value_ptr(l.skyAmbient));
    glUniform3fv(u.groundAmbient, 1, glm::value_ptr(l.groundAmbient));
    glUniform3fv(u.fogColour, 1, glm::value_ptr(l.fogColour));
    glm::vec2 fog = FogUniform(l);
    glUniform2fv(u.fog, 1, glm::value_ptr(fog));
}

// Draws groups[begin, end) with one call each. Blend and depth state are the caller's business,
// which lets the same code serve opaque and transparent groups.
void Renderer::Impl::DrawGroups(const FrameDesc& frame, std::size_t begin, std::size_t end) {
    if (begin >= end) return;
    glUseProgram(meshProgram.Id());
    SetLitUniforms(meshUniforms, frame);
    // Must be bound while the pointers are set in the loop, since each one records the current
    // array buffer.
    glBindBuffer(GL_ARRAY_BUFFER, instanceBuffer);
    constexpr auto stride = static_cast<GLsizei>(sizeof(InstanceGpu));
    for (std::size_t g = begin; g < end; ++g) {
        const Group& group = groups[g];
        const GpuMesh& mesh = meshes[static_cast<std::size_t>(group.mesh)];
        const Material& material = frame.materials.At(group.material);
        glBindVertexArray(mesh.vao);
        // No base-instance draw in GL 3.3 / ES 3.0: point the instance attributes at the group.
        const std::size_t base = static_cast<std::size_t>(group.first) * sizeof(InstanceGpu);
        // With glm's default packing an InstanceGpu is 84 bytes, so a group whose first instance
        // is 10 starts at byte 840. The pointers persist in the VAO, so they are set anew for
        // every group.
        for (GLuint column = 0; column < 4; ++column) {
            glVertexAttribPointer(2 + column, 4, GL_FLOAT, GL_FALSE, stride,
                                  Offset(base + offsetof(InstanceGpu, model) + column * sizeof(glm::vec4)));
        }
        glVertexAttribPointer(6, 4, GL_FLOAT, GL_FALSE, stride, Offset(base + offsetof(InstanceGpu, tint)));
        glVertexAttribPointer(7, 1, GL_FLOAT, GL_FALSE, stride, Offset(base + offsetof(InstanceGpu, clipBelow)));
        glUniform4fv(meshUniforms.colour, 1, glm::value_ptr(material.colour));
        glUniform3fv(meshUniforms.emissive, 1, glm::value_ptr(material.emissive));
        DrawElementsInstanced(mesh.indexCount, static_cast<GLsizei>(group.count));
    }
    glBindVertexArray(0);
}

// Lays one soft disc on the ground under each casting instance, sized from its world bounds and
// weakened by its height above the ground.
void Renderer::Impl::DrawShadows(const FrameDesc& frame) {
    shadowData.clear();
    const BlobShadowDesc& desc = frame.shadows;
    for (const MeshInstance& instance : frame.instances) {
        if (!instance.castsShadow) continue;
        auto meshIndex = static_cast<int>(instance.mesh);
        // The same checks as in SortInstances, so a skipped mesh casts no shadow; they were
        // already reported there.
        if (meshIndex < 0 || meshIndex >= kMeshCount || !frame.materials.Valid(instance.material)) continue;
        const GpuMesh& mesh = meshes[static_cast<std::size_t>(meshIndex)];
        const glm::vec3 localCentre = (mesh.boundsMin + mesh.boundsMax) * 0.5f;
        const glm::vec3 localHalf = (mesh.boundsMax - mesh.boundsMin) * 0.5f;
        const glm::vec3 centre = glm::vec3(instance.model * glm::vec4(localCentre, 1.0f));
        // The world-space box around the mesh: each axis gathers the reach of every local axis.
        glm::vec3 half{0.0f};
        for (int axis = 0; axis < 3; ++axis) half += glm::abs(glm::vec3(instance.model[axis])) * localHalf[axis];
        // An instance may name its own ground height, for example when standing on a platform;
        // otherwise the frame's height applies.
        const float ground = instance.shadowGroundY.value_or(desc.groundY);
        // The blob reaches 15 percent past the wider horizontal half-extent.
        const float radius = std::max(half.x, half.z) * 1.15f;
        // The gap between the lowest point of the bounds and the ground, negative when the mesh
        // dips into it.
        const float height = centre.y - half.y - ground;
        if (!std::isfinite(radius) || !std::isfinite(height) || radius <= 1e-4f) continue;
        // Below the ground there is nothing to shade; higher up the blob grows fainter.
        if (centre.y + half.y < ground) continue;
        // A mesh partly sunk in the ground counts as resting on it, so the strength never exceeds
        // 1.
        const float lift = std::max(height, 0.0f);
        // At radius 1 a resting mesh gets 1 and one lifted by 2 gets 1 / 2.2, about 0.45. Larger
        // meshes fade more slowly, and the floor of 0.25 keeps tiny ones from vanishing at the
        // slightest lift.
        const float strength = 1.0f / (1.0f + 0.6f * lift / std::max(radius, 0.25f));
        // Raised a hundredth of a unit so the blob does not fight with a floor at exactly that
        // height.
        shadowData.push_back({glm::vec4(centre.x, ground + 0.01f, centre.z, radius), strength});
    }
    if (shadowData.empty()) return;
    Stream(shadowBuffer, shadowData.data(), shadowData.size() * sizeof(ShadowGpu));
    glUseProgram(shadowProgram.Id());
    glUniformMatrix4fv(shadowView, 1, GL_FALSE, glm::value_ptr(frame.camera.view));
    glUniformMatrix4fv(shadowProjection, 1, GL_FALSE, glm::value_ptr(frame.camera.projection));
    glUniform4fv(shadowColour, 1, glm::value_ptr(desc.colour));
    // Softness 0.6 gives an inner edge of 0.4. The lower bound of 0.02 keeps the inner edge below
    // 1, so there is always some width to fade over.
    glUniform1f(shadowInner, 1.0f - std::clamp(FiniteOr(desc.softness, 0.6f), 0.02f, 1.0f));
    glm::vec2 fog = FogUniform(frame.lighting);
    glUniform2fv(shadowFog, 1, glm::value_ptr(fog));
    glEnable(GL_BLEND);
    // Alpha gets its own factors: with GL_ONE the target's alpha builds up as coverage, where
    // GL_SRC_ALPHA would multiply the source alpha by itself.
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    // Shadows are still hidden behind opaque meshes by the depth test, but leave no depth that
    // could hide what is drawn later.
    glDepthMask(GL_FALSE);
    glDisable(GL_CULL_FACE);
    glEnable(GL_POLYGON_OFFSET_FILL);
    // Negative values pull the blobs towards the viewer in depth, a further guard against flicker
    // on the floor.
    glPolygonOffset(-1.0f, -2.0f);
    glBindVertexArray(shadowVao);
    DrawStripInstanced(static_cast<GLsizei>(shadowData.size()));
    glBindVertexArray(0);
    // Undoes the state set above, so the particles start from culling on, depth writes on and
    // blending off.
    glDisable(GL_POLYGON_OFFSET_FILL);
    glEnable(GL_CULL_FACE);
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
}

// Draws all visible particles as boxes in one instanced call, in the order the frame lists them.
void Renderer::Impl::DrawParticles(const FrameDesc& frame) {
    if (frame.particles.empty()) return;
    particleData.clear();
    particleData.reserve(frame.particles.size());
    bool blended = false;
    for (const Particle& p : frame.particles) {
        // Written as a negation so that a NaN size is dropped as well.
        if (!(p.size > 0.0f) || p.colour.a <= 0.0f) continue;
        particleData.push_back({glm::vec4(p.position, p.size), p.colour, p.rotation});
        // The whole batch shares one blend state, so a single translucent piece switches blending
        // on for all of them.
        blended = blended || p.colour.a < 1.0f;
    }
    if (particleData.empty()) return;
    Stream(particleBuffer, particleData.data(), particleData.size() * sizeof(ParticleGpu));
    glUseProgram(particleProgram.Id());
    SetLitUniforms(particleUniforms, frame);
    // Each piece brings its colour in the instance data, so the material uniforms are set to
    // neutral values.
    const glm::vec4 white(1.0f);
    const glm::vec3 none(0.0f);
    glUniform4fv(particleUniforms.colour, 1, glm::value_ptr(white));
    glUniform3fv(particleUniforms.emissive, 1, glm::value_ptr(none));
    // Fading pieces blend and leave the depth buffer alone; solid ones write depth like any mesh.
    if (blended) {
        glEnable(GL_BLEND);
        glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
        glDepthMask(GL_FALSE);
    }
    glBindVertexArray(particleVao);
    DrawElementsInstanced(meshes[static_cast<std::size_t>(MeshId::Box)].indexCount,
                          static_cast<GLsizei>(particleData.size()));
    glBindVertexArray(0);
    // Reset without asking whether blending was used, as these are the values the next pass
    // expects either way.
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
}

// Brings the texture up to date with the font's atlas, sending only changed rows when the size is
// unchanged.
void Renderer::Impl::UploadAtlas() {
    if (!font.Loaded()) return;
    auto [first, end] = font.TakeDirtyRows();
    const int size = font.AtlasSize();
    if (first == end && size == atlasTextureSize) return;
    glBindTexture(GL_TEXTURE_2D, atlasTexture);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    // A texture store cannot grow in place, so a new size needs a new store and the complete
    // atlas.
    if (size != atlasTextureSize) {
        glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, size, size, 0, GL_RED, GL_UNSIGNED_BYTE, font.Pixels().data());
        atlasTextureSize = size;
    } else {
        // For an atlas 512 wide with changed rows 64 to 96, this sends 32 rows starting at byte
        // 32768.
        glTexSubImage2D(GL_TEXTURE_2D, 0, 0, first, size, end - first, GL_RED, GL_UNSIGNED_BYTE,
                        font.Pixels().data() + static_cast<std::size_t>(first) * static_cast<std::size_t>(size));
    }
    // Mipmaps keep small text from shimmering when the large glyphs are shrunk a lot.
    glGenerateMipmap(GL_TEXTURE_2D);
}

// Turns labels and canvas into quads and draws them over the finished scene in one call.
void Renderer::Impl::DrawOverlay(const FrameDesc& frame) {
    overlay.Clear();
    FontAtlas* text = font.Loaded() ? &font : nullptr;
    // Labels go in before the canvas, so canvas items are painted over them.
    overlay.AddLabels(frame.labels, frame.camera, text, frame.canvas);
    overlay.AddCanvas(frame.canvas, text);
    const auto& quads = overlay.Quads();
    // Returning before UploadAtlas leaves any changed rows with the font, to be taken by a later
    // frame that draws something.
    if (quads.empty()) return;
    // Comes after the quads are built, so rows the font changed while laying out this frame's text
    // are in the texture before it is sampled.
    UploadAtlas();
    Stream(overlayBuffer, quads.data(), quads.size() * sizeof(OverlayQuad));
    glUseProgram(overlayProgram.Id());
    glUniform2f(overlayViewport, static_cast<float>(frame.camera.viewport.x),
                static_cast<float>(frame.camera.viewport.y));
    glUniform1i(overlayAtlas, 0);
    glUniform1f(overlaySpread, FontAtlas::kSpread);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, atlasTexture);
    // Quads overlap by list order alone; with the depth test on, the scene could hide them.
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glEnable(GL_BLEND);
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glBindVertexArray(overlayVao);
    DrawStripInstanced(static_cast<GLsizei>(quads.size()));
    glBindVertexArray(0);
    glDisable(GL_BLEND);
    glEnable(GL_DEPTH_TEST);
    glEnable(GL_CULL_FACE);
}

// Draws one complete frame into the default framebuffer. Without a successful Init, a current
// context or a viewport with pixels it reports the reason and draws nothing.
void Renderer::Impl::Render(const FrameDesc& frame) {
    drawCalls = 0;
    auto report = [this](unsigned problems, const std::string& message) {
        // Logs only if some bit was clear last frame: an unknown mesh seen every frame is logged
        // once, and again if it goes away and returns.
        if ((problems & ~lastProblems) != 0) Log::Error(message);
        lastProblems = problems;
    };
    if (!ready) {
        report(kNotReady, "render: Render called without a successful Init; nothing is drawn");
        return;
    }
    if (!HasCurrentGlContext()) {
        report(kNoContext, "render: no current OpenGL context; nothing is drawn");
        return;
    }
    const glm::ivec2 viewport = frame.camera.viewport;
    if (viewport.x <= 0 || viewport.y <= 0) {
        report(kEmptyViewport, "render: viewport " + std::to_string(viewport.x) + "x" + std::to_string(viewport.y) +
                                   " has no pixels; nothing is drawn");
        return;
    }
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    // glClear obeys the scissor box and the colour and depth masks, so leftovers from other GL
    // code must be undone before clearing.
    glDisable(GL_SCISSOR_TEST);
    glDisable(GL_BLEND);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glDepthMask(GL_TRUE);
    const glm::ivec2 origin = frame.camera.origin;
    const glm::ivec2 surface = frame.camera.surface;
    // True when the viewport does not fill the surface, as with 1440 by 1080 at x 240 on a 1920 by
    // 1080 surface, which leaves bars 240 wide. A surface of zero size means no bars.
    const bool framed = surface.x > 0 && surface.y > 0 &&
                        (origin != glm::ivec2(0) || surface != viewport);
    if (framed) {
        // The bars beside (or above and below) the game's screen, then the screen itself.
        const glm::vec4& around = frame.camera.surroundColour;
        glViewport(0, 0, surface.x, surface.y);
        glClearColor(around.r, around.g, around.b, around.a);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        // glClear ignores the viewport, so without the scissor the second clear would paint over
        // the bars. It stays on for all passes.
        glEnable(GL_SCISSOR_TEST);
        glScissor(origin.x, origin.y, viewport.x, viewport.y);
    }
    glViewport(origin.x, origin.y, viewport.x, viewport.y);
    const glm::vec4& clear = frame.camera.clearColour;
    glClearColor(clear.r, clear.g, clear.b, clear.a);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glEnable(GL_CULL_FACE);
    glCullFace(GL_BACK);
    // A view that mirrors the world (a left-handed world seen through a right-handed projection) turns
    // outward faces clockwise on screen.
    glFrontFace(glm::determinant(glm::mat3(frame.camera.view)) < 0.0f ? GL_CW : GL_CCW);

    std::string message;
    const unsigned problems = SortInstances(frame, message);
    // One upload serves both the opaque and the transparent draws. It has to precede DrawGroups,
    // which only points into the buffer.
    if (!instanceData.empty()) Stream(instanceBuffer, instanceData.data(), instanceData.size() * sizeof(InstanceGpu));
    // Opaque meshes go first so their depth is in place to hide the shadows, particles and
    // transparent parts behind them.
    DrawGroups(frame, 0, opaqueGroupCount);
    DrawShadows(frame);
    DrawParticles(frame);
    if (opaqueGroupCount < groups.size()) {
        glEnable(GL_BLEND);
        glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
        // Transparent surfaces are tested against the opaque depth but write none, so one does not
        // cut away another drawn after it.
        glDepthMask(GL_FALSE);
        DrawGroups(frame, opaqueGroupCount, groups.size());
        glDepthMask(GL_TRUE);
        glDisable(GL_BLEND);
    }
    DrawOverlay(frame);
    glUseProgram(0);
    // Left on, the scissor would clip drawing and clearing done by other code after this call.
    glDisable(GL_SCISSOR_TEST);
    // Reported even when there are no problems, because that clears lastProblems and lets a
    // returning problem be logged again.
    report(problems, message);
}

Renderer::Renderer(RendererOptions options) : _impl(std::make_unique<Impl>()) {
    _impl->options = std::move(options);
}

// Defined here because unique_ptr can delete Impl only where the type is complete. Destroying Impl
// runs Release.
Renderer::~Renderer() = default;

bool Renderer::Init() { return _impl->Init(); }
bool Renderer::Ready() const { return _impl->ready; }
void Renderer::Render(const FrameDesc& frame) { _impl->Render(frame); }
// Refers to the latest Render call, and is 0 if that call returned early.
int Renderer::DrawCalls() const { return _impl->drawCalls; }
bool Renderer::TextAvailable() const { return _impl->font.Loaded(); }

glm::vec2 Renderer::MeasureText(std::string_view text, float pixelSize) {
    return _impl->font.Measure(text, pixelSize);
}

}  // namespace ff
