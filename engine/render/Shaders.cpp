/*
 * Supplies the GLSL text of the vertex and fragment stages that draw meshes, particles, ground
 * shadows and the overlay. The mesh and particle vertex stages write the same five outputs, and
 * kLitFragment reads them, so either can be linked with it; the shadow and overlay stages pair up
 * among themselves. Stages are joined by the names and types of their in and out variables, so a
 * change to one side has to be made on the other. In the 3D stages an instance goes from world to
 * view to clip space: lighting uses world-space normals, while fog uses the view-space position,
 * whose length is the distance from the eye.
 */
#include "engine/render/Shaders.h"

namespace ff::shaders {

// The model matrix fills attribute slots 2 to 5, one column each, because an attribute holds at
// most four floats. For a box stretched to (2, 1, 1) the cofactor columns are (1, 0, 0), (0, 2, 0)
// and (0, 0, 2), so a normal (1, 1, 0) becomes (1, 2, 0), the right direction but not unit length;
// kLitFragment normalises it. The dot product behind handedness is the determinant, negative just
// for mirroring matrices. World height is passed on beside the instance's cut height so that the
// cut is decided per pixel and can run through the middle of a triangle.
const char* const kMeshVertex = R"(
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec4 aModel0;
layout(location = 3) in vec4 aModel1;
layout(location = 4) in vec4 aModel2;
layout(location = 5) in vec4 aModel3;
layout(location = 6) in vec4 aTint;
layout(location = 7) in float aClipBelow;

uniform mat4 uView;
uniform mat4 uProjection;

out vec3 vNormal;
out vec3 vViewPos;
out vec4 vTint;
out float vWorldY;
out float vClipBelow;

void main() {
    mat4 model = mat4(aModel0, aModel1, aModel2, aModel3);
    // The cofactor matrix is the inverse transpose up to a scale, so stretched boxes keep correct
    // normals without an inverse per vertex; a mirroring matrix flips it back.
    vec3 m0 = model[0].xyz;
    vec3 m1 = model[1].xyz;
    vec3 m2 = model[2].xyz;
    mat3 cofactor = mat3(cross(m1, m2), cross(m2, m0), cross(m0, m1));
    float handedness = dot(m0, cofactor[0]) < 0.0 ? -1.0 : 1.0;
    vNormal = cofactor * aNormal * handedness;
    vec4 world = model * vec4(aPosition, 1.0);
    vec4 viewPos = uView * world;
    vViewPos = viewPos.xyz;
    vTint = aTint;
    vWorldY = world.y;
    vClipBelow = aClipBelow;
    gl_Position = uProjection * viewPos;
}
)";

// The rotation is Rodrigues' formula, cos * I + sin * K + (1 - cos) * k * kT, with the angle in
// radians. The axis k is (2, 3, 1) scaled to length 1; another axis must be unit length too, or
// the matrix would stretch the piece as well as turn it. GLSL fills matrices column by column, so
// the first three numbers of kx are its first column, k cross x. Size is one factor for all axes,
// so the rotation alone is right for normals. The huge negative vClipBelow keeps the height cut in
// kLitFragment from removing particles at ordinary heights.
const char* const kParticleVertex = R"(
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec4 aCentreSize;
layout(location = 3) in vec4 aColour;
layout(location = 4) in float aRotation;

uniform mat4 uView;
uniform mat4 uProjection;

out vec3 vNormal;
out vec3 vViewPos;
out vec4 vTint;
out float vWorldY;
out float vClipBelow;

void main() {
    // Rotation about a fixed tilted axis: one angle per piece is enough to make confetti tumble.
    const vec3 k = vec3(0.5345225, 0.8017837, 0.2672612);
    float c = cos(aRotation);
    float s = sin(aRotation);
    mat3 kx = mat3(0.0, k.z, -k.y, -k.z, 0.0, k.x, k.y, -k.x, 0.0);
    mat3 rotation = mat3(c) + s * kx + (1.0 - c) * outerProduct(k, k);
    vec3 world = aCentreSize.xyz + rotation * (aPosition * aCentreSize.w);
    vNormal = rotation * aNormal;
    vec4 viewPos = uView * vec4(world, 1.0);
    vViewPos = viewPos.xyz;
    vTint = aColour;
    vWorldY = world.y;
    vClipBelow = -3.0e38;
    gl_Position = uProjection * viewPos;
}
)";

