/*
 * Builds the consent form over the rest of the interface and reports the player's answer once
 * through a callback. Open lays out the card, its text and three buttons, and stores the callback
 * on the screen component. Choose passes on an answer and destroys the form, while OnDestroy
 * answers Later if the form goes away unanswered. Both take the callback out of _chosen before
 * calling it, so whichever comes first is the only one to report.
 */
#include "engine/consent/ConsentFormScreen.h"

#include "engine/core/Engine.h"
#include "engine/ui/ServiceUi.h"

namespace ff {

using namespace serviceui;

ConsentFormScreen* ConsentFormScreen::Open(std::function<void(ConsentChoice)> chosen) {
    // Above the game's screens and the advert panels: the form is the service's, not the game's.
    GameObject* root = Screen("ConsentForm", 3000);
    // Without a root the callback is dropped uncalled, so a caller has to handle the null result
    // itself.
    if (!root) return nullptr;
    auto* screen = root->AddComponent<ConsentFormScreen>();
    screen->_chosen = std::move(chosen);
    const Vec2 mid(0.5f, 0.5f);
    const Color ink = Hex("#1f2533");
    Box(*root, "Backdrop", mid, {0, 0}, {3400, 3400}, Hex("#0b1020e6"), UiShape::Rectangle, 0, true);
    Role(*Box(*root, "Card", mid, {0, 0}, {960, 1320}, Hex("#ffffff"), UiShape::RoundedRectangle, 48),
         UiLayoutRole::Ground);
    GameObject* badge = Box(*root, "Badge", mid, {0, 520}, {150, 150}, Hex("#3d7bff"), UiShape::Circle);
    Box(*badge, "BadgeLock", mid, {0, 520}, {80, 80}, Hex("#ffffff"), UiShape::Lock);
    Label(*root, "Caption", mid, {0, 400}, {880, 60}, "YOUR PRIVACY", 36, Hex("#3d7bff"));
    Label(*root, "Title", mid, {0, 320}, {880, 90}, "Fortfall asks for your consent", 56, ink);
    Label(*root, "Body", mid, {0, 110}, {860, 300},
          "Fortfall and its advertising partners would like\n"
          "to use data from this device to show adverts\n"
          "that suit you and to measure how they do.\n"
          "\n"
          "Without your consent you still play for free,\n"
          "with adverts that are not personalised.",
          36, Hex("#4a5266"));
    Press(*Box(*root, "ConsentButton", mid, {0, -170}, {760, 130}, Hex("#3d7bff"), UiShape::RoundedRectangle,
               40, true),
          *screen, "Consent", "CONSENT", 56, Hex("#ffffff"));
    Press(*Box(*root, "RefuseButton", mid, {0, -330}, {760, 130}, Hex("#e8ecf4"), UiShape::RoundedRectangle,
               40, true),
          *screen, "Refuse", "DO NOT CONSENT", 48, ink);
    Press(
        *Box(*root, "LaterButton", mid, {0, -480}, {420, 90}, Hex("#ffffff00"), UiShape::Rectangle, 0, true),
        *screen, "Later", "Decide later", 38, Hex("#6b7385"));
    return screen;
}

void ConsentFormScreen::Choose(ConsentChoice choice) {
    auto chosen = std::move(_chosen);
    // A moved-from std::function may still hold something, so it is emptied explicitly. This has
    // to precede Destroy, or OnDestroy could report Later ahead of the real choice.
    _chosen = nullptr;
    Engine::Get().Destroy(&gameObject());
    // Runs from the local copy, since the component may no longer exist after Destroy.
    if (chosen) chosen(choice);
}

void ConsentFormScreen::OnDestroy() {
    auto chosen = std::move(_chosen);
    _chosen = nullptr;
    // Does nothing after Choose, which has already emptied _chosen.
    if (chosen) chosen(ConsentChoice::Later);
}

}  // namespace ff
