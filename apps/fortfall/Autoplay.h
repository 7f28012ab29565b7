// The autoplay bot: plays as a person would. It holds the finger, slides the cannon toward an enemy that the
// warning says is close, else toward the best multiplier gate ahead (else toward the nearest standing fort), lifts the finger for a frame when the
// champion charge is full, presses play on the home screen, the way home on the win panel and retry on
// the fail panel. Asked to, it takes the win panel's multiplied reward instead of going home (stopping the
// bar on its best block, as the bar is slow enough for a player to aim), and on each
// visit home buys the cheapest item the coin total covers before it presses play, and spends its diamonds
// on the home castle whenever the fill panel is open (skipping a long fill with a tap). At the consent gate it agrees, on the service's form
// or the local panel, and it waits while a full-screen advert is up.
#pragma once

#include "engine/core/Ref.h"
#include "engine/input/Input.h"
#include "engine/ui/Button.h"
#include "game/economy/ShopItemScript.h"
#include "game/services/GDPRConsent.h"

namespace fortfall::app {

class Autoplay {
public:
    Autoplay() = default;
    Autoplay(bool claimMultiplier, bool shop, bool fill = false) : _claimMultiplier(claimMultiplier), _shop(shop), _fill(fill) {}

    // Feeds this step's pointer events; call after InputState::BeginFrame and before the engine ticks.
    void Step(ff::InputState& input);
    int buttonsPressed() const { return _buttonsPressed; }

private:
    enum class ShopStep { Browse, Choose, Buy, Keep, Back };

    bool PressButton(const char* method, int intArg, bool anyArg);
    bool Tap(ff::Button& button);
    // True while the consent scene is up (handled or waiting).
    bool Consent(ff::InputState& input);
    void Shop(double visit);

    ff::InputState* _input = nullptr;
    bool _tapPending = false;
    glm::vec2 _tapAt{0.0f};
    bool _claimMultiplier = false;
    bool _shop = false;
    bool _fill = false;
    float _pointerX = 540.0f;
    float _pointerY = 480.0f;
    bool _lifted = false;
    int _waitFrames = 0;
    int _buttonsPressed = 0;
    double _winSeenAt = -1.0;
    double _failSeenAt = -1.0;
    double _consentSeenAt = -1.0;
    double _fillStartedAt = -1.0;
    // The consent gate of the scene it was looked for in: a search of the whole scene once per scene, not
    // once per frame (the bot's own cost is part of every timed run).
    ff::Ref<GDPRConsent> _gate;
    const ff::Scene* _gateScene = nullptr;
    double _gateSceneLoad = -1.0;
    double _claimedOn = -1.0;    // load time of the battle whose reward was claimed
    double _shoppedOn = -1.0;    // load time of the home visit whose shopping is done
    double _shoppingOn = -1.0;   // load time of the home visit whose shopping is under way
    ShopStep _shopStep = ShopStep::Browse;
    int _browseTab = 1;
    ff::Ref<ShopItemScript> _item;
};

}  // namespace fortfall::app
