// The grid must find exactly what testing every pair finds, whatever the cell size.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <set>
#include <tuple>
#include <utility>
#include <vector>

#include "engine/physics/ContactWorld.h"

namespace ff {
namespace {

// Runs the contact world beside a plain model of the same bodies and demands identical results
// through eight steps of random motion. Each body exists twice, inside the world and as a Model in
// a vector, and its vector index stands for it in pairs. AllPairs works out the touching pairs
// from the models, and comparing them with the previous step's set gives the begin and end events
// that Step must report. Each later move or switch has to be applied to both copies, or the two
// sides drift apart and a later step fails.
struct Model {
    BodyId id;
    Shape shape;
    int layer;
    bool trigger;
    bool enabled;
};

using PairSet = std::set<std::pair<int, int>>;

// Visits each pair once with i < j, so the lower index comes first. The set keeps pairs sorted,
// which also fixes the event order the test expects.
PairSet AllPairs(const std::vector<Model>& bodies, const LayerMatrix& layers) {
    PairSet out;
    for (int i = 0; i < static_cast<int>(bodies.size()); ++i) {
        for (int j = i + 1; j < static_cast<int>(bodies.size()); ++j) {
            const Model& a = bodies[i];
            const Model& b = bodies[j];
            if (a.enabled && b.enabled && layers.Collide(a.layer, b.layer) && Overlaps(a.shape, b.shape)) {
                out.insert({i, j});
            }
        }
    }
    return out;
}

// One generator feeds each draw, so a scene depends on the seed and on the order of calls. Adding
// or moving a draw changes what comes after it.
class Scatter {
public:
    explicit Scatter(unsigned seed) : _rng(seed) {}

    float Range(float lo, float hi) { return std::uniform_real_distribution<float>(lo, hi)(_rng); }
    bool Chance(float p) { return Range(0, 1) < p; }

    glm::vec3 Point() { return {Range(-20, 20), Range(-2, 2), Range(-20, 20)}; }

    Shape Any() {
        // About 2% become large spheres, 2% of the rest wide slabs, and the remainder splits
        // evenly: 0.98 * 0.98 / 2, or roughly 48% each of small spheres and small boxes.
        if (Chance(0.02f)) {
            return Sphere{Point(), Range(5, 15)};
        }
        if (Chance(0.02f)) {
            return Box{Point(), {Range(5, 30), Range(0.2f, 1), Range(5, 30)}, Rotation()};
        }
        if (Chance(0.5f)) {
            return Sphere{Point(), Range(0.05f, 1.5f)};
        }
        return Box{Point(), {Range(0.05f, 2), Range(0.05f, 2), Range(0.05f, 2)}, Rotation()};
    }