// The normal is normalised here because it arrives scaled by the model matrix and shortened by
// interpolation; one close to zero falls back to straight up rather than dividing by zero.
// uToLight has to be a unit vector in world space, like the normal. Ambient is all ground at n.y =
// -1, an even mix at 0 and all sky at 1. Emissive is added after lighting, so it shows in the
// dark, but before fog, so distance still hides it. With uFog = (20, 0.05) fog is 0 up to distance
// 20, 0.5 at 30 and full from 40. Fog leaves alpha alone.
const char* const kLitFragment = R"(
in vec3 vNormal;
in vec3 vViewPos;
in vec4 vTint;
in float vWorldY;
in float vClipBelow;

uniform vec4 uColour;
uniform vec3 uEmissive;
uniform vec3 uToLight;
uniform vec3 uLightColour;
uniform vec3 uSkyAmbient;
uniform vec3 uGroundAmbient;
uniform vec3 uFogColour;
uniform vec2 uFog;  // start distance, 1 / (end - start); 0 switches fog off

layout(location = 0) out vec4 oColour;

void main() {
    // A renderer cut at a height draws only what lies above it (a part being built fills from below).
    if (vWorldY < vClipBelow) discard;
    float len = length(vNormal);
    vec3 n = len > 1e-6 ? vNormal / len : vec3(0.0, 1.0, 0.0);
    float diffuse = max(dot(n, uToLight), 0.0);
    vec3 ambient = mix(uGroundAmbient, uSkyAmbient, n.y * 0.5 + 0.5);
    vec4 base = uColour * vTint;
    vec3 colour = base.rgb * (ambient + uLightColour * diffuse) + uEmissive;
    float fog = uFog.y > 0.0 ? clamp((length(vViewPos) - uFog.x) * uFog.y, 0.0, 1.0) : 0.0;
    oColour = vec4(mix(colour, uFogColour, fog), base.a);
}
)";

// The quad lies flat at the height of its centre: the corner's y becomes an offset along world z,
// so corner (1, -1) with radius 2 lands at (2, 0, -2) from the centre. vDisc carries the corner
// unscaled, which lets kShadowFragment measure in fractions of the radius whatever the size. With
// corners at -1 and 1, the circle of radius 1 just touches the middle of each side.
const char* const kShadowVertex = R"(
layout(location = 0) in vec2 aCorner;
layout(location = 1) in vec4 aCentreRadius;
layout(location = 2) in float aStrength;

uniform mat4 uView;
uniform mat4 uProjection;

out vec2 vDisc;
out vec3 vViewPos;
out float vStrength;

void main() {
    vec3 world = aCentreRadius.xyz + vec3(aCorner.x, 0.0, aCorner.y) * aCentreRadius.w;
    vec4 viewPos = uView * vec4(world, 1.0);
    vDisc = aCorner;
    vViewPos = viewPos.xyz;
    vStrength = aStrength;
    gl_Position = uProjection * viewPos;
}
)";

// Alpha alone shapes the disc, so it needs blending. It is full up to uInner and zero from r = 1
// outwards, which also hides the quad's corners without a discard. With uInner = 0.5, a pixel at r
// = 0.75 gets half strength. uInner must stay below 1, because smoothstep is undefined when its
// edges meet or cross. Fog thins the shadow instead of tinting it, so at full fog it vanishes
// rather than leaving a fog-coloured disc on the ground.
const char* const kShadowFragment = R"(
in vec2 vDisc;
in vec3 vViewPos;
in float vStrength;

uniform vec4 uColour;
uniform float uInner;  // where the fade towards the rim begins, as a fraction of the radius
uniform vec2 uFog;

layout(location = 0) out vec4 oColour;

void main() {
    float r = length(vDisc);
    float disc = 1.0 - smoothstep(uInner, 1.0, r);
    float fog = uFog.y > 0.0 ? clamp((length(vViewPos) - uFog.x) * uFog.y, 0.0, 1.0) : 0.0;
    oColour = vec4(uColour.rgb, uColour.a * vStrength * disc * (1.0 - fog));
}
)";

