// The nearest search's observable behaviour (the answer, the order nodes are examined in, the running
// averages) checked against a plain breadth-first search over the tree's own nodes, so that work on the
// search's speed cannot change what it does.
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <deque>
#include <limits>
#include <random>

#include "../engine/core/TestSupport.h"
#include "engine/core/Log.h"
#include "game/flow/KdTree.h"

namespace fortfall {
namespace {

using ff::Transform;
using ff::Vec3;
using Tree = KdTree<Transform>;

// The search as first written: a queue of nodes, the far side queued only when the split plane is closer
// than the best distance so far.
struct Reference {
    std::vector<Transform*> examined;
    Transform* best = nullptr;
    int bestLevel = 0;

    Reference(const Tree& tree, Vec3 at) {
        std::deque<const Tree::Node*> open;
        if (tree.root()) open.push_back(tree.root());
        float bestDistance = FLT_MAX;
        while (!open.empty()) {
            const Tree::Node* node = open.front();
            open.pop_front();
            Transform* t = node->component.Get();
            examined.push_back(t);
            Vec3 p = t ? t->position() : Vec3(0.0f);
            float d = tree._distance(at, p);
            if (d < bestDistance) {
                bestDistance = d;
                best = t;
                bestLevel = node->level;
            }
            float s = tree._getSplitValue(node->level, p);
            float q = tree._getSplitValue(node->level, at);
            const Tree::Node* nearChild = q < s ? node->left : node->right;
            const Tree::Node* farChild = q < s ? node->right : node->left;
            if (nearChild) open.push_back(nearChild);
            if ((s - q) * (s - q) < bestDistance && farChild) open.push_back(farChild);
        }
    }
};

class KdTreeSearchOrderTest : public ff::test::EngineTest {};

TEST_F(KdTreeSearchOrderTest, ExaminesTheSameNodesInTheSameOrderAndKeepsTheSameAverages) {
    struct Case {
        bool just2D;
        int points;
    };
    std::mt19937 rng(23);
    std::uniform_real_distribution<float> u(-50.0f, 50.0f);
    ff::GameObject* level = scene->CreateGameObject("Level");
    level->transform().SetPosition(Vec3(3, -1, 20));
    level->transform().SetEulerAngles(Vec3(0, 30, 0));
    for (Case c : {Case{false, 1}, Case{false, 2}, Case{false, 17}, Case{false, 700}, Case{true, 3},
                   Case{true, 700}}) {
        Tree tree(c.just2D);
        std::vector<ff::GameObject*> objects;
        for (int i = 0; i < c.points; ++i) {
            // Forts stand under a level object, on the ground (equal heights), some on whole metres (ties).
            ff::GameObject* go = scene->CreateGameObject("Fort", i % 3 == 0 ? &level->transform() : nullptr);
            float y = i % 4 == 0 ? 0.0f : u(rng);
            go->transform().SetPosition(Vec3(std::round(u(rng)), y, u(rng)));
            tree.Add(&go->transform());
            objects.push_back(go);
        }
        float length = 0.0f;
        float deep = 0.0f;
        for (int q = 0; q < 200; ++q) {
            // Positions are read at search time: moving forts without a rebuild changes the answers.
            if (q == 100) {
                for (size_t k = 0; k < objects.size(); k += 5)
                    objects[k]->transform().SetPosition(Vec3(u(rng), u(rng), u(rng)));
            }
            // A destroyed fort stays in the tree as a node at the origin that answers null.
            if (q == 150 && objects.size() > 1) ff::DestroyImmediate(objects[1]);
            Vec3 at(u(rng), u(rng), u(rng));
            Reference ref(tree, at);
            ASSERT_EQ(tree.FindClose(at), ref.examined)
                << "points " << c.points << " 2D " << c.just2D << " query " << q;
            length = (length * 99.0f + static_cast<float>(ref.examined.size())) / 100.0f;
            deep = (deep * 99.0f + static_cast<float>(ref.bestLevel)) / 100.0f;
            ASSERT_EQ(tree.FindClosest(at), ref.best);
            length = (length * 99.0f + static_cast<float>(ref.examined.size())) / 100.0f;
            deep = (deep * 99.0f + static_cast<float>(ref.bestLevel)) / 100.0f;
            ASSERT_EQ(tree.AverageSearchLength, length);
            ASSERT_EQ(tree.AverageSearchDeep, deep);
        }
    }
}

TEST_F(KdTreeSearchOrderTest, AQueryThatIsNotFiniteAnswersNoneWithOneErrorLine) {
    Tree tree(false);
    for (int i = 0; i < 8; ++i) {
        ff::GameObject* go = scene->CreateGameObject("Fort");
        go->transform().SetPosition(Vec3(static_cast<float>(i), 0, static_cast<float>(2 * i)));
        tree.Add(&go->transform());
    }
    float nan = std::numeric_limits<float>::quiet_NaN();
    float inf = std::numeric_limits<float>::infinity();
    for (Vec3 at : {Vec3(nan, 0, 0), Vec3(0, 0, inf), Vec3(1e30f, 0, 0)}) {
        ff::LogCapture log;
        EXPECT_EQ(tree.FindClosest(at), nullptr);
        EXPECT_EQ(log.Errors().size(), 1u);
    }
    // The tree answers as before afterwards.
    EXPECT_EQ(tree.FindClosest(Vec3(3, 0, 6))->position(), Vec3(3, 0, 6));
}

}  // namespace
}  // namespace fortfall
