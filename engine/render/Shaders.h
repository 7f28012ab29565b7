// GLSL sources of the renderer's programs, without the version line (ShaderProgram adds it).
#pragma once

namespace ff::shaders {

// Lit, fogged mesh instances; per-instance model matrix and tint.
extern const char* const kMeshVertex;
// Lit, fogged particle cubes; per-instance position, size, colour and rotation.
extern const char* const kParticleVertex;
// Flat colour with hemisphere ambient, one directional light and distance fog.
extern const char* const kLitFragment;
// Soft discs on the ground.
extern const char* const kShadowVertex;
extern const char* const kShadowFragment;
// Screen-space quads in pixels: signed-distance shapes and icons, and distance-field glyphs.
extern const char* const kOverlayVertex;
extern const char* const kOverlayFragment;

}  // namespace ff::shaders
