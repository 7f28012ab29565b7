// A warmed-up world must step without touching the heap: it runs every fixed step of every frame.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "../../support/CountingAllocator.h"
#include "engine/physics/ContactWorld.h"

namespace ff {
namespace {

TEST(StepAllocation, WarmedUpStepsDoNotAllocate) {
    ContactWorld world;
    std::vector<BodyId> movers;
    for (int i = 0; i < 2000; ++i) {
        BodyDesc desc;
        desc.shape = Sphere{{static_cast<float>(i % 20) * 0.6f, 0, static_cast<float>(i / 20) * 0.6f}, 0.35f};
        desc.trigger = i % 7 == 0;
        movers.push_back(world.AddBody(desc));
    }
    for (int i = 0; i < 50; ++i) {
        BodyDesc desc;
        desc.shape =
            Box{{static_cast<float>(i % 5) * 3.0f, 0, static_cast<float>(i / 5) * 6.0f}, {0.5f, 1, 2}};
        world.AddBody(desc);
    }
    std::size_t begun = 0;
    std::size_t ended = 0;
    const auto stepWorld = [&] {
        world.Step();
        begun += world.BeginEvents().size();
        ended += world.EndEvents().size();
    };

    // Motion repeats every `period` steps, so the measured steps meet no state the warm-up did not. The
    // world swaps pairs of buffers every step, so the period is even and the warm-up runs it twice.
    const int period = 24;
    const auto moveAll = [&](int step) {
        const float phase = 6.2831853f * static_cast<float>(step % period) / period;
        for (std::size_t i = 0; i < movers.size(); ++i) {
            const glm::vec3 home{static_cast<float>(i % 20) * 0.6f, 0, static_cast<float>(i / 20) * 0.6f};
            const float wobble = 0.3f * std::sin(phase + static_cast<float>(i));
            world.SetPosition(movers[i], home + glm::vec3(wobble, 0, -wobble));
        }
    };
    for (int step = 0; step < 2 * period; ++step) {
        moveAll(step);
        stepWorld();
    }
    begun = 0;
    ended = 0;
    const long long before = fortfall::test::Allocations();
    for (int step = 2 * period; step < 3 * period; ++step) {
        moveAll(step);
        stepWorld();
    }
    EXPECT_EQ(fortfall::test::Allocations() - before, 0);
    EXPECT_GT(begun, 0u);
    EXPECT_GT(ended, 0u);
    EXPECT_GT(world.PairCount(), 0u);
}

}  // namespace
}  // namespace ff