// Corners run from 0 to 1, and pixels count from the bottom left, since pixel 0 maps to -1 in clip
// space. A shape at (100, 50) sized 40 by 20 has half size (20, 10); with the margin its far
// corner lands at (141, 71), one pixel beyond the rectangle. Rotation turns the quad about its
// centre, counter-clockwise in radians, while vLocal stays unrotated so that the fragment stage
// works in the item's own frame. vHalf leaves the margin out, as it is the true size. The uv mix
// swaps y because the atlas counts from the top: the lower left corner gets (x0, y1).
const char* const kOverlayVertex = R"(
layout(location = 0) in vec2 aCorner;
layout(location = 1) in vec4 aRect;     // x, y, width, height in pixels
layout(location = 2) in vec4 aUv;       // glyphs: atlas pixels x0, y0 (top-left), x1, y1
layout(location = 3) in vec4 aColour;
layout(location = 4) in vec4 aOutline;
layout(location = 5) in vec4 aParams;   // kind, fill amount, fill method, corner radius
layout(location = 6) in vec4 aExtra;    // rotation, outline width (atlas px), atlas px per pixel

uniform vec2 uViewport;

out vec2 vLocal;
out vec2 vUv;
flat out vec2 vHalf;
flat out vec4 vColour;
flat out vec4 vOutline;
flat out vec4 vParams;
flat out vec4 vExtra;

void main() {
    vec2 halfSize = aRect.zw * 0.5;
    // Shapes get a pixel of margin so their anti-aliased rim is not cut off by the quad; glyph
    // quads carry their own padding.
    float margin = aParams.x < 15.5 ? 1.0 : 0.0;
    vec2 local = (aCorner * 2.0 - 1.0) * (halfSize + margin);
    float c = cos(aExtra.x);
    float s = sin(aExtra.x);
    vec2 pixel = aRect.xy + halfSize + vec2(c * local.x - s * local.y, s * local.x + c * local.y);
    gl_Position = vec4(pixel / uViewport * 2.0 - 1.0, 0.0, 1.0);
    vLocal = local;
    vUv = mix(aUv.xw, aUv.zy, aCorner);
    vHalf = halfSize;
    vColour = aColour;
    vOutline = aOutline;
    vParams = aParams;
    vExtra = aExtra;
}
)";

// Distances are negative inside, and Shape turns them into coverage over one pixel: 0.5 on the
// edge, full half a pixel within. Icons are evaluated in units of the shorter half side and scaled
// back to pixels, with aa as one pixel in those units. Kinds 0 to 2 are box, rounded box and
// ellipse, 3 to 7 pick icons by number, and the rest below 16 draw the gear. Kind 16 fills a glyph
// and higher ones draw its outline, both ignoring the fill amount. Glyph decoding reverses the
// encoding of CoverageToSignedDistance, so uSpread must equal the spread used there: with 8, byte
// 255 means 8 atlas pixels inside.
const char* const kOverlayFragment = R"(
in vec2 vLocal;
in vec2 vUv;
flat in vec2 vHalf;
flat in vec4 vColour;
flat in vec4 vOutline;
flat in vec4 vParams;
flat in vec4 vExtra;

uniform sampler2D uAtlas;
uniform float uSpread;

layout(location = 0) out vec4 oColour;

const float PI = 3.14159265;

float sdBox(vec2 p, vec2 b) {
    vec2 d = abs(p) - b;
    return length(max(d, 0.0)) + min(max(d.x, d.y), 0.0);
}

float sdRoundBox(vec2 p, vec2 b, float r) { return sdBox(p, b - vec2(r)) - r; }

float sdSegment(vec2 p, vec2 a, vec2 b) {
    vec2 pa = p - a;
    vec2 ba = b - a;
    float h = clamp(dot(pa, ba) / dot(ba, ba), 0.0, 1.0);
    return length(pa - ba * h);
}

