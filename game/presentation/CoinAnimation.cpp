/*
 * Flies icons across the canvas from a source object to a target, in three independent components.
 * CoinAnimation creates each icon through MakeIcon, tweens it to a gathering point and on to the
 * end, where DestroyOnArrival removes it and Land bumps the landing targets under that spot.
 * CoinsAnimation bursts coins outward on a key press before sending them off. CollectAnim picks
 * target, template and parent by one kind index and moves each item with a pair of chained
 * routines. Objects used after a wait or in a tween callback are held by Ref and tested again,
 * since they can be destroyed in between.
 */
#include "game/presentation/CoinAnimation.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Engine.h"
#include "engine/core/Random.h"
#include "engine/input/GlobalInput.h"
#include "engine/render/Camera.h"
#include "engine/tween/Tween.h"
#include "engine/tween/TweenComponent.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasWalk.h"
#include "engine/ui/Image.h"
#include "engine/ui/LayoutRole.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiRect.h"
#include "game/flow/GameState.h"
#include "game/presentation/AudioManager.h"

namespace fortfall {
namespace {

ff::Vec3 ScreenPoint(ff::Vec3 world) {
    ff::Camera* cam = ff::Camera::main();
    // Without a main camera the world position passes through unchanged, so callers still get a
    // point to start from.
    return cam ? cam->WorldToScreenPoint(world) : world;
}

void DestroyOnArrival(ff::TweenHandle tween, ff::Ref<ff::GameObject> icon, ff::Vec3 at) {
    tween.OnComplete([icon, at] {
        if (icon) ff::Destroy(icon.Get());
        // Goes through the static instance, not a captured pointer, because the component that
        // launched the icon may be gone when the tween ends.
        if (CoinAnimation::instance) CoinAnimation::instance->Land(at);
    });
}

// Where a flight gathers before it lands: below a counter at the top of the screen (above one at the
// bottom), clear of the counter's own figures. The 250 is in the reference layout's units.
ff::Vec3 GatherPoint(ff::Vec3 endPos) {
    const float scale = ff::Canvas::ScaleFactor();
    const ff::ScreenBox safe = ff::Canvas::SafeArea();
    const float middle = static_cast<float>(safe.y) + static_cast<float>(safe.height) * 0.5f;
    // Screen y grows upward. With a safe area from 0 to 1920 the middle is 960, so at scale 1 a
    // counter at y 1800 gets -1 and icons gather around 1550, give or take 70.
    const float away = endPos.y > middle ? -1.0f : 1.0f;
    // Narrow across, so that the last stretch rises into the counter's icon and not over its number. The
    // point is drawn as before (one point inside the unit sphere), so the run's random numbers
    // go on as they did.
    ff::Vec2 scatter = ff::Vec2(ff::Random::InsideUnitSphere()) * ff::Vec2(30.0f, 70.0f);
    return endPos + ff::Vec3(scatter.x, away * 250.0f + scatter.y, 0.0f) * scale;
}

template <class T>
const ff::Ref<T>* At(const std::vector<ff::Ref<T>>& v, int i) {
    // Returns the address of the slot, or null for an index outside the list. A slot in range may
    // still hold an empty Ref, so a non-null result does not prove that the object exists.
    return i >= 0 && static_cast<size_t>(i) < v.size() ? &v[static_cast<size_t>(i)] : nullptr;
}

bool HasRole(const ff::GameObject& object, ff::UiLayoutRole role) {
    for (const ff::LayoutRole* r : object.GetComponents<ff::LayoutRole>()) {
        // An object can carry several role components, and a disabled one does not count.
        if (r->enabled() && r->role == role) return true;
    }
    return false;
}

bool HasRoleAbove(const ff::GameObject& object, ff::UiLayoutRole role) {
    // The walk begins at the object itself and ends at the root, so a role set on a panel covers
    // everything beneath it.
    for (const ff::Transform* t = &object.transform(); t; t = t->parent()) {
        if (HasRole(t->gameObject(), role)) return true;
    }
    return false;
}

// What a flight should not stop over: the canvas graphics over the last full-screen cover, but
// backgrounds, veils, other flights and the graphics at the flight's two ends.
std::vector<ff::UiGeometry> StopObstacles(ff::Vec2 from, ff::Vec2 to) {
    std::vector<ff::UiGraphic> graphics;
    ff::GatherGraphics(graphics, nullptr);
    const ff::Vec2 screen(static_cast<float>(ff::Canvas::ScreenWidth()), static_cast<float>(ff::Canvas::ScreenHeight()));
    std::vector<ff::UiGeometry> out;
    for (const ff::UiGraphic& g : graphics) {
        const float alpha = (g.image ? g.image->color.a : g.text->color.a) * g.inherited.alpha;
        // Graphics that are all but transparent, after the alpha inherited from their parents, and
        // texts with no characters show nothing an icon could hide.
        if (alpha < 0.02f || (g.text && g.text->text.empty())) continue;
        const ff::Vec2 low = g.geometry.centre - g.geometry.size * 0.5f;
        const ff::Vec2 high = g.geometry.centre + g.geometry.size * 0.5f;
        // The one-pixel margin lets a cover with rounded edges still count as full screen. This
        // test comes before the role test, so a full-screen image empties the list even when it is
        // marked as Ground.
        if (g.image && low.x <= 1.0f && low.y <= 1.0f && high.x >= screen.x - 1.0f && high.y >= screen.y - 1.0f) {
            out.clear();  // what lies under a panel's backdrop is out of the way
            continue;
        }
        if (HasRole(*g.object, ff::UiLayoutRole::Ground) || HasRoleAbove(*g.object, ff::UiLayoutRole::Flight) ||
            HasRoleAbove(*g.object, ff::UiLayoutRole::Veil)) {
            continue;
        }
        // The source and the counter lie under the flight's two ends by nature; kept in the list,
        // they would rule out points close to them.
        if (g.geometry.Contains(from) || g.geometry.Contains(to)) continue;
        out.push_back(g.geometry);
    }
    return out;
}

bool ClearOf(const std::vector<ff::UiGeometry>& obstacles, ff::Vec2 at, float half) {
    for (const ff::UiGeometry& g : obstacles) {
        // Grows each box by half the icon's size, so testing the icon's centre is enough. A 100 by
        // 40 box and a half size of 56 give a reach of 106 by 76; a centre exactly on that limit
        // counts as clear.
        const ff::Vec2 reach = g.size * 0.5f + ff::Vec2(half);
        if (std::fabs(at.x - g.centre.x) < reach.x && std::fabs(at.y - g.centre.y) < reach.y) return false;
    }
    return true;
}

// Where a flight from a canvas object starts: the middle of what it draws (a counter's pivot is its corner,
// and icons from there came out half off the screen), else its position.
ff::Vec3 StartPoint(const ff::GameObject& start) {
    const ff::Vec3 at = start.transform().position();
    const auto* rect = start.GetComponent<ff::UiRect>();
    if (!rect || !rect->enabled()) return at;
    // Only x and y come from the drawn box; the depth stays that of the object's transform.
    const ff::UiGeometry g = ff::MeasureGraphic(start, rect->size(), {});
    return ff::Vec3(g.centre, at.z);
}

// Where a flight starts on the screen: a world object as the main camera sees it, a canvas object (the
// shop's coin counter) where it is drawn.
ff::Vec3 StartScreenPoint(const ff::GameObject& start) {
    // A canvas object is already placed in screen coordinates, so projecting it through the camera
    // would send the flight off from the wrong spot.
    if (start.GetComponent<ff::UiRect>()) return StartPoint(start);
    return ScreenPoint(start.transform().position());
}

}  // namespace

ff::Vec3 CoinAnimation::CastleGather(ff::Vec3 from, ff::Vec3 to, bool genCoin) const {
    const float scale = ff::Canvas::ScaleFactor();
    // Drawn one time per call and shared by all candidates below, so the number of random values
    // used does not depend on how many points are tried.
    const ff::Vec3 scatter = 100.0f * scale * ff::Random::InsideUnitSphere();
    const ff::Vec3 mid = (from + to) * 0.5f;
    // An icon grows to 1.6 times its template's size, which is in reference units.
    const ff::GameObject* templ = genCoin ? coinTemplate.Get() : diamondTemplate.Get();
    const ff::Image* image = templ ? templ->GetComponent<ff::Image>() : nullptr;
    // The larger side is used so that the square holds the icon whatever its shape. A 70-unit
    // template at scale 1 gives 70 * 0.5 * 1.6 = 56.
    const float half = (image ? std::max(image->width, image->height) : 70.0f) * 0.5f * 1.6f * scale;
    const std::vector<ff::UiGeometry> obstacles = StopObstacles(ff::Vec2(from), ff::Vec2(to));
    const ff::ScreenBox safe = ff::Canvas::SafeArea();
    auto onScreen = [&](ff::Vec2 p) {
        return p.x - half >= static_cast<float>(safe.x) && p.x + half <= static_cast<float>(safe.x + safe.width) &&
               p.y - half >= static_cast<float>(safe.y) && p.y + half <= static_cast<float>(safe.y + safe.height);
    };
    // The gathering point is the way's midpoint; where the HUD stands there (a panel's figures),
    // the nearest clear point along the way or beside it, so that no icon stops over a number; failing
    // that, the place it starts from.
    const ff::Vec2 along = ff::Vec2(to - from);
    const float length = glm::length(along);
    // The unit vector at right angles to the flight. When start and end coincide, a fixed
    // direction avoids dividing by zero.
    const ff::Vec2 across = length > 1e-3f ? ff::Vec2(-along.y, along.x) / length : ff::Vec2(1.0f, 0.0f);
    // The sideways step is the outer loop, so the whole direct line is tried, from its middle
    // outward, before any detour. From (0, 0) to (0, 1000) at scale 1, side 1 with t 0.4 gives
    // (-90, 400) plus at most 30 units of scatter.
    for (float side : {0.0f, 1.0f, -1.0f, 2.0f, -2.0f, 3.0f, -3.0f}) {
        for (float t : {0.5f, 0.4f, 0.6f, 0.3f, 0.7f, 0.2f, 0.8f}) {
            const ff::Vec2 p = ff::Vec2(from) + along * t + across * (side * 90.0f * scale) + ff::Vec2(scatter) * 0.3f;
            // Clear where the icon slows down: the last third of its way there (the move eases out).
            bool clear = onScreen(p);
            // The factors sample the leg from the start to the candidate, 1.0 being the stop
            // itself. Obstacles before the 0.65 mark are accepted, as the icon is still moving
            // fast there.
            for (float k : {0.65f, 0.8f, 0.9f, 1.0f}) clear = clear && ClearOf(obstacles, ff::Vec2(from) + (p - ff::Vec2(from)) * k, half);
            if (clear) return ff::Vec3(p, mid.z);
        }
    }
    // Nowhere clear on the way (a panel full of figures): the icons burst out of the place they leave and
    // dash to the end from there.
    ff::Vec3 burst = from + scatter * 0.3f;
    // std::clamp needs its lower bound not to exceed the upper. The inner max keeps that true when
    // the safe area is narrower than the icon; with a width of 1080 and a half size of 56 the
    // range is 56 to 1024.
    burst.x = std::clamp(burst.x, static_cast<float>(safe.x) + half, std::max(static_cast<float>(safe.x) + half, static_cast<float>(safe.x + safe.width) - half));
    burst.y = std::clamp(burst.y, static_cast<float>(safe.y) + half, std::max(static_cast<float>(safe.y) + half, static_cast<float>(safe.y + safe.height) - half));
    return burst;
}

// Creates one icon and registers it for ClearFlights. It returns null when the template is not
// set; both flight routines then skip the tweens but still go through their remaining steps.
ff::GameObject* CoinAnimation::MakeIcon(bool genCoin, ff::Vec3 at, ff::Vec3 destination) {
    ff::GameObject* templ = genCoin ? coinTemplate.Get() : diamondTemplate.Get();
    if (!templ) return nullptr;
    ff::GameObject* icon = ff::Instantiate(*templ, at, ff::QuatIdentity());
    if (icon && parentCanvas) icon->transform().SetParent(&parentCanvas->transform(), true);
    if (icon) {
        if (auto* role = icon->GetComponent<ff::LayoutRole>()) {
            // Hands both ends of the flight to the icon's layout role, where other code can read
            // them without knowing the tweens.
            role->origin = at;
            role->destination = destination;
        }
        ++iconsMade;
        // Landed icons leave empty Refs behind. Dropping them before each insertion keeps the list
        // near the number of icons in the air.
        std::erase_if(_flying, [](const ff::Ref<ff::GameObject>& r) { return !r; });
        _flying.emplace_back(icon);
    }
    return icon;
}

// Finds the counter by position, so flights need to know only their end point. The measured box of
// each active landing target is tested, and overlapping targets are all bumped. Restarting the
// tween makes a quick series of icons bump again from the beginning.
void CoinAnimation::Land(ff::Vec3 at) {
    for (const auto& target : landingTargets) {
        if (!target || !target->activeInHierarchy()) continue;
        const auto* image = target->GetComponent<ff::Image>();
        ff::UiGeometry rect = ff::MeasureGraphic(*target, image ? image->size() : ff::Vec2(0.0f), {});
        if (rect.Contains(ff::Vec2(at))) ff::TweenComponent::RestartById(*target, "Bump");
    }
}

// Refs of icons that have already landed are empty, so only those still in flight are destroyed.
void CoinAnimation::ClearFlights() {
    for (auto& icon : _flying) {
        if (icon) ff::Destroy(icon.Get());
    }
    _flying.clear();
}

// Each icon takes 1.0 s to its gathering point and 0.5 s to the end. With waits of at least 0.01 s
// between icons, the last of 20 leaves after 0.19 s or more and lands about 1.5 s later.
ff::Routine CoinAnimation::Animate(ff::Ref<ff::GameObject> startPos, ff::Vec3 endPos, int coinAmount, bool genCoin) {
    for (int i = 0; i < coinAmount; ++i) {
        // Tested for every icon, as the source can vanish between two of them. Its position is
        // read again too, so the stream follows a moving source.
        if (!startPos) co_return;
        ff::GameObject* icon = MakeIcon(genCoin, StartScreenPoint(*startPos), endPos);
        if (icon) {
            float upper = ff::SceneManager::ActiveBuildIndex() == kHomeScene ? 1.6f : 1.2f;
            float r = ff::Random::Range(1.0f, upper);
            ff::Tweens::Scale(icon->transform(), ff::Vec3(r, r, 0.0f), 0.8f).SetEase(ff::Ease::OutBack);
            ff::Ref<ff::GameObject> ref(icon);
            // The first leg ends at full speed and the second begins at full speed, so the icon
            // passes the gathering point without a halt. Changing only one of the two eases would
            // put a visible jerk there.
            ff::Tweens::Move(icon->transform(), GatherPoint(endPos), 1.0f).SetEase(ff::Ease::InQuad).OnComplete([ref, endPos] {
                if (!ref) return;
                DestroyOnArrival(ff::Tweens::Move(ref->transform(), endPos, 0.5f).SetEase(ff::Ease::OutQuad), ref, endPos);
            });
        }
        co_await ff::WaitSeconds(0.01f);
    }
}

// The variant with an obstacle-aware stop: 0.7 s to the point CastleGather picks, then 0.3 s
// straight to the end. Icons leave at least 0.05 s apart, so the tenth starts after 0.45 s or
// more. The start is read as a canvas position and is not projected through the camera.
ff::Routine CoinAnimation::AnimatrForCastle(ff::Ref<ff::GameObject> startPos, ff::Vec3 endPos, int coinAmount, bool genCoin) {
    for (int i = 0; i < coinAmount; ++i) {
        if (!startPos) co_return;
        ff::Vec3 from = StartPoint(*startPos);
        ff::GameObject* icon = MakeIcon(genCoin, from, endPos);
        if (icon) {
            float r = ff::Random::Range(1.0f, 1.6f);
            ff::Tweens::Scale(icon->transform(), ff::Vec3(r, r, 0.0f), 0.9f).SetEase(ff::Ease::OutBack);
            ff::Ref<ff::GameObject> ref(icon);
            ff::Ref<CoinAnimation> self(this);
            ff::Vec3 mid = CastleGather(from, endPos, genCoin);
            ff::Tweens::Move(icon->transform(), mid, 0.7f)
                .OnStart([self] {
                    // The first icon to move sets the flag and starts the counting sound; icons
                    // that follow find it set and stay silent. The Ref covers the component being
                    // destroyed before the tween starts.
                    if (self && !self->isPlaying) {
                        self->isPlaying = true;
                        if (AudioManager::instance) AudioManager::instance->Play("CoinCounter", 0.0f);
                    }
                })
                .OnComplete([ref, endPos] {
                    if (!ref) return;
                    DestroyOnArrival(ff::Tweens::Move(ref->transform(), endPos, 0.3f).SetEase(ff::Ease::Linear), ref, endPos);
                });
        }
        co_await ff::WaitSeconds(0.05f);
    }
}

void CoinsAnimation::Update() {
    // Each press starts a routine of its own, so bursts can overlap.
    if (ff::GlobalInput().KeyDown(ff::Key::Q)) StartRoutine(Animate(start, endPosition, 15));
}

ff::Routine CoinsAnimation::Animate(ff::Ref<ff::GameObject> startPos, ff::Ref<ff::GameObject> endPos, int coinAmount) {
    for (int i = 0; i < coinAmount; ++i) {
        if (!startPos || !coinTemplate) co_return;
        // Spreads the coins over two and a half turns. With 15 coins the step is 60 degrees, so
        // the fourth one (i = 3) leaves at 180 degrees. An amount of 0 never enters the loop, so
        // nothing is divided by it.
        float a = static_cast<float>(i) * 3.14159265f * 5.0f / static_cast<float>(coinAmount);
        ff::Vec3 origin = startPos->transform().position();
        ff::GameObject* coin = ff::Instantiate(*coinTemplate, origin, ff::QuatIdentity());
        if (coin) {
            if (parentCanvas) coin->transform().SetParent(&parentCanvas->transform(), true);
            float r = ff::Random::Range(1.2f, 1.6f);
            ff::Tweens::Scale(coin->transform(), ff::Vec3(r, r, 0.0f), 0.8f).SetEase(ff::Ease::OutBack);
            float d = ff::Random::Range(0.2f, 0.4f);
            ff::Vec3 burst = origin + ff::Vec3(std::cos(a) * radius, std::sin(a) * radius, 0.0f) + 50.0f * ff::Random::InsideUnitSphere();
            ff::Ref<ff::GameObject> ref(coin);
            ff::Tweens::Move(coin->transform(), burst, d).OnComplete([ref, endPos] {
                if (!ref || !endPos) return;
                // The target's position is read when the burst ends, not when the coin is made.
                // The random delay lets the coins hang for a moment and leave one by one.
                ff::Tweens::Move(ref->transform(), endPos->transform().position(), 1.0f).SetDelay(ff::Random::Range(0.8f, 1.2f));
            });
        }
        co_await ff::NextFrame();
    }
}

// The three lists run in parallel, and the index must fit all of them. This checks range only;
// callers test the entry they use for an empty Ref.
bool CollectAnim::ValidKind(int index) const {
    return At(endTarget, index) && At(itemTemplate, index) && At(parentTransform, index);
}

void CollectAnim::ShowAnim(int index, ff::Ref<ff::GameObject> pos, int Quantity) {
    // Cleared even when the call then returns early, so the list holds the items of the latest
    // call alone. Routines of earlier calls carry their own Refs and are not affected.
    itemsReference.clear();
    if (!ValidKind(index) || !pos) return;
    ff::GameObject* templ = itemTemplate[static_cast<size_t>(index)].Get();
    ff::GameObject* parent = parentTransform[static_cast<size_t>(index)].Get();
    if (!templ) return;
    for (int i = 0; i < Quantity; ++i) {
        ff::GameObject* item = ff::Instantiate(*templ, parent ? &parent->transform() : nullptr);
        if (!item) continue;
        item->transform().SetPosition(ScreenPoint(pos->transform().position()));
        itemsReference.emplace_back(item);
        float r = ff::Random::Range(0.6f, 1.0f);
        ff::Tweens::Scale(item->transform(), ff::Vec3(r, r, 0.0f), 2.7f).SetEase(ff::Ease::OutBack).SetDelay(0.2f);
    }
    if (isCanvasCamera) {
        // Caps the count at the items really created, so the loop cannot index past the end when
        // Quantity is smaller or an instantiation failed.
        int n = std::min(noOfItemsToGenerate, static_cast<int>(itemsReference.size()));
        for (int i = 0; i < n; ++i) {
            StartRoutine(MoveRoutine3DCanvas(itemsReference[static_cast<size_t>(i)], ff::Random::Range(0.1f, 0.5f), timeToAnimate, index, pos));
        }
    } else {
        for (auto& item : itemsReference) StartRoutine(MoveRoutine2DCanvas(item, ff::Random::Range(0.1f, 0.5f), index, pos));
    }
}

ff::Routine CollectAnim::MoveRoutine2DCanvas(ff::Ref<ff::GameObject> obj, float waitTime, int index, ff::Ref<ff::GameObject> pos) {
    if (!obj) co_return;
    co_await ff::WaitSeconds(waitTime);
    // Tested after the wait, because the source or the target may have gone during it.
    if (!pos || !ValidKind(index) || !endTarget[static_cast<size_t>(index)]) co_return;
    float t = 0.0f;
    ff::Vec3 sp = ScreenPoint(pos->transform().position());
    ff::Vec3 target = endTarget[static_cast<size_t>(index)]->transform().position();
    // The stop is the midpoint between source and target on screen, moved by a random offset
    // within moveRadius, so items fan out. Source (200, 400) and target (800, 1600) give (500,
    // 1000) before the offset.
    ff::Vec2 scatter = (ff::Vec2(sp.x, sp.y) + ff::Vec2(target.x, target.y)) * 0.5f + moveRadius * ff::Random::InsideUnitCircle();
    for (;;) {
        if (t >= 1.0f) {
            StartRoutine(MoveToTarget2D(obj, 1.0f, index));
            co_return;
        }
        if (!obj) co_return;
        ff::Vec3 p = obj->transform().position();
        ff::Vec2 d = ff::Vec2(p.x, p.y) - scatter;
        // Compares squared distance, so 1e-10 means within 0.00001 units. Whichever comes first,
        // arriving or one second of summed frame time, passes the item on to MoveToTarget2D.
        if (glm::dot(d, d) < 1e-10f) {
            StartRoutine(MoveToTarget2D(obj, 1.0f, index));
            co_return;
        }
        ff::Tweens::Move(obj->transform(), ff::Vec3(scatter.x, scatter.y, 0.0f), 1.0f).SetEase(ff::Ease::InQuart);
        t += ff::Time::deltaTime();
        co_await ff::NextFrame();
    }
}

ff::Routine CollectAnim::MoveToTarget2D(ff::Ref<ff::GameObject> obj, float duration, int index) {
    co_await ff::NextFrame();
    float t = 0.0f;
    if (!ValidKind(index) || !endTarget[static_cast<size_t>(index)]) co_return;
    ff::Ref<ff::GameObject> target = endTarget[static_cast<size_t>(index)];
    ff::Vec3 end = target->transform().position();
    while (t < duration) {
        // The item may disappear while the loop runs; the loop then carries on and keeps the
        // target's pulse going until the duration is over.
        if (obj) {
            ff::Tweens::Move(obj->transform(), end, 0.5f).SetEase(ff::Ease::InQuart).OnStart([index] {
                AudioManager* audio = AudioManager::instance;
                // Only kind 1 has a sound here. The isPlaying test stops a group of items from
                // restarting it over and over.
                if (index == 1 && audio && audio->coinCollect && !audio->coinCollect->isPlaying()) audio->coinCollect->Play();
            });
        }
        t += ff::Time::deltaTime();
        co_await ff::NextFrame();
        if (target) ff::TweenComponent::RestartById(*target, "Scale");
    }
}

ff::Routine CollectAnim::MoveRoutine3DCanvas(ff::Ref<ff::GameObject> obj, float waitTime, float duration, int index, ff::Ref<ff::GameObject> pos) {
    if (!pos) co_return;
    ff::Vec3 p = pos->transform().position();
    co_await ff::NextFrame();
    float t = 0.0f;
    ff::Vec2 s = ff::Vec2(p.x, p.y) + moveRadius * ff::Random::InsideUnitCircle();
    // A staggered hold: nothing in this loop moves the item. It ends after waitTime, or sooner if
    // the item is gone or already sits at the scattered point.
    while (t < waitTime && obj) {
        ff::Vec3 lp = obj->transform().localPosition();
        ff::Vec2 d = ff::Vec2(lp.x, lp.y) - s;
        if (glm::dot(d, d) < 1e-10f) break;
        t += ff::Time::deltaTime();
        co_await ff::NextFrame();
    }
    // An item destroyed during the hold is passed on as an empty Ref, and the next routine returns
    // on it.
    StartRoutine(MoveToTarget3D(obj, duration, index));
}

ff::Routine CollectAnim::MoveToTarget3D(ff::Ref<ff::GameObject> obj, float duration, int index) {
    float t = 0.0f;
    if (!ValidKind(index) || !endTarget[static_cast<size_t>(index)]) co_return;
    ff::Vec3 end = endTarget[static_cast<size_t>(index)]->transform().position();
    if (!obj) co_return;
    for (;;) {
        if (!obj) co_return;
        if (t >= duration) {
            // The item is removed when time is up, not when it reaches the target; a duration of 0
            // removes it on the first pass.
            ff::Destroy(obj.Get());
            co_return;
        }
        ff::Vec3 p = obj->transform().position();
        float k = duration > 0.0f ? std::clamp(t / duration, 0.0f, 1.0f) : 1.0f;
        // Covers a growing share of the distance still left, not of the whole way. With a duration
        // of 1 and t at 0.5, an item 100 units away moves 50 in that frame, so it closes in well
        // before the time is up, and the path depends on the frame rate.
        obj->transform().SetPosition(p + (end - p) * k);
        t += ff::Time::deltaTime();
        co_await ff::NextFrame();
    }
}

}  // namespace fortfall
