// A small burst emitter: coloured pieces thrown out with a speed and a spread, falling with gravity and
// fading out over their life. Effects (fight sparks, fort dust, muzzle flash, explosions, confetti) are
// scene objects carrying one; the renderer draws every live piece, instanced.
#pragma once

#include <vector>

#include "engine/core/Component.h"

namespace ff {

class ParticleBurst : public Component {
    FF_COMPONENT(ParticleBurst)
public:
    int count = 20;
    std::vector<Color> colors{Color{1, 1, 1, 1}};
    float minSpeed = 2.0f;
    float maxSpeed = 5.0f;
    Vec3 direction{0, 1, 0};
    float spreadDegrees = 60.0f;  // half-angle of the cone around `direction`; 180 throws every way
    float gravity = 9.8f;
    float lifetime = 1.0f;
    float size = 0.2f;
    float endSize = 0.05f;
    bool playOnEnable = true;
    // Emits a new burst every `repeatEvery` seconds while enabled (0: once).
    float repeatEvery = 0.0f;
    // Destroys the object once the last piece has faded (effects copied from templates clean up so).
    bool destroyWhenDone = false;

    template <class V>
    void Fields(V& v) {
        v("count", count);
        v("colors", colors);
        v("minSpeed", minSpeed);
        v("maxSpeed", maxSpeed);
        v("direction", direction);
        v("spreadDegrees", spreadDegrees);
        v("gravity", gravity);
        v("lifetime", lifetime);
        v("size", size);
        v("endSize", endSize);
        v("playOnEnable", playOnEnable);
        v("repeatEvery", repeatEvery);
        v("destroyWhenDone", destroyWhenDone);
    }
    static void Methods(MethodTable<ParticleBurst>& m) { m("Play", &ParticleBurst::Play); }

    struct Piece {
        Vec3 position;
        Vec3 velocity;
        Color color;
        float age;
        float life;
    };

    void OnEnable() override;
    void Update() override;
    void Play();
    const std::vector<Piece>& pieces() const { return _pieces; }
    float PieceSize(const Piece& p) const;
    // Every active burst, for the renderer.
    static const std::vector<ParticleBurst*>& All();
    void OnDisable() override;

private:
    std::vector<Piece> _pieces;
    float _sinceBurst = 0.0f;
    bool _played = false;
};

void RegisterParticleComponents();

}  // namespace ff
