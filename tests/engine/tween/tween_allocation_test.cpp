// Every fired unit gets a tween: once the pool is warm, frames full of short tweens being made, run and
// finished must not touch the heap.
#include <vector>

#include "../../support/CountingAllocator.h"
#include "TweenTestSupport.h"

namespace ff {
namespace {

class TweenAllocation : public test::TweenTest {};

TEST_F(TweenAllocation, WarmedUpFramesOfShortTweensDoNotAllocate) {
    std::vector<GameObject*> units;
    for (int i = 0; i < 4000; ++i) units.push_back(scene->CreateGameObject("Unit"));
    int completions = 0;
    int updates = 0;
    int next = 0;
    // A wave of 100 new tweens a frame, each living 0.5 s: about 3000 alive at once once warm.
    const auto frame = [&] {
        for (int i = 0; i < 100; ++i) {
            Transform& t = units[static_cast<size_t>(next++ % 4000)]->transform();
            Tweens::Kill(t.gameObject());
            Tweens::Move(t, Vec3(static_cast<float>(i), 0, 1), 0.5f)
                .SetEase(Ease::OutBack)
                .SetId("fire")
                .OnUpdate([&updates] { ++updates; })
                .OnComplete([&completions] { ++completions; });
            if (i % 10 == 0) Tweens::ShakeScale(t, Vec3(0.2f), 0.3f).SetLoops(2, LoopType::Yoyo);
        }
        Frames(1);
    };
    for (int i = 0; i < 120; ++i) frame();
    const long long before = fortfall::test::Allocations();
    for (int i = 0; i < 60; ++i) frame();
    EXPECT_EQ(fortfall::test::Allocations() - before, 0);
    EXPECT_GT(completions, 0);
    EXPECT_GT(updates, 0);
}

}  // namespace
}  // namespace ff
