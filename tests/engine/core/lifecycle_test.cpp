/*
 * Pins down which lifecycle hooks a component hears, and in which order, as objects are created,
 * switched on and off, ticked, copied and destroyed. Probe appends a labelled line to the shared
 * g_events list from each hook, and the tests compare that list with an exact sequence, clearing
 * it first when the setup has already logged something. Holder carries references instead, to show
 * what Instantiate does with them. Frame numbers in the expected lines count the ticks since the
 * fixture restarted the engine.
 */
#include <string>
#include <vector>

#include "TestSupport.h"

namespace ff {
namespace {

// Outlives a single test, so the fixture or the test body has to empty it before the part being
// checked.
std::vector<std::string> g_events;

// The label is read when a hook runs, not when the Probe is made. On an active object Awake and
// OnEnable run inside AddComponent, so they still log the default p even if the test renames the
// Probe on the next line.
class Probe : public Component {
    FF_COMPONENT(Probe)
public:
    std::string label = "p";
    int updates = 0;
    void Awake() override { g_events.push_back(label + ".Awake"); }
    void OnEnable() override { g_events.push_back(label + ".OnEnable"); }
    // Start and Update add the frame number because the frame they run in is part of what is
    // checked.
    void Start() override { g_events.push_back(label + ".Start@" + std::to_string(Time::frameCount())); }
    void Update() override {
        ++updates;
        g_events.push_back(label + ".Update@" + std::to_string(Time::frameCount()));
    }
    void OnDisable() override { g_events.push_back(label + ".OnDisable"); }
    void OnDestroy() override { g_events.push_back(label + ".OnDestroy"); }
    void OnApplicationQuit() override { g_events.push_back(label + ".Quit"); }
};

// Holds references to its own children, to check that copies are remapped.
class Holder : public Component {
    FF_COMPONENT(Holder)
public:
    Ref<GameObject> body;
    Ref<Transform> point;
    Ref<Probe> probe;
    Ref<GameObject> outside;
    std::vector<Ref<GameObject>> list;
    int value = 0;
    int runtimeOnly = 0;  // not a declared field: copies start fresh
    // Instantiate copies the fields named here. A member left out, such as runtimeOnly, keeps its
    // initial value in the copy: 9 in the template becomes 0.
    template <class V>
    void Fields(V& v) {
        v("body", body);
        v("point", point);
        v("probe", probe);
        v("outside", outside);
        v("list", list);
        v("value", value);
    }
};

class LifecycleTest : public test::EngineTest {
protected:
    void SetUp() override {
        test::EngineTest::SetUp();
        g_events.clear();
    }
};

TEST_F(LifecycleTest, AwakeAtCreationStartBeforeFirstUpdateThenUpdatesEachFrame) {
    GameObject* go = scene->CreateGameObject("A");
    auto* p = go->AddComponent<Probe>();
    p->label = "a";
    // Awake ran at once (label was set after, so it carries the default name).
    ASSERT_EQ(g_events, (std::vector<std::string>{"p.Awake", "p.OnEnable"}));
    g_events.clear();
    // Start is held back until the first tick and runs just before that tick's Update. The second
    // tick has only the Update.
    Frames(2);
    EXPECT_EQ(g_events, (std::vector<std::string>{"a.Start@1", "a.Update@1", "a.Update@2"}));
}

TEST_F(LifecycleTest, InactiveObjectWakesAndStartsOnlyWhenActivated) {
    GameObject* parent = scene->CreateGameObject("Parent");
    // Switched off before the child exists, so the Probe lands on an object that is active itself
    // but inactive through its parent, and its Awake has to wait.
    parent->SetActive(false);
    GameObject* child = scene->CreateGameObject("Child", &parent->transform());
    auto* p = child->AddComponent<Probe>();
    Frames(3);
    EXPECT_TRUE(g_events.empty());
    EXPECT_FALSE(child->activeInHierarchy());
    EXPECT_TRUE(child->activeSelf());

    parent->SetActive(true);
    EXPECT_EQ(g_events, (std::vector<std::string>{"p.Awake", "p.OnEnable"}));
    Frames(1);
    // The frame count ran on during the three inactive frames, so the first Update falls in frame
    // 4.
    EXPECT_EQ(g_events.back(), "p.Update@4");
    EXPECT_EQ(p->updates, 1);

    // Deactivating stops updates; re-activating does not wake or start again.
    g_events.clear();
    parent->SetActive(false);
    // Frames 5 and 6 must log nothing, which is why the next Update reads @7.
    Frames(2);
    parent->SetActive(true);
    Frames(1);
    EXPECT_EQ(g_events, (std::vector<std::string>{"p.OnDisable", "p.OnEnable", "p.Update@7"}));
}

TEST_F(LifecycleTest, DisabledComponentNeitherStartsNorUpdates) {
    GameObject* go = scene->CreateGameObject("A");
    auto* p = go->AddComponent<Probe>();
    p->SetEnabled(false);
    Frames(2);
    EXPECT_EQ(p->updates, 0);
    p->SetEnabled(true);
    // Start is still owed after two disabled frames and comes in frame 3, the first one in which
    // the component can update.
    Frames(1);
    EXPECT_EQ(p->updates, 1);
    EXPECT_NE(std::find(g_events.begin(), g_events.end(), "p.Start@3"), g_events.end());
}

// Each row drives one component through a sequence of switches and names the hooks it must hear, in
// order: every hook once per change of state, none for a change that is not one.
struct LifeCase {
    const char* name;
    const char* steps;  // o: host off, O: host on, d: disable, e: enable, f: a frame, x: destroy now,
                        // c: destroy the component alone
    std::vector<std::string> hooks;
};

class LifeTransitions : public test::EngineTest, public ::testing::WithParamInterface<LifeCase> {};

TEST_P(LifeTransitions, EachChangeOfStateRunsItsHooksOnce) {
    g_events.clear();
    GameObject* host = scene->CreateGameObject("Host");
    Probe* p = host->AddComponent<Probe>();
    // The raw pointer cannot tell that the Probe is gone, but the Ref can. Steps d, e and c test
    // it, so a row like cdef may carry on after the component is destroyed.
    Ref<Probe> alive(p);
    g_events.clear();  // Awake and OnEnable of the creation: every row starts from an enabled component
    for (const char* s = GetParam().steps; *s; ++s) {
        switch (*s) {
            case 'o': host->SetActive(false); break;
            case 'O': host->SetActive(true); break;
            case 'd': if (alive) alive->SetEnabled(false); break;
            case 'e': if (alive) alive->SetEnabled(true); break;
            case 'f': Frames(1); break;
            case 'x': DestroyImmediate(host); break;
            case 'c': if (alive) Engine::Get().Destroy(alive.Get()); break;
        }
    }
    std::vector<std::string> hooks;
    for (const std::string& e : g_events) {
        // Updates are dropped and the frame number is cut off, so p.Start@1 becomes p.Start. A
        // name without @ stays whole, because find then returns npos and substr takes everything.
        if (e.find(".Update") == std::string::npos) hooks.push_back(e.substr(0, e.find('@')));
    }
    EXPECT_EQ(hooks, GetParam().hooks);
}

// In the row deff the component is switched off and on before any frame, so Start follows both
// hooks in the first f and the second f adds nothing. In oeO the e changes nothing, as the
// component itself was never disabled; the two hooks come from the host. The last argument turns a
// row's name into the test's name, so names must be unique and made of letters, digits or
// underscores.
INSTANTIATE_TEST_SUITE_P(
    Lifecycle, LifeTransitions,
    ::testing::Values(
        LifeCase{"DisableTwiceDisablesOnce", "dd", {"p.OnDisable"}},
        LifeCase{"EnableWhileEnabledDoesNothing", "ee", {}},
        LifeCase{"ReEnabledBeforeItsStartStartsOnce", "deff", {"p.OnDisable", "p.OnEnable", "p.Start"}},
        LifeCase{"DisabledThenHostOffHearsNoSecondDisable", "do", {"p.OnDisable"}},
        LifeCase{"HostOffThenOnAfterStartDoesNotStartAgain", "foO", {"p.Start", "p.OnDisable", "p.OnEnable"}},
        LifeCase{"EnabledWhileHostOffWaitsForTheHost", "oeO", {"p.OnDisable", "p.OnEnable"}},
        LifeCase{"DestroyDisablesThenDestroys", "fx", {"p.Start", "p.OnDisable", "p.OnDestroy"}},
        LifeCase{"DestroyWhileDisabledOnlyDestroys", "dx", {"p.OnDisable", "p.OnDestroy"}},
        LifeCase{"ComponentDestroyedAloneHearsBoth", "c", {"p.OnDisable", "p.OnDestroy"}},
        LifeCase{"NothingAfterDestroy", "cdef", {"p.OnDisable", "p.OnDestroy"}}),
    [](const ::testing::TestParamInfo<LifeCase>& info) { return std::string(info.param.name); });

TEST_F(LifecycleTest, AComponentThatNeverWokeIsDestroyedWithoutHooks) {
    GameObject* parent = scene->CreateGameObject("Parent");
    parent->SetActive(false);
    // The Probe never had its Awake, so it is owed neither OnDisable nor OnDestroy when the tree
    // goes.
    scene->CreateGameObject("Child", &parent->transform())->AddComponent<Probe>();
    DestroyImmediate(parent);
    Frames(1);
    EXPECT_TRUE(g_events.empty());
}

TEST_F(LifecycleTest, UpdatesRunInCreationOrder) {
    for (const char* name : {"x", "y", "z"}) {
        auto* p = scene->CreateGameObject(name)->AddComponent<Probe>();
        p->label = name;
    }
    // Gets the Start calls out of the way, so the next frame logs updates alone.
    Frames(1);
    g_events.clear();
    Frames(1);
    EXPECT_EQ(g_events, (std::vector<std::string>{"x.Update@2", "y.Update@2", "z.Update@2"}));
}

TEST_F(LifecycleTest, DestroyAtEndOfFrameThenReferencesReadNull) {
    GameObject* go = scene->CreateGameObject("A");
    GameObject* child = scene->CreateGameObject("Child", &go->transform());
    auto* p = child->AddComponent<Probe>();
    Ref<GameObject> ref(go);
    Ref<Probe> probeRef(p);
    // One reference each to the root object, a component and a transform below it, to show that
    // destroying the root takes the whole tree.
    Ref<Transform> tref(&child->transform());
    Frames(1);
    Destroy(go);
    EXPECT_TRUE(ref);  // still there until the end of the frame
    Frames(1);
    EXPECT_FALSE(ref);
    EXPECT_FALSE(probeRef);
    EXPECT_FALSE(tref);
    EXPECT_EQ(g_events.back(), "p.OnDestroy");
    EXPECT_TRUE(scene->roots().empty());
}

TEST_F(LifecycleTest, DelayedDestroyInScaledTime) {
    GameObject* go = scene->CreateGameObject("A");
    Ref<GameObject> ref(go);
    Destroy(go, 0.5f);
    // The scale is changed after the call to Destroy and still counts. At half speed a frame adds
    // 1/120 s, so 0.5 s takes 60 frames: 59 reach about 0.492 s and 61 about 0.508 s.
    Time::SetTimeScale(0.5f);
    Frames(59);  // 59 frames of half speed is under 0.5 s of game time
    EXPECT_TRUE(ref);
    Frames(2);
    EXPECT_FALSE(ref);
}

TEST_F(LifecycleTest, InstantiateRemapsReferencesInsideTheCopiedTree) {
    GameObject* tmpl = scene->CreateTemplateObject("Agent");
    GameObject* body = scene->CreateTemplateObject("Body", &tmpl->transform());
    GameObject* point = scene->CreateTemplateObject("Point", &body->transform());
    auto* probe = point->AddComponent<Probe>();
    GameObject* outside = scene->CreateGameObject("Outside");
    auto* h = tmpl->AddComponent<Holder>();
    h->body = body;
    h->point = &point->transform();
    h->probe = probe;
    h->outside = outside;
    // One entry inside the tree and one outside, because remapping is decided entry by entry: the
    // copy's list holds its own Body next to the same outside object.
    h->list = {body, outside};
    h->value = 7;
    h->runtimeOnly = 9;
    EXPECT_TRUE(g_events.empty());  // templates never wake

    GameObject* copy = scene->Instantiate(*tmpl, Vec3(1, 2, 3), QuatIdentity());
    auto* hc = copy->GetComponent<Holder>();
    ASSERT_NE(hc, nullptr);
    GameObject* copyBody = &copy->transform().Find("Body")->gameObject();
    EXPECT_EQ(hc->body.Get(), copyBody);
    EXPECT_EQ(hc->point.Get(), copy->transform().Find("Body/Point"));
    EXPECT_EQ(hc->probe.Get(), copyBody->transform().GetChild(0)->gameObject().GetComponent<Probe>());
    EXPECT_EQ(hc->outside.Get(), outside);  // outside the tree: unchanged
    ASSERT_EQ(hc->list.size(), 2u);
    EXPECT_EQ(hc->list[0].Get(), copyBody);
    EXPECT_EQ(hc->list[1].Get(), outside);
    EXPECT_EQ(hc->value, 7);
    EXPECT_EQ(hc->runtimeOnly, 0);
    EXPECT_EQ(copy->transform().position(), Vec3(1, 2, 3));
    // Just one pair of hooks, from the copied Probe; the template's own Probe stays asleep.
    EXPECT_EQ(g_events, (std::vector<std::string>{"p.Awake", "p.OnEnable"}));

    // A copy of a live copy remaps to the newest copy too.
    GameObject* copy2 = scene->Instantiate(*copy);
    EXPECT_EQ(copy2->GetComponent<Holder>()->body.Get(), &copy2->transform().Find("Body")->gameObject());
}

TEST_F(LifecycleTest, ApplicationQuitReachesEveryAwokenComponent) {
    scene->CreateGameObject("A")->AddComponent<Probe>();
    g_events.clear();
    // No frame is ticked afterwards, so the hook has to run within this call.
    Engine::Get().NotifyApplicationQuit();
    EXPECT_EQ(g_events, (std::vector<std::string>{"p.Quit"}));
}

TEST_F(LifecycleTest, WorldTransformFollowsParentChain) {
    GameObject* a = scene->CreateGameObject("A");
    GameObject* b = scene->CreateGameObject("B", &a->transform());
    a->transform().SetPosition(Vec3(10, 0, 0));
    a->transform().SetRotation(QuatFromEuler(Vec3(0, 90, 0)));
    a->transform().SetLocalScale(Vec3(2));
    b->transform().SetLocalPosition(Vec3(0, 0, 1));
    Vec3 p = b->transform().position();
    // The local point (0, 0, 1) is scaled to (0, 0, 2), turned 90 degrees about y to (2, 0, 0) and
    // moved by 10 along x, which gives x = 12 and z = 0.
    EXPECT_NEAR(p.x, 12.0f, 1e-4);
    EXPECT_NEAR(p.z, 0.0f, 1e-4);
    // SetPosition takes a world position, so the local one has to be worked back through the
    // parent's move, rotation and scale.
    b->transform().SetPosition(Vec3(0, 0, 0));
    EXPECT_NEAR(b->transform().position().x, 0.0f, 1e-4);
    // Re-parenting keeps the world position.
    b->transform().SetParent(nullptr);
    EXPECT_NEAR(b->transform().position().x, 0.0f, 1e-4);
    // Without a parent b becomes a root of the scene beside a.
    EXPECT_EQ(scene->roots().size(), 2u);
}

}  // namespace
}  // namespace ff
