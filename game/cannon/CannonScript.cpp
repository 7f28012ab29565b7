/*
 * Lets the selected cannon model act on the player controller: its type turns firing modes on, and
 * the fire animation's event turns its muzzle effect on. Both do nothing without a controller.
 */
#include "game/cannon/CannonScript.h"

#include "game/cannon/PlayerController.h"

namespace fortfall {

void CannonScript::CheckType() {
    PlayerController* pc = PlayerController::instance;
    if (!pc) return;
    // Modes are only switched on here, never off; BIGBERTHA fires volleys at the burst delay.
    switch (type) {
        case TYPE::RAPIDFIRE: pc->burstMode = true; break;
        case TYPE::SHOTGUN: pc->multiMode = true; break;
        case TYPE::BIGBERTHA:
            pc->burstMode = true;
            pc->multiMode = true;
            break;
        case TYPE::REGULAR:
        case TYPE::LUCKYSHOT:
        case TYPE::TRIPLE: break;
    }
}

void AnimationEventScript::FireCannon() {
    PlayerController* pc = PlayerController::instance;
    CannonScript* model = pc ? pc->SelectedCannon() : nullptr;
    if (model && model->fireParticles) model->fireParticles->SetActive(true);
}

}  // namespace fortfall
