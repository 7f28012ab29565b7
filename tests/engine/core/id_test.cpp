// Ids of the engine's tables: null by default, stale once their occupant leaves, never naming the next
// occupant of a reused slot.
#include <gtest/gtest.h>

#include <vector>

#include "TestSupport.h"
#include "engine/core/Id.h"

namespace ff {
namespace {

using TestId = Id<struct TestTag>;

TEST(IdSlots, AReusedSlotNamesOnlyItsNewOccupant) {
    IdSlots slots;
    EXPECT_FALSE(slots.Names(TestId{}));
    EXPECT_FALSE(TestId{});
    uint32_t a = slots.Acquire();
    TestId first{a, slots.Generation(a)};
    EXPECT_TRUE(first);
    EXPECT_TRUE(slots.Names(first));
    slots.Release(a);
    EXPECT_FALSE(slots.Names(first));
    uint32_t b = slots.Acquire();
    EXPECT_EQ(b, a);  // the free slot is taken again
    TestId second{b, slots.Generation(b)};
    EXPECT_NE(first, second);
    EXPECT_FALSE(slots.Names(first));
    EXPECT_TRUE(slots.Names(second));
    EXPECT_FALSE(slots.Names(TestId{99, 1}));  // a slot never issued
    slots.Clear();
    EXPECT_FALSE(slots.Names(second));
}

// A slot whose generation would count round retires instead, so no id can ever name a later occupant; the
// table goes on with fresh slots, and a clear leaves retired slots retired.
TEST(IdSlots, ASlotAtItsLastGenerationRetiresInsteadOfCountingRound) {
    IdSlots slots(3);
    const uint32_t a = slots.Acquire();
    std::vector<TestId> issued;
    for (uint32_t generation = 1; generation <= 3; ++generation) {
        if (generation > 1) {
            ASSERT_EQ(slots.Acquire(), a) << "reused up to its last generation";
        }
        issued.push_back(slots.IdAt<TestId>(a));
        EXPECT_EQ(issued.back().generation, generation);
        slots.Release(a);
    }
    EXPECT_EQ(slots.Generation(a), 0u);
    EXPECT_EQ(slots.RetiredCount(), 1u);
    for (TestId id : issued) EXPECT_FALSE(slots.Names(id)) << id.generation;

    const uint32_t b = slots.Acquire();
    EXPECT_NE(b, a) << "a retired slot is never handed out again";
    slots.Release(a);  // nor revived by a second release
    slots.Release(b);
    slots.Clear();
    EXPECT_EQ(slots.Generation(a), 0u);
    EXPECT_EQ(slots.Acquire(), b);
    const uint32_t fresh = slots.Acquire();
    EXPECT_EQ(fresh, 2u) << "then a fresh slot, not the retired one";
    EXPECT_EQ(slots.RetiredCount(), 1u);
}

class RoutineIdTest : public test::EngineTest {};

class Host : public Component {
    FF_COMPONENT(Host)
public:
    Routine Wait(float s) { co_await WaitSeconds(s); }
};

TEST_F(RoutineIdTest, AnEndedRoutinesHandleNeverStopsTheRoutineThatTakesItsSlot) {
    auto* host = scene->CreateGameObject("Host")->AddComponent<Host>();
    RoutineHandle early = host->StartRoutine(host->Wait(0.01f));
    ASSERT_TRUE(Engine::Get().routines().IsRunning(early));
    Frames(2);
    EXPECT_FALSE(Engine::Get().routines().IsRunning(early));
    RoutineHandle late = host->StartRoutine(host->Wait(10.0f));
    EXPECT_EQ(late.index, early.index);
    host->StopRoutine(early);
    EXPECT_TRUE(Engine::Get().routines().IsRunning(late));
    host->StopRoutine(late);
    Frames(1);
    EXPECT_FALSE(Engine::Get().routines().IsRunning(late));
    EXPECT_EQ(Engine::Get().routines().Count(), 0u);
}

}  // namespace
}  // namespace ff
