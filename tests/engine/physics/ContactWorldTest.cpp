/*
 * Checks which pairs of bodies ContactWorld reports as beginning and ending, and that bad input or
 * old ids leave its bodies alone. A test adds bodies, changes them, steps the world once and
 * compares the complete lists of events, in order, with what is expected. Changes show up in the
 * events of the next step, so the order of setter, Step and comparison is part of what is tested.
 * Expected pairs are written with the body created first in front, since the order of both bodies
 * and pairs follows creation.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/physics/ContactWorld.h"

namespace ff {
namespace {

// A common form for begin and end events, so that whole lists can be compared with ==. The
// comparison is member by member, so a pair given the other way round counts as different.
struct Contact {
    BodyId a, b;
    bool trigger;
    friend bool operator==(const Contact&, const Contact&) = default;
};

// Shows index and generation of both ids, so a failure tells a reused slot from the body that had
// it before.
void PrintTo(const Contact& c, std::ostream* os) {
    *os << "(" << c.a.index << "#" << c.a.generation << ", " << c.b.index << "#" << c.b.generation
        << (c.trigger ? ", trigger)" : ", solid)");
}

// Steps the world and gives what began there; Ended() what ended.
class ContactWorldTest : public ::testing::Test {
protected:
    ContactWorld world;

    // The events are copied out, so a list kept by a test does not change with the next step.
    std::vector<Contact> Step() {
        world.Step();
        std::vector<Contact> seen;
        for (const ContactBeginEvent& e : world.BeginEvents()) {
            seen.push_back({e.a, e.b, e.isTrigger});
        }
        return seen;
    }
    // Does not step; it reads what the latest Step() left behind. End events are written here with
    // trigger false, so expected ends say false for trigger pairs too.
    std::vector<Contact> Ended() const {
        std::vector<Contact> ended;
        for (const ContactEndEvent& e : world.EndEvents()) {
            ended.push_back({e.a, e.b, false});
        }
        return ended;
    }

    // The check on Contains makes a refused body fail here, at its cause, and not later as a
    // missing contact.
    BodyId AddSphere(glm::vec3 center, float radius = 0.5f, int layer = 0, bool trigger = false) {
        BodyDesc desc;
        desc.shape = Sphere{center, radius};
        desc.layer = layer;
        desc.trigger = trigger;
        const BodyId id = world.AddBody(desc);
        EXPECT_TRUE(world.Contains(id));
        return id;
    }

    // glm's quaternion constructor takes w first, so {1, 0, 0, 0} is no rotation.
    BodyId AddBox(glm::vec3 center, glm::vec3 half, glm::quat rotation = {1, 0, 0, 0}) {
        BodyDesc desc;
        desc.shape = Box{center, half, rotation};
        const BodyId id = world.AddBody(desc);
        EXPECT_TRUE(world.Contains(id));
        return id;
    }
};

using Contacts = std::vector<Contact>;

TEST_F(ContactWorldTest, ReportsOnlyBeginningsAndEndsAndReentry) {
    const BodyId a = AddSphere({0, 0, 0});
    const BodyId b = AddSphere({0.8f, 0, 0});

    EXPECT_EQ(Step(), (Contacts{{a, b, false}}));
    EXPECT_TRUE(Ended().empty());
    for (int i = 0; i < 3; ++i) {
        world.SetPosition(b, {0.7f - 0.1f * static_cast<float>(i), 0, 0});
        EXPECT_TRUE(Step().empty());
        EXPECT_TRUE(Ended().empty());
    }
    EXPECT_TRUE(world.Overlapping(a, b));
    // Overlapping has to give the same answer for both orders of the ids, although a pair is
    // stored once.
    EXPECT_TRUE(world.Overlapping(b, a));
    EXPECT_EQ(world.PairCount(), 1u);

    world.SetPosition(b, {1.5f, 0, 0});
    EXPECT_TRUE(Step().empty());
    EXPECT_EQ(Ended(), (Contacts{{a, b, false}}));
    EXPECT_FALSE(world.Overlapping(a, b));
    EXPECT_EQ(world.PairCount(), 0u);
    EXPECT_TRUE(Step().empty());
    EXPECT_TRUE(Ended().empty()) << "an end is reported once";

    world.SetPosition(b, {0.9f, 0, 0});
    EXPECT_EQ(Step(), (Contacts{{a, b, false}}));
}

// The events are the step's: what is done to the bodies after it changes none of them and is seen at the
// next step, where a removed body's pairs end under its old id.
TEST_F(ContactWorldTest, EventsStayAsTheStepLeftThemUntilTheNext) {
    const BodyId a = AddSphere({0, 0, 0});
    const BodyId b = AddSphere({0.3f, 0, 0});
    const BodyId c = AddSphere({-0.3f, 0, 0});
    const BodyId far = AddSphere({20, 0, 0});
    // b and c are 0.6 apart, so the three bodies near the origin all meet each other, while the
    // one at x 20 meets none.
    EXPECT_EQ(Step(), (Contacts{{a, b, false}, {a, c, false}, {b, c, false}}));

    world.RemoveBody(b);
    const BodyId d = AddSphere({0.3f, 0, 0});
    // The new body sits in the slot of the removed one. The test depends on that: ids that
    // differed by index alone would make old and new pair look the same.
    ASSERT_EQ(d.index, b.index);
    // At z 0.99 it is just within reach of a, while c and d, 0.3 to the side, are about 1.03 away
    // and out of reach.
    world.SetPosition(far, {0, 0, 0.99f});  // touching a only
    world.SetTrigger(c, true);
    ASSERT_EQ(world.BeginEvents().size(), 3u);
    // c has become a trigger since the step, yet the event still says false, because it describes
    // the contact as the step found it.
    EXPECT_EQ(world.BeginEvents()[1], (ContactBeginEvent{a, c, false}));
    EXPECT_FALSE(world.Contains(world.BeginEvents()[0].b)) << "the reader checks for bodies removed since";

    // far was created before d, so its pair comes first. The pair of a and c is missing from both
    // lists: it went on, and turning c into a trigger does not begin it again.
    EXPECT_EQ(Step(), (Contacts{{a, far, false}, {a, d, false}, {c, d, true}}));
    EXPECT_EQ(Ended(), (Contacts{{a, b, false}, {b, c, false}}));
    EXPECT_EQ(world.PairCount(), 4u);
}

TEST_F(ContactWorldTest, TriggerWhenEitherBodyIsTrigger) {
    struct Case {
        bool first, second, expected;
    };
    // Both bodies come from the same description and so lie on top of each other, which leaves the
    // trigger flags as the one difference between the cases.
    for (const Case c : {Case{false, false, false}, Case{true, false, true}, Case{false, true, true},
                         Case{true, true, true}}) {
        ContactWorld local;
        BodyDesc desc;
        desc.trigger = c.first;
        const BodyId a = local.AddBody(desc);
        desc.trigger = c.second;
        const BodyId b = local.AddBody(desc);
        local.Step();
        ASSERT_EQ(local.BeginEvents().size(), 1u);
        EXPECT_EQ(local.BeginEvents()[0], (ContactBeginEvent{a, b, c.expected}))
            << c.first << " " << c.second;
    }
}

TEST_F(ContactWorldTest, SwitchedOffAndOnBetweenStepsBeginsAgain) {
    const BodyId a = AddSphere({0, 0, 0});
    const BodyId b = AddSphere({0.8f, 0, 0});
    EXPECT_EQ(Step().size(), 1u);

    // A component layer may write the same flag every frame: that is no new contact.
    for (int i = 0; i < 3; ++i) {
        world.SetEnabled(a, true);
        EXPECT_TRUE(Step().empty());
    }

    world.SetEnabled(b, false);
    world.SetEnabled(b, true);
    // Switching off breaks the contact at once, and switching on again does not restore it before
    // the next step has looked at the pair.
    EXPECT_FALSE(world.Overlapping(a, b));
    EXPECT_EQ(Step(), (Contacts{{a, b, false}}));
    // A single step reports the same pair in both lists. Comparing just the state before and after
    // would see no change and lose the interruption.
    EXPECT_EQ(Ended(), (Contacts{{a, b, false}})) << "the interrupted contact ends as the new one begins";

    world.SetEnabled(b, false);
    EXPECT_TRUE(Step().empty());
    EXPECT_EQ(Ended(), (Contacts{{a, b, false}}));
    world.SetEnabled(b, true);
    EXPECT_EQ(Step(), (Contacts{{a, b, false}}));
    EXPECT_TRUE(Ended().empty());
}

TEST_F(ContactWorldTest, OrdersPairsByCreationNotBySlot) {
    const BodyId a = AddSphere({0, 0, 0});
    const BodyId b = AddSphere({0.2f, 0, 0});
    const BodyId c = AddSphere({0.4f, 0, 0});
    world.RemoveBody(a);
    const BodyId d = AddSphere({0.1f, 0, 0});
    // d has the lowest slot but is the youngest body. Sorting by slot would put it in front, as
    // (d, b), (d, c), (b, c).
    ASSERT_EQ(d.index, a.index);
    EXPECT_EQ(Step(), (Contacts{{b, c, false}, {b, d, false}, {c, d, false}}));
}

TEST_F(ContactWorldTest, LayerMatrixMasksPairsBothWays) {
    struct Case {
        int layerA, layerB;
        bool expected;
    };
    const Case cases[] = {{3, 5, false}, {5, 3, false}, {4, 4, false},
                          {3, 4, true},  {0, 31, true}, {31, 31, true}};
    for (const Case& c : cases) {
        // The mask is set for (5, 3) and tried with the bodies added in both orders, so setting
        // one direction has to cover the other. Layers 0 and 31 are the ends of the range, and 4
        // against itself shows that a layer can be kept from meeting its own.
        ContactWorld local;
        local.SetLayerCollision(5, 3, false);
        local.SetLayerCollision(4, 4, false);
        BodyDesc desc;
        desc.layer = c.layerA;
        local.AddBody(desc);
        desc.layer = c.layerB;
        local.AddBody(desc);
        local.Step();
        EXPECT_EQ(local.BeginEvents().size(), c.expected ? 1u : 0u) << c.layerA << " vs " << c.layerB;
        EXPECT_EQ(local.LayersCollide(c.layerA, c.layerB), c.expected);
    }
}

// b and c stand on opposite sides of a, 1.1 apart, so they do not meet each other and the lists
// hold a's pairs alone.
TEST_F(ContactWorldTest, LayerChangesStartAndEndContacts) {
    const BodyId a = AddSphere({0, 0, 0}, 0.5f, 1);
    const BodyId b = AddSphere({0.5f, 0, 0}, 0.5f, 2);
    const BodyId c = AddSphere({-0.6f, 0, 0}, 0.5f, 2);
    world.SetLayerCollision(1, 2, false);
    EXPECT_TRUE(Step().empty());

    // Nothing has moved since the empty step, so the contacts have to begin from the change to the
    // matrix itself.
    world.SetLayerCollision(1, 2, true);
    EXPECT_EQ(Step(), (Contacts{{a, b, false}, {a, c, false}}));

    // A body moved to a layer that meets nothing of the others' ends its contacts.
    world.SetLayerCollision(9, 2, false);
    world.SetLayer(a, 9);
    EXPECT_TRUE(Step().empty());
    EXPECT_EQ(Ended(), (Contacts{{a, b, false}, {a, c, false}}));

    world.SetLayer(a, 1);
    EXPECT_EQ(Step(), (Contacts{{a, b, false}, {a, c, false}}));
}

TEST_F(ContactWorldTest, TouchingCountsEvenOnACellBoundary) {
    // Every pair meets exactly at x == 2, where two grid cells meet.
    const BodyId ballA = AddSphere({1.5f, 0, 0}, 0.5f);
    const BodyId ballB = AddSphere({2.5f, 0, 0}, 0.5f);
    const BodyId boxA = AddBox({1, 0, 5}, {1, 1, 1});
    const BodyId boxB = AddBox({3, 0, 5.5f}, {1, 1, 1});
    const BodyId ballC = AddSphere({2.5f, 0, 10}, 0.5f);
    const BodyId boxC = AddBox({1, 0, 10}, {1, 1, 1});
    EXPECT_EQ(Step(), (Contacts{{ballA, ballB, false}, {boxA, boxB, false}, {ballC, boxC, false}}));
}

TEST_F(ContactWorldTest, TurnedBoxThatWouldOverlapUnturned) {
    // A plank 8 m long; turned 45 degrees it runs along x == z.
    const glm::vec3 half(4, 0.25f, 0.25f);
    const glm::quat turn = glm::angleAxis(glm::radians(45.0f), glm::vec3(0, 1, 0));
    // Turned, the plank's axis-aligned bounds reach to about 3 in x and z, so they overlap both
    // the box and the ball at 2.5. Only a test against the turned shape itself can rule these two
    // out.
    const BodyId plank = AddBox({0, 0, 0}, half, turn);
    const BodyId box = AddBox({2.5f, 0, 0}, {0.5f, 0.5f, 0.5f});
    const BodyId ball = AddSphere({-2.5f, 0, 0}, 0.5f);
    // A turn by 45 degrees about y takes the +x end towards -z, so this centre lies on the plank's
    // middle line, 2.83 m out of a half length of 4.
    const BodyId onPlank = AddSphere({2.0f, 0, -2.0f}, 0.3f);
    EXPECT_EQ(Step(), (Contacts{{plank, onPlank, false}}));

    world.SetTransform(plank, {0, 0, 0}, glm::quat(1, 0, 0, 0));
    EXPECT_EQ(Step(), (Contacts{{plank, box, false}, {plank, ball, false}}));
    EXPECT_FALSE(world.Overlapping(plank, onPlank));
}

TEST_F(ContactWorldTest, BodiesSpanningManyCellsReportedOnce) {
    // A small cell size makes the bodies below share a great many cells, and a pair must still
    // come out once.
    world.SetCellSize(1.0f);
    // About 13 x 13 cells each, and one too large for the grid at all.
    const BodyId slab = AddBox({0.5f, 0, 0.5f}, {6, 1, 6});
    const BodyId dome = AddSphere({-3, 0, 2}, 6.0f);
    const BodyId ground = AddBox({0, -1, 0}, {100, 0.5f, 100});
    const BodyId pebble = AddSphere({-2, 0, 2.3f}, 0.1f);
    // Its lowest point is at -0.4 and the ground's top at -0.5, so it hovers 10 cm above until it
    // is lowered by half a metre below.
    const BodyId outside = AddSphere({50, 0, 50}, 0.4f);
    EXPECT_EQ(Step(), (Contacts{{slab, dome, false},
                                {slab, ground, false},
                                {slab, pebble, false},
                                {dome, ground, false},
                                {dome, pebble, false}}));
    world.SetPosition(outside, {50, -0.5f, 50});
    EXPECT_EQ(Step(), (Contacts{{ground, outside, false}}));
    EXPECT_EQ(world.PairCount(), 6u);
}

TEST_F(ContactWorldTest, RejectsBadBodiesWithOneErrorEach) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    struct Case {
        BodyDesc desc;
        // A part of the expected error line, so the message has to name the faulty value and not
        // just say that the body was refused.
        std::string reason;
    };
    const Case cases[] = {
        {{Sphere{{0, 0, 0}, -1.0f}}, "sphere radius -1"},
        {{Sphere{{0, 0, 0}, nan}}, "sphere radius NaN"},
        {{Sphere{{nan, 0, 0}, 1.0f}}, "sphere center is not finite"},
        {{Sphere{{3e38f, 0, 0}, 3e38f}}, "too large"},
        {{Box{{0, 0, 0}, {1, -2, 1}}}, "half extent -2"},
        {{Box{{0, inf, 0}, {1, 1, 1}}}, "box center is not finite"},
        {{Box{{0, 0, 0}, {1, 1, 1}, glm::quat(0, 0, 0, 0)}}, "rotation is zero"},
        {{Box{{0, 0, 0}, {1, 1, 1}, glm::quat(nan, 0, 0, 0)}}, "rotation is zero or not finite"},
        {{Sphere{}, 32}, "layer 32"},
        {{Sphere{}, -1}, "layer -1"},
    };
    for (const Case& c : cases) {
        LogCapture log;
        const BodyId id = world.AddBody(c.desc);
        EXPECT_TRUE(id.IsNull()) << c.reason;
        EXPECT_FALSE(world.Contains(id));
        // ASSERT, because the next line reads Errors()[0], which does not exist if nothing was
        // logged.
        ASSERT_EQ(log.Errors().size(), 1u) << c.reason;
        EXPECT_NE(log.Errors()[0].find(c.reason), std::string::npos) << log.Errors()[0];
    }
    // None of the refused bodies may have left anything behind, not even an empty entry that is
    // counted. The case with centre and radius of 3e38 is refused as well: each is finite, but
    // their sum passes the largest float.
    EXPECT_EQ(world.BodyCount(), 0u);
}

TEST_F(ContactWorldTest, BadChangesKeepTheBody) {
    const BodyId a = AddSphere({0, 0, 0});
    const BodyId b = AddSphere({3, 0, 0});
    LogCapture log;
    // Five refused changes, each returning false with one error line. The old values must remain
    // in full, which the checks below read back.
    EXPECT_FALSE(world.SetShape(a, Sphere{{0, 0, 0}, -2.0f}));
    EXPECT_FALSE(world.SetPosition(a, {std::numeric_limits<float>::quiet_NaN(), 0, 0}));
    EXPECT_FALSE(world.SetLayer(a, 40));
    EXPECT_FALSE(world.SetCellSize(0.0f));
    EXPECT_FALSE(world.SetCellSize(-3.0f));
    EXPECT_EQ(log.Errors().size(), 5u);
    EXPECT_EQ(world.CellSize(), ContactWorld::kDefaultCellSize);
    EXPECT_EQ(world.Layer(a), 0);
    const Sphere kept = std::get<Sphere>(world.GetShape(a));
    EXPECT_EQ(kept.center, glm::vec3(0, 0, 0));
    EXPECT_EQ(kept.radius, 0.5f);

    // Meeting b at the origin shows that a is still there for the next step too. With the NaN
    // taken over, no distance to it would compare as touching.
    world.SetPosition(b, {0.5f, 0, 0});
    EXPECT_EQ(Step(), (Contacts{{a, b, false}}));
}

// The sweep's batch setter does what SetShape, SetLayer and SetTrigger do one by one, refusals included.
TEST_F(ContactWorldTest, SetBodiesActsAsTheSingleSettersDo) {
    const BodyId ball = AddSphere({0, 0, 0});
    const BodyId crate = AddBox({5, 0, 0}, {0.5f, 0.5f, 0.5f});
    const BodyId gone = AddSphere({9, 0, 0});
    const BodyId kept = AddSphere({12, 0, 0});
    world.RemoveBody(gone);
    const float nan = std::numeric_limits<float>::quiet_NaN();

    // The states cover a change taken in full, one with a bad layer, a removed body, a bad shape
    // and a null id. Shape, layer and trigger flag of one state are accepted or refused
    // separately.
    std::vector<BodyState> states(5);
    states[0].id = ball;  // moved, grown, put on layer 3 and made a trigger
    states[0].center = {1, 0, 0};
    states[0].radius = 0.75f;
    states[0].layer = 3;
    states[0].trigger = true;
    states[1].id = crate;  // a box turned a quarter about y, and a layer past 31
    states[1].isBox = true;
    states[1].center = {5, 1, 0};
    states[1].halfExtents = {1, 0.5f, 0.25f};
    // Not of unit length on purpose: (2, 0, 2, 0) has to be normalised to a quarter turn about y
    // before it is stored.
    states[1].rotation = glm::quat(2, 0, 2, 0);
    states[1].layer = 40;
    states[2].id = gone;
    states[3].id = kept;  // a shape that cannot be taken; the trigger flag still is
    states[3].center = {nan, 0, 0};
    states[3].radius = 0.5f;
    states[3].trigger = true;
    states[4].id = BodyId{};

    LogCapture log;
    // Returns how many things were refused, one log line for each: the crate's layer, the removed
    // body, the shape with the NaN and the null id.
    EXPECT_EQ(world.SetBodies(states), 4u);
    EXPECT_EQ(log.Errors().size(), 4u);
    const Sphere ballShape = std::get<Sphere>(world.GetShape(ball));
    EXPECT_EQ(ballShape.center, glm::vec3(1, 0, 0));
    EXPECT_EQ(ballShape.radius, 0.75f);
    EXPECT_EQ(world.Layer(ball), 3);
    EXPECT_TRUE(world.IsTrigger(ball));
    const Box crateShape = std::get<Box>(world.GetShape(crate));
    EXPECT_EQ(crateShape.center, glm::vec3(5, 1, 0));
    EXPECT_EQ(crateShape.halfExtents, glm::vec3(1, 0.5f, 0.25f));
    EXPECT_NEAR(glm::dot(crateShape.rotation, glm::normalize(glm::quat(1, 0, 1, 0))), 1.0f, 1e-6f);
    EXPECT_EQ(world.Layer(crate), 0) << "the layer refused, the shape taken";
    EXPECT_EQ(std::get<Sphere>(world.GetShape(kept)).center, glm::vec3(12, 0, 0));
    EXPECT_TRUE(world.IsTrigger(kept));

    // A sphere stays a sphere through the batch (and a box a box): nothing of the other shape lingers.
    states[0].center = {5, 0.5f, 0.9f};  // inside the turned box, which runs along z
    states[0].radius = 0.2f;
    states[0].layer = 0;
    // Turned, the crate reaches from -1 to 1 in z, so the ball at z 0.9 is in it; unturned it
    // would end at 0.25. The contact is a trigger because the ball's flag is still set in its
    // state.
    EXPECT_EQ(world.SetBodies({states.data(), 1}), 0u);
    EXPECT_EQ(Step(), (Contacts{{ball, crate, true}}));
}

TEST_F(ContactWorldTest, StaleIdsTouchNothing) {
    const BodyId gone = AddSphere({0, 0, 0});
    world.RemoveBody(gone);
    const BodyId reused = AddSphere({10, 0, 0});
    // The old id and the living body share a slot, so a setter that looked at the index alone
    // would change the wrong body.
    ASSERT_EQ(reused.index, gone.index);
    const BodyId other = AddSphere({10.5f, 0, 0});

    LogCapture log;
    EXPECT_FALSE(world.RemoveBody(gone));
    EXPECT_FALSE(world.SetPosition(gone, {0, 0, 0}));
    EXPECT_FALSE(world.SetTransform(gone, {0, 0, 0}, {1, 0, 0, 0}));
    EXPECT_FALSE(world.SetShape(gone, Box{}));
    EXPECT_FALSE(world.SetEnabled(gone, false));
    EXPECT_FALSE(world.SetTrigger(gone, true));
    EXPECT_FALSE(world.SetLayer(gone, 3));
    EXPECT_FALSE(world.SetUserValue(gone, 7));
    EXPECT_FALSE(world.SetEnabled(BodyId{}, false));
    // Nine refused calls, one line each. The null id is reported like any other id that names no
    // body.
    EXPECT_EQ(log.Errors().size(), 9u);
    EXPECT_NE(log.Errors()[0].find("does not exist"), std::string::npos);
    EXPECT_FALSE(world.Overlapping(gone, other));

    // The proof that nothing got through: a move to the origin, the switch-off or the trigger
    // flag, if applied to the reused slot, would make this contact vanish or read as a trigger.
    EXPECT_EQ(Step(), (Contacts{{reused, other, false}}));
    EXPECT_EQ(world.BodyCount(), 2u);
}

TEST_F(ContactWorldTest, KeepsBodyProperties) {
    BodyDesc desc;
    desc.shape = Box{{1, 2, 3}, {0.5f, 1, 2}, glm::quat(2, 0, 0, 0)};
    desc.layer = 7;
    desc.trigger = true;
    desc.enabled = false;
    // Uses the high bits as well, so a user value cut to 32 bits on the way would not compare
    // equal.
    desc.userValue = 0xFEEDFACECAFEBEEFull;
    const BodyId id = world.AddBody(desc);
    EXPECT_EQ(world.Layer(id), 7);
    EXPECT_TRUE(world.IsTrigger(id));
    EXPECT_FALSE(world.IsEnabled(id));
    EXPECT_EQ(world.UserValue(id), 0xFEEDFACECAFEBEEFull);
    const Box box = std::get<Box>(world.GetShape(id));
    EXPECT_EQ(box.center, glm::vec3(1, 2, 3));
    EXPECT_EQ(box.halfExtents, glm::vec3(0.5f, 1, 2));
    // The rotation went in as (2, 0, 0, 0) and comes back with unit length, so it is normalised
    // when a body is added too.
    EXPECT_EQ(box.rotation, glm::quat(1, 0, 0, 0));

    // A body added switched off has no contacts until switched on.
    const BodyId near = AddSphere({1, 2, 3});
    EXPECT_TRUE(Step().empty());
    world.SetEnabled(id, true);
    // The sphere is at the box's centre from the start, so the contact begins through the switch
    // alone, and as a trigger because the box was added as one.
    EXPECT_EQ(Step(), (Contacts{{id, near, true}}));
}

}  // namespace
}  // namespace ff