float sdTriangle(vec2 p, vec2 p0, vec2 p1, vec2 p2) {
    vec2 e0 = p1 - p0, e1 = p2 - p1, e2 = p0 - p2;
    vec2 v0 = p - p0, v1 = p - p1, v2 = p - p2;
    vec2 pq0 = v0 - e0 * clamp(dot(v0, e0) / dot(e0, e0), 0.0, 1.0);
    vec2 pq1 = v1 - e1 * clamp(dot(v1, e1) / dot(e1, e1), 0.0, 1.0);
    vec2 pq2 = v2 - e2 * clamp(dot(v2, e2) / dot(e2, e2), 0.0, 1.0);
    float s = sign(e0.x * e2.y - e0.y * e2.x);
    vec2 d = min(min(vec2(dot(pq0, pq0), s * (v0.x * e0.y - v0.y * e0.x)),
                     vec2(dot(pq1, pq1), s * (v1.x * e1.y - v1.y * e1.x))),
                 vec2(dot(pq2, pq2), s * (v2.x * e2.y - v2.y * e2.x)));
    return -sqrt(d.x) * sign(d.y);
}

// Icons work in a unit square (-1..1) and return the silhouette distance in x and a shade for the
// colour in y: 1 is the item colour, below darkens, above lightens towards white.
vec2 Coin(vec2 p, float aa) {
    float r = length(p);
    float d = r - 1.0;
    float shade = mix(0.78, 1.0, smoothstep(0.8 + aa, 0.8 - aa, r));
    float ring = abs(r - 0.6) - 0.05;
    shade = mix(shade, 0.84, smoothstep(aa, -aa, ring));
    // A soft gleam on the upper left of the face.
    float gleam = smoothstep(0.5, 0.0, length(p - vec2(-0.32, 0.34))) * step(r, 0.8);
    return vec2(d, shade + 0.35 * gleam);
}

vec2 Diamond(vec2 p, float aa) {
    vec2 tl = vec2(-0.5, 0.6), tr = vec2(0.5, 0.6), r = vec2(0.95, 0.2), b = vec2(0.0, -0.85),
         l = vec2(-0.95, 0.2);
    float d = min(min(sdTriangle(p, tl, tr, b), sdTriangle(p, tl, b, l)), sdTriangle(p, tr, r, b));
    float shade;
    if (p.y > 0.2) {
        float table = abs(p.x) - (0.25 + (0.6 - p.y) * 0.35);
        shade = table < 0.0 ? 1.25 : (p.x < 0.0 ? 1.05 : 0.88);
    } else {
        float middle = abs(p.x) - 0.25 * (p.y + 0.85) / 1.05;
        shade = middle < 0.0 ? 1.0 : (p.x < 0.0 ? 0.86 : 0.72);
    }
    float sparkle = smoothstep(0.16, 0.0, length(p - vec2(-0.42, 0.42)));
    return vec2(d, shade + 0.6 * sparkle);
}

vec2 Lock(vec2 p, float aa) {
    float body = sdRoundBox(p - vec2(0.0, -0.32), vec2(0.74, 0.58), 0.2);
    vec2 c = vec2(0.0, 0.28);
    float arc = p.y > c.y ? abs(length(p - c) - 0.44) : 1e3;
    float legs = min(sdSegment(p, vec2(-0.44, c.y), vec2(-0.44, -0.1)),
                     sdSegment(p, vec2(0.44, c.y), vec2(0.44, -0.1)));
    float shackle = min(arc, legs) - 0.13;
    float hole = min(length(p - vec2(0.0, -0.22)) - 0.14, sdSegment(p, vec2(0.0, -0.22), vec2(0.0, -0.55)) - 0.065);
    float shade = body < 0.0 ? 1.0 : 0.72;
    shade = mix(shade, 0.45, smoothstep(aa, -aa, hole));
    shade *= mix(0.9, 1.05, smoothstep(-0.9, 0.3, p.y));
    return vec2(min(body, shackle), shade);
}

vec2 Tick(vec2 p, float aa) {
    float d = min(sdSegment(p, vec2(-0.62, 0.02), vec2(-0.18, -0.44)),
                  sdSegment(p, vec2(-0.18, -0.44), vec2(0.66, 0.52))) - 0.19;
    return vec2(d, 1.0);
}

