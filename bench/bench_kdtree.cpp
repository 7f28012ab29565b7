// The nearest-fort index against its two peers on the same points and queries: a brute-force scan over the
// same scene objects (what game code would do without the index) and nanoflann over a packed copy of their
// positions (a tuned static k-d tree). Also counts heap allocations per search once the queue has grown.
#include <benchmark/benchmark.h>

#include <cfloat>
#include <nanoflann.hpp>
#include <random>
#include <vector>

#include "../tests/support/CountingAllocator.h"
#include "engine/core/Engine.h"
#include "engine/core/Scene.h"
#include "game/flow/KdTree.h"

namespace {

constexpr int kQueries = 1024;

// One scene holding `count` objects at random places, the index over their transforms, the same transforms
// for the scan, a packed copy for nanoflann, and a fixed set of query points.
struct PointSet {
    struct Cloud {
        std::vector<ff::Vec3> points;
        size_t kdtree_get_point_count() const { return points.size(); }
        float kdtree_get_pt(size_t i, size_t dim) const { return points[i][static_cast<int>(dim)]; }
        template <class Box>
        bool kdtree_get_bbox(Box&) const {
            return false;
        }
    };
    using Flann =
        nanoflann::KDTreeSingleIndexAdaptor<nanoflann::L2_Simple_Adaptor<float, Cloud>, Cloud, 3, unsigned>;
    // nanoflann reading the same live transforms the index reads, one coordinate at a time as it asks.
    struct LiveCloud {
        const std::vector<ff::Ref<ff::Transform>>* refs = nullptr;
        size_t kdtree_get_point_count() const { return refs->size(); }
        float kdtree_get_pt(size_t i, size_t dim) const {
            ff::Transform* t = (*refs)[i].Get();
            return t ? t->position()[static_cast<int>(dim)] : 0.0f;
        }
        template <class Box>
        bool kdtree_get_bbox(Box&) const {
            return false;
        }
    };
    using LiveFlann = nanoflann::KDTreeSingleIndexAdaptor<nanoflann::L2_Simple_Adaptor<float, LiveCloud>,
                                                          LiveCloud, 3, unsigned>;

    explicit PointSet(int count) {
        ff::Engine::Get().Shutdown();
        scene = &ff::Engine::Get().SetActiveScene(std::make_unique<ff::Scene>("KdTreeBench", 0));
        std::mt19937 rng(static_cast<unsigned>(count) * 7919u + 1u);
        std::uniform_real_distribution<float> u(-50.0f, 50.0f);
        for (int i = 0; i < count; ++i) {
            ff::GameObject* go = scene->CreateGameObject("Fort");
            go->transform().SetPosition(ff::Vec3(u(rng), u(rng), u(rng)));
            transforms.emplace_back(&go->transform());
            tree.Add(&go->transform());
            cloud.points.push_back(go->transform().position());
        }
        for (int q = 0; q < kQueries; ++q) queries.emplace_back(u(rng), u(rng), u(rng));
        flann = std::make_unique<Flann>(3, cloud, nanoflann::KDTreeSingleIndexAdaptorParams(10));
        flann->buildIndex();
        liveCloud.refs = &transforms;
        liveFlann = std::make_unique<LiveFlann>(3, liveCloud, nanoflann::KDTreeSingleIndexAdaptorParams(10));
        liveFlann->buildIndex();
        tree.FindClosest(queries[0]);  // the queue grows to the tree's size once
    }
    ~PointSet() { ff::Engine::Get().Shutdown(); }

    ff::Transform* Brute(ff::Vec3 at) const {
        ff::Transform* best = nullptr;
        float bestDistance = FLT_MAX;
        for (const auto& ref : transforms) {
            ff::Transform* t = ref.Get();
            if (!t) continue;
            ff::Vec3 d = t->position() - at;
            float distance = d.x * d.x + d.y * d.y + d.z * d.z;
            if (distance < bestDistance) {
                bestDistance = distance;
                best = t;
            }
        }
        return best;
    }
    unsigned Nanoflann(ff::Vec3 at) const {
        unsigned index = 0;
        float distance = 0;
        nanoflann::KNNResultSet<float, unsigned> result(1);
        result.init(&index, &distance);
        flann->findNeighbors(result, &at.x, nanoflann::SearchParams());
        return index;
    }

    unsigned LiveNanoflann(ff::Vec3 at) const {
        unsigned index = 0;
        float distance = 0;
        nanoflann::KNNResultSet<float, unsigned> result(1);
        result.init(&index, &distance);
        liveFlann->findNeighbors(result, &at.x, nanoflann::SearchParams());
        return index;
    }

    ff::Scene* scene = nullptr;
    fortfall::KdTree<ff::Transform> tree{false};
    // The game keeps its forts as references (StageInfo::spawnFort), so the scan resolves them as the index
    // does.
    std::vector<ff::Ref<ff::Transform>> transforms;
    Cloud cloud;
    std::unique_ptr<Flann> flann;
    LiveCloud liveCloud;
    std::unique_ptr<LiveFlann> liveFlann;
    std::vector<ff::Vec3> queries;
};

void BM_KdTreeFindClosest(benchmark::State& state) {
    PointSet set(static_cast<int>(state.range(0)));
    // Checked once outside the timing: the index answers what the scan answers.
    int wrong = 0;
    for (ff::Vec3 q : set.queries) {
        ff::Transform* a = set.tree.FindClosest(q);
        ff::Transform* b = set.Brute(q);
        if (glm::distance(a->position(), q) != glm::distance(b->position(), q)) ++wrong;
    }
    if (wrong) state.SkipWithError("the index and the scan disagree");
    long long searches = 0;
    long long before = fortfall::test::Allocations();
    for (auto _ : state) {
        for (ff::Vec3 q : set.queries) benchmark::DoNotOptimize(set.tree.FindClosest(q));
        searches += kQueries;
    }
    long long allocations = fortfall::test::Allocations() - before;
    state.SetItemsProcessed(searches);
    state.counters["allocs_per_search"] = static_cast<double>(allocations) / static_cast<double>(searches);
    state.counters["examined"] = set.tree.AverageSearchLength;
}

void BM_BruteForce(benchmark::State& state) {
    PointSet set(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        for (ff::Vec3 q : set.queries) benchmark::DoNotOptimize(set.Brute(q));
    }
    state.SetItemsProcessed(static_cast<long long>(state.iterations()) * kQueries);
}

void BM_Nanoflann(benchmark::State& state) {
    PointSet set(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        for (ff::Vec3 q : set.queries) benchmark::DoNotOptimize(set.Nanoflann(q));
    }
    state.SetItemsProcessed(static_cast<long long>(state.iterations()) * kQueries);
}

void BM_NanoflannLive(benchmark::State& state) {
    PointSet set(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        for (ff::Vec3 q : set.queries) benchmark::DoNotOptimize(set.LiveNanoflann(q));
    }
    state.SetItemsProcessed(static_cast<long long>(state.iterations()) * kQueries);
}

void Sizes(benchmark::internal::Benchmark* b) {
    for (int n : {4, 16, 1000, 10000}) b->Arg(n);
    b->Unit(benchmark::kMicrosecond);
}

BENCHMARK(BM_KdTreeFindClosest)->Apply(Sizes);
BENCHMARK(BM_BruteForce)->Apply(Sizes);
BENCHMARK(BM_Nanoflann)->Apply(Sizes);
BENCHMARK(BM_NanoflannLive)->Apply(Sizes);

}  // namespace

BENCHMARK_MAIN();