    glm::quat Rotation() {
        const glm::vec3 axis(Range(-1, 1), Range(-1, 1), Range(-1, 1));
        // An axis this short has no dependable direction to normalize, so the identity rotation, w
        // first, is used.
        if (glm::length(axis) < 1e-3f) {
            return {1, 0, 0, 0};
        }
        return glm::angleAxis(Range(-3.2f, 3.2f), glm::normalize(axis));
    }

private:
    std::mt19937 _rng;
};

glm::vec3 CenterOf(const Shape& shape) {
    return std::visit([](const auto& s) { return s.center; }, shape);
}

class GridCrossCheck : public ::testing::TestWithParam<std::tuple<unsigned, float>> {};

TEST_P(GridCrossCheck, MatchesAllPairsStepAfterStep) {
    const auto [seed, cellSize] = GetParam();
    Scatter scatter(seed);
    ContactWorld world(cellSize);
    // Truncation below puts bodies on layers 0 to 3, so both rules matter. AllPairs reads this
    // same matrix, so the test checks that the world obeys it.
    world.SetLayerCollision(1, 2, false);
    world.SetLayerCollision(3, 3, false);

    std::vector<Model> bodies;
    for (int i = 0; i < 400; ++i) {
        BodyDesc desc;
        desc.shape = scatter.Any();
        desc.layer = static_cast<int>(scatter.Range(0, 4));
        desc.trigger = scatter.Chance(0.2f);
        desc.enabled = !scatter.Chance(0.1f);
        const BodyId id = world.AddBody(desc);
        ASSERT_TRUE(world.Contains(id));
        bodies.push_back({id, desc.shape, desc.layer, desc.trigger, desc.enabled});
    }

    // Starting empty makes the first step expect a begin for each touching pair and no ends.
    PairSet previous;
    for (int step = 0; step < 8; ++step) {
        const PairSet now = AllPairs(bodies, world.Layers());
        std::vector<std::tuple<int, int, bool>> expected;
        for (const auto& [i, j] : now) {
            if (!previous.contains({i, j})) {
                expected.emplace_back(i, j, bodies[i].trigger || bodies[j].trigger);
            }
        }

        std::vector<std::pair<int, int>> expectedEnds;
        for (const auto& pair : previous) {
            // A pair also ends when one of its bodies was disabled, even if neither moved.
            if (!now.contains(pair)) {
                expectedEnds.push_back(pair);
            }
        }

        // An unknown id maps to bodies.size(), an index no expected pair holds, so the comparison
        // fails.
        const auto index = [&](BodyId id) {
            return static_cast<int>(
                std::find_if(bodies.begin(), bodies.end(), [&](const Model& m) { return m.id == id; }) -
                bodies.begin());
        };
        world.Step();
        std::vector<std::tuple<int, int, bool>> seen;
        for (const ContactBeginEvent& e : world.BeginEvents()) {
            seen.emplace_back(index(e.a), index(e.b), e.isTrigger);
        }
        std::vector<std::pair<int, int>> ended;
        for (const ContactEndEvent& e : world.EndEvents()) {
            ended.emplace_back(index(e.a), index(e.b));
        }
        // Vectors compare element by element, so the order of events and which body is `a` are
        // checked too.
        ASSERT_EQ(ended, expectedEnds) << "step " << step;
        ASSERT_EQ(seen, expected) << "step " << step;
        ASSERT_EQ(world.PairCount(), now.size());
        for (int k = 0; k < 200; ++k) {
            const int i = static_cast<int>(scatter.Range(0, static_cast<float>(bodies.size() - 1)));
            const int j = static_cast<int>(scatter.Range(0, static_cast<float>(bodies.size() - 1)));
            if (i != j) {
                // The query may name the bodies in either order, but the set holds only
                // lower-first pairs.
                ASSERT_EQ(world.Overlapping(bodies[i].id, bodies[j].id),
                          now.contains({std::min(i, j), std::max(i, j)}));
            }
        }
        previous = now;

        // Jitter most bodies, send a few far away, and flip a few switches.
        for (Model& m : bodies) {
            if (scatter.Chance(0.6f)) {
                // Of 400 bodies, about 240 move per step and about 12 of those jump to a new
                // point.
                const glm::vec3 to = scatter.Chance(0.05f)
                                         ? scatter.Point()
                                         : CenterOf(m.shape) + glm::vec3(scatter.Range(-0.4f, 0.4f), 0,
                                                                         scatter.Range(-0.4f, 0.4f));
                const glm::quat turn = scatter.Rotation();
                ASSERT_TRUE(world.SetTransform(m.id, to, turn));
                std::visit([&](auto& s) { s.center = to; }, m.shape);
                // The world is given a turn for spheres too, but only a box has a rotation to keep
                // in the model.
                if (auto* box = std::get_if<Box>(&m.shape)) {
                    box->rotation = turn;
                }
            }
            if (scatter.Chance(0.05f)) {
                m.enabled = !m.enabled;
                world.SetEnabled(m.id, m.enabled);
            }
        }
    }
}

// Three seeds by three cell sizes give nine runs, with cells both smaller and larger than a
// typical small shape.
INSTANTIATE_TEST_SUITE_P(SeedsAndCells, GridCrossCheck,
                         ::testing::Combine(::testing::Values(1u, 2u, 3u),
                                            ::testing::Values(0.5f, 2.0f, 7.3f)));

}  // namespace
}  // namespace ff