vec2 Arrow(vec2 p, float aa) {
    float head = sdTriangle(p, vec2(0.0, 0.86), vec2(-0.74, 0.08), vec2(0.74, 0.08)) - 0.08;
    float shaft = sdRoundBox(p - vec2(0.0, -0.38), vec2(0.28, 0.52), 0.08);
    return vec2(min(head, shaft), 1.0);
}

vec2 Gear(vec2 p, float aa) {
    const float teeth = 8.0;
    float r = length(p);
    float sector = 2.0 * PI / teeth;
    float a = atan(p.y, p.x);
    a = mod(a + 0.5 * sector, sector) - 0.5 * sector;
    vec2 q = r * vec2(cos(a), sin(a));
    float tooth = sdRoundBox(q - vec2(0.8, 0.0), vec2(0.18, 0.17), 0.05);
    float d = min(r - 0.7, tooth);
    d = max(d, 0.3 - r);
    float shade = mix(1.0, 0.84, smoothstep(0.44 - aa, 0.44 + aa, r) * smoothstep(0.56 + aa, 0.56 - aa, r));
    return vec2(d, shade);
}

// How much of the pixel the fill keeps, from the item's unrotated local position.
float FillCoverage(vec2 p, vec2 halfSize, float amount, float method) {
    if (amount >= 1.0) return 1.0;
    if (amount <= 0.0) return 0.0;
    if (method < 0.5) {
        float edge = -halfSize.x + 2.0 * halfSize.x * amount;
        return clamp(0.5 - (p.x - edge), 0.0, 1.0);
    }
    // Clockwise from twelve o'clock: the angle from +y towards +x, in turns.
    float turn = atan(p.x, p.y) / (2.0 * PI);
    if (turn < 0.0) turn += 1.0;
    return clamp(0.5 - (turn - amount) * 2.0 * PI * length(p), 0.0, 1.0);
}

vec4 Shape(int kind) {
    vec2 p = vLocal;
    float unit = max(min(vHalf.x, vHalf.y), 1e-3);
    float d;
    float shade = 1.0;
    if (kind == 0) {
        d = sdBox(p, vHalf);
    } else if (kind == 1) {
        d = sdRoundBox(p, vHalf, clamp(vParams.w, 0.0, min(vHalf.x, vHalf.y)));
    } else if (kind == 2) {
        d = (length(p / max(vHalf, vec2(1e-3))) - 1.0) * unit;
    } else {
        vec2 q = p / unit;
        float aa = 1.0 / unit;
        vec2 icon;
        if (kind == 3) icon = Coin(q, aa);
        else if (kind == 4) icon = Diamond(q, aa);
        else if (kind == 5) icon = Lock(q, aa);
        else if (kind == 6) icon = Tick(q, aa);
        else if (kind == 7) icon = Arrow(q, aa);
        else icon = Gear(q, aa);
        d = icon.x * unit;
        shade = icon.y;
    }
    float coverage = clamp(0.5 - d, 0.0, 1.0) * FillCoverage(p, vHalf, vParams.y, vParams.z);
    vec3 rgb = shade <= 1.0 ? vColour.rgb * shade : mix(vColour.rgb, vec3(1.0), min(shade - 1.0, 1.0));
    return vec4(rgb, vColour.a * coverage);
}

void main() {
    int kind = int(vParams.x + 0.5);
    if (kind < 16) {
        oColour = Shape(kind);
    } else {
        float sampled = texture(uAtlas, vUv / vec2(textureSize(uAtlas, 0))).r;
        float inside = (sampled * 255.0 - 128.0) / 127.0 * uSpread;  // atlas pixels, inside positive
        float perPixel = max(vExtra.z, 1e-3);
        if (kind == 16) {
            oColour = vec4(vColour.rgb, vColour.a * clamp(inside / perPixel + 0.5, 0.0, 1.0));
        } else {
            float outline = clamp((inside + vExtra.y) / perPixel + 0.5, 0.0, 1.0);
            oColour = vec4(vOutline.rgb, vOutline.a * outline);
        }
    }
    if (oColour.a <= 0.0) discard;
}
)";

}  // namespace ff::shaders
