/*
 * Copies the scene's ground splash at a point, keeping the template's rotation, and tints the
 * first mesh renderer of the copy, not the template.
 */
#include "game/presentation/ParticleManager.h"

#include "engine/core/Engine.h"
#include "engine/render/MeshRenderer.h"

namespace fortfall {

void ParticleManager::LoadSplash(ff::Vec3 pos, ff::Color color) {
    if (!groundSplash) return;
    ff::GameObject* splash = ff::Instantiate(*groundSplash, pos, groundSplash->transform().rotation());
    if (!splash) return;
    if (auto* renderer = splash->GetComponentInChildren<ff::MeshRenderer>(true)) renderer->tint = color;
}

}  // namespace fortfall
