/*
 * Compares the tree's nearest search with a plain scan over random points, then pins down the tree
 * itself: split axes, ties, duplicates, insertion order, removal, rebuild and reuse of the search
 * queue. Points are the transforms of live scene objects, so a test can move one after adding it
 * and must then rebuild the tree. Random tests judge an answer by its distance, and the
 * hand-placed ones by its pointer.
 */
#include <gtest/gtest.h>

#include <cfloat>
#include <random>

#include "../engine/core/TestSupport.h"
#include "game/flow/KdTree.h"

namespace fortfall {
namespace {

using ff::Transform;
using ff::Vec3;

class KdTreeTest : public ff::test::EngineTest {
protected:
    Transform* Point(Vec3 p) {
        ff::GameObject* go = scene->CreateGameObject("P");
        go->transform().SetPosition(p);
        return &go->transform();
    }
    // Squared distance, which orders points as the true distance does. In 2D the height is
    // dropped, matching the tree's own _distance: (0, 5, 0) to (3, -5, 4) gives 9 + 16 = 25.
    static float Dist(Vec3 a, Vec3 b, bool just2D) {
        Vec3 d = a - b;
        return just2D ? d.x * d.x + d.z * d.z : d.x * d.x + d.y * d.y + d.z * d.z;
    }
};

TEST_F(KdTreeTest, FindsTheNearestLikeABruteForceScan) {
    struct Case {
        bool just2D;
        int points;
        int queries;
    };
    // The fixed seed gives the same points and queries on each run, so a failure can be repeated.
    std::mt19937 rng(7);
    std::uniform_real_distribution<float> u(-50.0f, 50.0f);
    for (Case c : {Case{false, 1, 20}, Case{false, 5, 200}, Case{false, 64, 300}, Case{false, 1000, 300},
                   Case{true, 5, 200}, Case{true, 64, 300}, Case{true, 1000, 300}}) {
        KdTree<Transform> tree(c.just2D);
        std::vector<Transform*> pts;
        for (int i = 0; i < c.points; ++i) {
            pts.push_back(Point(Vec3(u(rng), u(rng), u(rng))));
            tree.Add(pts.back());
        }
        for (int q = 0; q < c.queries; ++q) {
            Vec3 at(u(rng), u(rng), u(rng));
            float best = FLT_MAX;
            for (Transform* p : pts) best = std::min(best, Dist(at, p->position(), c.just2D));
            Transform* found = tree.FindClosest(at);
            ASSERT_NE(found, nullptr);
            // Distances are compared rather than pointers, so two points equally far from the
            // query would both pass.
            EXPECT_FLOAT_EQ(Dist(at, found->position(), c.just2D), best) << "points " << c.points << " 2D " << c.just2D;
        }
        EXPECT_EQ(tree.Count(), c.points);
    }
}

TEST_F(KdTreeTest, EmptyTreeAnswersNoneAndTiesGoToTheFirstExamined) {
    KdTree<Transform> tree(false);
    EXPECT_EQ(tree.FindClosest(Vec3(0)), nullptr);
    Transform* a = Point(Vec3(1, 0, 0));
    Transform* b = Point(Vec3(-1, 0, 0));
    tree.Add(a);
    tree.Add(b);
    // Equal distances: the root is examined first and keeps the answer.
    EXPECT_EQ(tree.FindClosest(Vec3(0, 0, 0)), a);
    // The same component twice is stored twice and still the answer.
    tree.Add(a);
    EXPECT_EQ(tree.Count(), 3);
    // From (2, 0, 0) the squared distance is 1 to a and 9 to b, and both stored copies of a give
    // the same pointer.
    EXPECT_EQ(tree.FindClosest(Vec3(2, 0, 0)), a);
    // FindClose lists nodes in the order they were examined, and the root, here the first point
    // added, comes first.
    EXPECT_EQ(tree.FindClose(Vec3(0)).front(), a);
}

TEST_F(KdTreeTest, SplitAxisByDepthAndEqualValuesGoRight) {
    // 3D: depths 0,1,2,3 split on x, y, z, x. Build a chain that goes right at every level.
    KdTree<Transform> tree3(false);
    Transform* p0 = Point(Vec3(0, 0, 0));
    Transform* p1 = Point(Vec3(0, 0, 0));   // equal x: right of the root
    Transform* p2 = Point(Vec3(0, 0, 0));   // equal y at depth 1: right again
    Transform* p3 = Point(Vec3(0, 0, -1));  // z < 0 at depth 2: left
    for (Transform* p : {p0, p1, p2, p3}) tree3.Add(p);
    // The nodes come back in insertion order, so nodes[i] holds p0 to p3 in turn and the links can
    // be checked by index.
    auto nodes = tree3._getNodes();
    ASSERT_EQ(nodes.size(), 4u);
    EXPECT_EQ(nodes[0]->right, nodes[1]);
    EXPECT_EQ(nodes[1]->right, nodes[2]);
    EXPECT_EQ(nodes[2]->left, nodes[3]);
    EXPECT_EQ(nodes[3]->level, 3);
    Vec3 v(1, 2, 3);
    // In 3D the axis is the depth modulo 3, so depth 3 reads x again.
    EXPECT_EQ(tree3._getSplitValue(0, v), 1.0f);
    EXPECT_EQ(tree3._getSplitValue(1, v), 2.0f);
    EXPECT_EQ(tree3._getSplitValue(2, v), 3.0f);
    EXPECT_EQ(tree3._getSplitValue(3, v), 1.0f);
    KdTree<Transform> tree2(true);
    // In 2D the axes alternate between x and z. The height of 2 in v must not turn up at any
    // depth.
    EXPECT_EQ(tree2._getSplitValue(0, v), 1.0f);
    EXPECT_EQ(tree2._getSplitValue(1, v), 3.0f);
    EXPECT_EQ(tree2._getSplitValue(2, v), 1.0f);
    EXPECT_EQ(tree2._getSplitValue(3, v), 3.0f);
    EXPECT_EQ(tree2._distance(Vec3(0, 5, 0), Vec3(3, -5, 4)), 25.0f);  // y ignored in 2D
}

TEST_F(KdTreeTest, SearchesAllocateNothingOnceTheQueueIsLargeEnough) {
    KdTree<Transform> tree(false);
    for (int i = 0; i < 50; ++i) tree.Add(Point(Vec3(static_cast<float>(i % 7), static_cast<float>(i % 5), static_cast<float>(i))));
    tree.FindClosest(Vec3(3));
    size_t capacity = tree.OpenCapacity();
    // One search over 50 nodes leaves room for 50 queue entries, and a later search over fewer
    // nodes fits in it.
    EXPECT_EQ(capacity, 50u);
    tree.Clear();
    EXPECT_EQ(tree.Count(), 0);
    for (int i = 0; i < 20; ++i) tree.Add(Point(Vec3(static_cast<float>(i), 0, 0)));
    tree.FindClosest(Vec3(3));
    EXPECT_EQ(tree.OpenCapacity(), capacity);  // reused, never shrunk
    // Each search adds a hundredth of its examined count to a decayed average, so even a short
    // search lifts it above zero.
    EXPECT_GT(tree.AverageSearchLength, 0.0f);
}

TEST_F(KdTreeTest, RemoveAndRebuildKeepInsertionOrder) {
    KdTree<Transform> tree(false);
    std::vector<Transform*> pts;
    for (int i = 0; i < 6; ++i) {
        pts.push_back(Point(Vec3(static_cast<float>(i), 0, 0)));
        tree.Add(pts.back());
    }
    tree.RemoveAt(2);
    EXPECT_EQ(tree.ToList(), (std::vector<Transform*>{pts[0], pts[1], pts[3], pts[4], pts[5]}));
    // pts[4] sits at index 3 by now, because removing index 2 moved the later entries down.
    tree.RemoveAll([&](Transform* t) { return t == pts[4]; });
    EXPECT_EQ(tree.Count(), 4);
    // Four entries remain, so 3 is the last valid index and 4 is the first that throws.
    EXPECT_THROW(tree[4], std::out_of_range);
    // Move a point and rebuild: the search follows the new position.
    pts[0]->SetPosition(Vec3(100, 0, 0));
    // The links between nodes date from when each point was added, while split values are read
    // from current positions. After a move the two can disagree, so the tree must be rebuilt
    // before searching.
    tree.UpdatePositions();
    EXPECT_EQ(tree.FindClosest(Vec3(99, 0, 0)), pts[0]);
    // The remaining x values are 100, 1, 3 and 5, of which three are above 2.
    EXPECT_EQ(tree.CountAll([](Transform* t) { return t->position().x > 2; }), 3);
    EXPECT_EQ(tree.FindAll([](Transform* t) { return t->position().x > 2; }).Count(), 3);
}

}  // namespace
}  // namespace fortfall
