/*
 * Simulates bursts of short-lived pieces and keeps a shared list of enabled emitters for drawing.
 * Play appends pieces, Update ages, moves and removes them, and may start the next burst or
 * destroy the object.
 */
#include "engine/render/Particles.h"

#include <algorithm>
#include <cmath>

#include "engine/core/ComponentRegistry.h"
#include "engine/core/Engine.h"
#include "engine/core/Random.h"

namespace ff {
namespace {
std::vector<ParticleBurst*>& Live() {
    static std::vector<ParticleBurst*> live;
    return live;
}
}  // namespace

const std::vector<ParticleBurst*>& ParticleBurst::All() { return Live(); }

void ParticleBurst::OnEnable() {
    Live().push_back(this);
    if (playOnEnable) Play();
}

void ParticleBurst::OnDisable() {
    // Removing the pointer here keeps the shared list free of disabled emitters; erasing preserves
    // the order of the rest.
    auto& live = Live();
    live.erase(std::remove(live.begin(), live.end(), this), live.end());
    _pieces.clear();
}

void ParticleBurst::Play() {
    _played = true;
    _sinceBurst = 0.0f;
    Vec3 origin = transform().position();
    // The direction turns with the object; a near-zero one can't be normalised and becomes world
    // up.
    Vec3 axis = glm::length(direction) > 1e-6f ? glm::normalize(transform().rotation() * direction) : Vec3(0, 1, 0);
    // Comparing cosines avoids an acos per try: 60 degrees accepts dot products from 0.5, and 180
    // accepts from -1, which is every direction.
    float cosSpread = std::cos(glm::radians(std::clamp(spreadDegrees, 0.0f, 180.0f)));
    for (int i = 0; i < count; ++i) {
        // A direction inside the cone: rejection sampling on the unit sphere.
        Vec3 d = axis;
        // The cap bounds the work for narrow cones; after 16 misses the piece flies straight along
        // the axis.
        for (int tries = 0; tries < 16; ++tries) {
            Vec3 c = Random::InsideUnitSphere();
            if (glm::dot(c, c) < 1e-4f) continue;
            c = glm::normalize(c);
            if (glm::dot(c, axis) >= cosSpread) {
                d = c;
                break;
            }
        }
        Piece p;
        p.position = origin;
        p.velocity = d * Random::Range(minSpeed, maxSpeed);
        p.color = colors.empty() ? Color{} : colors[static_cast<size_t>(Random::Range(0, static_cast<int>(colors.size())))];
        p.age = 0.0f;
        p.life = lifetime * Random::Range(0.7f, 1.0f);
        _pieces.push_back(p);
    }
}

float ParticleBurst::PieceSize(const Piece& p) const {
    float t = p.life > 0.0f ? std::clamp(p.age / p.life, 0.0f, 1.0f) : 1.0f;
    return size + (endSize - size) * t;
}

void ParticleBurst::Update() {
    float dt = Time::deltaTime();
    for (Piece& p : _pieces) {
        p.age += dt;
        p.velocity.y -= gravity * dt;
        // At dt = 0.02 a piece keeps 97% of its speed. The min stops a long frame from reversing
        // the velocity.
        p.velocity *= 1.0f - std::min(1.0f, 1.5f * dt);  // air drag keeps bursts compact
        p.position += p.velocity * dt;
    }
    _pieces.erase(std::remove_if(_pieces.begin(), _pieces.end(), [](const Piece& p) { return p.age >= p.life; }), _pieces.end());
    if (repeatEvery > 0.0f) {
        _sinceBurst += dt;
        // Play resets the timer, so a long frame yields one burst, not several.
        if (_sinceBurst >= repeatEvery) Play();
    } else if (_played && _pieces.empty() && destroyWhenDone) {
        Destroy(&gameObject());
    }
}

void RegisterParticleComponents() { ComponentRegistry::Get().Register<ParticleBurst>(); }

}  // namespace ff
