// Shared fixture for canvas tests: a fresh engine, a 1080 x 1920 screen and window, clean input, and
// helpers to build canvas objects and drive the pointer one frame at a time.
#pragma once

#include <string>
#include <vector>

#include "../core/TestSupport.h"
#include "engine/core/Log.h"
#include "engine/input/GlobalInput.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasDraw.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiRect.h"
#include "engine/ui/UiSystem.h"

namespace ff::test {

// A target for button calls.
class Counter : public Component {
    FF_COMPONENT(Counter)
public:
    int hits = 0;
    int total = 0;
    std::vector<std::string> said;
    Ref<GameObject> victim;
    // These strings are what a MethodCall carries in `method`, so renaming one here means changing
    // the tests that call it by that name.
    static void Methods(MethodTable<Counter>& m) {
        m("Hit", &Counter::Hit);
        m("Add", &Counter::Add);
        m("Say", &Counter::Say);
        m("DestroyVictim", &Counter::DestroyVictim);
    }
    void Hit() { ++hits; }
    void Add(int n) { total += n; }
    void Say(const std::string& s) { said.push_back(s); }
    void DestroyVictim() {
        // Counted before the destroy, so no member is touched afterwards should the victim be this
        // counter's own object.
        ++hits;
        DestroyImmediate(victim);
    }
};

// Drives canvas objects through real frames with made-up pointer input. The safe insets, the
// screen size and the input state are global and outlive a test, so they are set both before and
// after each one.
class UiTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        Canvas::SetSafeInsets({});
        Canvas::SetScreenSize(1080, 1920);
        GlobalInput() = InputState{};
    }
    void TearDown() override {
        // The engine is taken down first and the globals are reset last, so nothing done during
        // shutdown carries over into the next test.
        EngineTest::TearDown();
        Canvas::SetSafeInsets({});
        Canvas::SetScreenSize(1080, 1920);
        GlobalInput() = InputState{};
    }

    Canvas* MakeCanvas(const std::string& name = "Canvas", int sortOrder = 0) {
        auto* c = scene->CreateGameObject(name)->AddComponent<Canvas>();
        c->sortOrder = sortOrder;
        return c;
    }
    // An image centred at `pos` (reference units, local to `parent`).
    Image* MakeImage(Component& parent, const std::string& name, Vec2 pos, Vec2 size = Vec2(200, 100)) {
        GameObject* go = scene->CreateGameObject(name, &parent.transform());
        go->transform().SetLocalPosition(Vec3(pos, 0));
        auto* image = go->AddComponent<Image>();
        image->SetSize(size);
        return image;
    }
    // A button with an image, calling counter.Hit on click.
    Button* MakeButton(Component& parent, const std::string& name, Vec2 pos, Counter& counter,
                       Vec2 size = Vec2(200, 100)) {
        Image* image = MakeImage(parent, name, pos, size);
        // The button goes on the image's own object, so both share one rect and `size` is also the
        // area a test has to hit.
        auto* b = image->gameObject().AddComponent<Button>();
        b->onClick.push_back(Call(counter, "Hit"));
        return b;
    }
    Counter* MakeCounter(const std::string& name = "Counter") {
        return scene->CreateGameObject(name)->AddComponent<Counter>();
    }
    static MethodCall Call(Component& target, const std::string& method) {
        MethodCall c;
        c.target = &target;
        // Only the name is stored here; it has to match an entry in the target's Methods() table.
        c.method = method;
        return c;
    }

    // One frame with one pointer event (window pixels) fed before it.
    void Down(Vec2 p) {
        Step([&](InputState& in) { in.PointerPressed(p.x, p.y); });
    }
    void Move(Vec2 p) {
        Step([&](InputState& in) { in.PointerMoved(p.x, p.y); });
    }
    void Up(Vec2 p) {
        Step([&](InputState& in) { in.PointerReleased(p.x, p.y); });
    }
    // Press and release fall into the same frame, as with a very quick tap; Down() followed by
    // Up() takes two frames.
    void Tap(Vec2 p) {
        Step([&](InputState& in) {
            in.PointerPressed(p.x, p.y);
            in.PointerReleased(p.x, p.y);
        });
    }
    // Runs a frame without any pointer event, to let time pass between two of them.
    void Idle() {
        Step([](InputState&) {});
    }
    template <class F>
    void Step(F&& feed) {
        // The input frame is begun before feeding, so the new events belong to the frame that
        // Frames(1) then runs. Feeding first would put them in the input frame that is just
        // ending.
        GlobalInput().BeginFrame();
        feed(GlobalInput());
        Frames(1);
    }

    // Gives the first item whose object has this name, or null if there is none. The result points
    // into `items`, so the vector must outlive it and stay unchanged.
    static const UiDrawItem* Find(const std::vector<UiDrawItem>& items, const std::string& name) {
        for (const auto& i : items) {
            if (i.object && i.object->name == name) return &i;
        }
        return nullptr;
    }
    static std::vector<std::string> Names(const std::vector<UiDrawItem>& items) {
        std::vector<std::string> out;
        // An item without an object becomes "?", so the list keeps the length and order of
        // `items`.
        for (const auto& i : items) out.push_back(i.object ? i.object->name : "?");
        return out;
    }
};

}  // namespace ff::test
