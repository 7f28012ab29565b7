// The local consent service's own form: a full-screen screen above the scene with a consent button, a
// refusal button and a way to decide later. It reports the player's choice and closes; the service
// decides what the choice means.
#pragma once

#include <functional>

#include "engine/core/Component.h"

namespace ff {

enum class ConsentChoice { Consent, Refuse, Later };

class ConsentFormScreen : public Component {
    FF_COMPONENT(ConsentFormScreen)
public:
    static void Methods(MethodTable<ConsentFormScreen>& m) {
        m("Consent", &ConsentFormScreen::Consent);
        m("Refuse", &ConsentFormScreen::Refuse);
        m("Later", &ConsentFormScreen::Later);
    }

    // Draws the form on a new screen of the active scene; null when there is no scene to draw on.
    static ConsentFormScreen* Open(std::function<void(ConsentChoice)> chosen);

    void Consent() { Choose(ConsentChoice::Consent); }
    void Refuse() { Choose(ConsentChoice::Refuse); }
    void Later() { Choose(ConsentChoice::Later); }
    // The form went with its scene before the player chose: reported as deciding later.
    void OnDestroy() override;

private:
    void Choose(ConsentChoice choice);
    std::function<void(ConsentChoice)> _chosen;
};

}  // namespace ff
