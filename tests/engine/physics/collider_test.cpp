/*
 * Runs physics frames over small hand-placed scenes and compares the contact callbacks that come
 * out, as ordered text lines, with the expected list. The fixture empties the shared list and
 * hands the scene to the physics system, then each test places objects, calls Frames and reads the
 * list. Components append to that list from inside their callbacks, so it shows the order of
 * delivery as well as which pairs met. Several tests change the scene from within a callback, to
 * pin down what the rest of the same sweep may still report.
 */
#include <limits>
#include <string>
#include <vector>

#include "../core/TestSupport.h"
#include "engine/core/Log.h"
#include "engine/physics/Collider.h"

namespace ff {
namespace {

// Global rather than a fixture member, because component classes, including those local to a test,
// append to it and have no access to the fixture.
std::vector<std::string> g_contacts;

class ContactProbe : public Component {
    FF_COMPONENT(ContactProbe)
public:
    // These switches make the probe disable a collider while contacts are still being delivered,
    // which is the moment the handler tests are about.
    bool disableOtherOnContact = false;
    bool disableSelfOnContact = false;
    void OnTriggerEnter(Collider& other) override { Record("trigger", other); }
    void OnCollisionEnter(Collider& other) override { Record("collision", other); }

private:
    void Record(const char* kind, Collider& other) {
        // The line is stored before any collider is switched off, so the contact that causes the
        // switch still appears in the list.
        g_contacts.push_back(gameObject().name + " " + kind + " " + other.gameObject().name);
        if (disableOtherOnContact) other.SetEnabled(false);
        if (disableSelfOnContact) GetComponent<Collider>()->SetEnabled(false);
    }
};

class ColliderTest : public test::EngineTest {
protected:
    void SetUp() override {
        test::EngineTest::SetUp();
        g_contacts.clear();
        PhysicsSystem::Get().OnSceneChanged(*scene);
    }
    // Both balls of a pair have radius 0.5, so they touch when their centres are less than 1
    // apart. Tests use 0.5 or 0.6 for a contact and several units for none.
    GameObject* Ball(const char* name, Vec3 at, bool trigger = false, int layer = 0) {
        GameObject* go = scene->CreateGameObject(name);
        go->SetLayer(layer);
        go->transform().SetPosition(at);
        auto* c = go->AddComponent<SphereCollider>();
        c->isTrigger = trigger;
        c->radius = 0.5f;
        go->AddComponent<ContactProbe>();
        return go;
    }
};

// The balls stay overlapped for six frames yet give only two lines, one for each object. Moving B
// out to 5 and back to 0.6 starts a new contact, which brings the total to four.
TEST_F(ColliderTest, OnlyTheBeginningOfAContactIsReportedToBothObjects) {
    Ball("A", Vec3(0, 0, 0));
    GameObject* b = Ball("B", Vec3(5, 0, 0));
    Frames(3);
    EXPECT_TRUE(g_contacts.empty());
    b->transform().SetPosition(Vec3(0.6f, 0, 0));
    Frames(6);
    EXPECT_EQ(g_contacts, (std::vector<std::string>{"A collision B", "B collision A"}));
    b->transform().SetPosition(Vec3(5, 0, 0));
    Frames(3);
    b->transform().SetPosition(Vec3(0.6f, 0, 0));
    Frames(3);
    EXPECT_EQ(g_contacts.size(), 4u);
}

// Only Gate is a trigger, yet both sides must receive the trigger callback and neither the
// collision one.
TEST_F(ColliderTest, EitherTriggerMakesItATriggerContact) {
    Ball("A", Vec3(0, 0, 0));
    Ball("Gate", Vec3(0.5f, 0, 0), true);
    Frames(2);
    EXPECT_EQ(g_contacts, (std::vector<std::string>{"A trigger Gate", "Gate trigger A"}));
}

// E1 at 0.5 and E2 at -0.6 each overlap the mob at 0 but are 1.1 apart, so they never touch each
// other and add no lines of their own.
TEST_F(ColliderTest, ColliderSwitchedOffByAHandlerTakesPartInNoLaterPair) {
    GameObject* mob = Ball("Mob", Vec3(0, 0, 0));
    mob->GetComponent<ContactProbe>()->disableSelfOnContact = true;
    Ball("E1", Vec3(0.5f, 0, 0));
    Ball("E2", Vec3(-0.6f, 0, 0));
    Frames(2);
    // The mob's first contact switched its collider off: both sides of that contact hear it, and the
    // mob's contact with E2 never comes.
    EXPECT_EQ(g_contacts, (std::vector<std::string>{"Mob collision E1", "E1 collision Mob"}));
}

// The contact sweep keeps colliders by their bodies' places in the contact world; a place freed by a handler
// and taken at once by a collider switched on in the same handler must carry nothing of the old one over.
TEST_F(ColliderTest, ABodyPlaceFreedAndRetakenInAHandlerCarriesNothingOver) {
    class Swap : public Component {
        FF_COMPONENT(Swap)
    public:
        void OnCollisionEnter(Collider& other) override {
            g_contacts.push_back(gameObject().name + " collision " + other.gameObject().name);
            // The swap happens once; without this flag each further contact would create another
            // object named New.
            if (done) return;
            done = true;
            GetComponent<Collider>()->SetEnabled(false);
            GameObject* fresh = gameObject().scene()->CreateGameObject("New");
            // New lands at 20, out of reach of the mob's neighbours but 0.6 from Far at 20.6, so
            // the one contact it may report is with Far.
            fresh->transform().SetPosition(Vec3(20, 0, 0));
            fresh->AddComponent<SphereCollider>()->radius = 0.5f;
            fresh->AddComponent<ContactProbe>();
        }
        bool done = false;
    };
    GameObject* mob = scene->CreateGameObject("Mob");
    mob->AddComponent<SphereCollider>()->radius = 0.5f;
    mob->AddComponent<Swap>();
    Ball("E1", Vec3(0.5f, 0, 0));
    Ball("E2", Vec3(-0.6f, 0, 0));
    Ball("Far", Vec3(20.6f, 0, 0));
    Frames(6);
    // The mob's pair with E2 never comes; the new collider meets what lies at its own place, once.
    EXPECT_EQ(g_contacts, (std::vector<std::string>{"Mob collision E1", "E1 collision Mob",
                                                    "Far collision New", "New collision Far"}));
    // E1, E2, Far and New are counted; the mob's switched-off collider is not.
    EXPECT_EQ(PhysicsSystem::Get().ColliderCount(), 4u);
}

TEST_F(ColliderTest, AColliderSwitchedOnWhereItsShapeCannotBeTakenJoinsOnceItCan) {
    LogCapture log;
    // A NaN position gives no usable sphere, yet the collider is still counted below, so it is
    // kept and can join once it is moved to 5, 0.6 from Other.
    GameObject* lost = Ball("Lost", Vec3(std::numeric_limits<float>::quiet_NaN(), 0, 0));
    Ball("Other", Vec3(5.6f, 0, 0));
    Frames(12);
    EXPECT_EQ(log.Errors().size(), 1u) << "one line while nothing changes, not one a step";
    EXPECT_TRUE(g_contacts.empty());
    EXPECT_EQ(PhysicsSystem::Get().ColliderCount(), 2u);
    lost->transform().SetPosition(Vec3(5, 0, 0));
    Frames(3);
    EXPECT_EQ(g_contacts, (std::vector<std::string>{"Other collision Lost", "Lost collision Other"}));
    EXPECT_EQ(log.Errors().size(), 1u);
}

TEST_F(ColliderTest, DestroyedOrDeactivatedObjectsTakePartInNoLaterPair) {
    class Killer : public Component {
        FF_COMPONENT(Killer)
    public:
        void OnCollisionEnter(Collider& other) override {
            g_contacts.push_back("kill " + other.gameObject().name);
            // V1 is destroyed inside K's callback, so V1's own probe never records its side of the
            // contact; the same holds for V2.
            Destroy(&other.gameObject());
        }
    };
    GameObject* k = scene->CreateGameObject("K");
    k->AddComponent<SphereCollider>();
    k->AddComponent<Killer>();
    Ball("V1", Vec3(0.5f, 0, 0));
    Ball("V2", Vec3(-0.6f, 0, 0));
    Frames(2);
    EXPECT_EQ(g_contacts, (std::vector<std::string>{"kill V1", "kill V2"}));

    g_contacts.clear();
    GameObject* d = Ball("D", Vec3(20, 0, 0));
    Ball("D2", Vec3(20.4f, 0, 0));
    // D and D2 are only 0.4 apart, but D is deactivated before a frame has run, so the pair never
    // begins.
    d->SetActive(false);
    Frames(2);
    EXPECT_TRUE(g_contacts.empty());
}

TEST_F(ColliderTest, LayerMatrixMasksPairs) {
    scene->settings.Get<PhysicsSettings>().layers = {"Default", "Agent"};
    // The numbers are layer indices, so Agent ignores Agent. A1 and A2 overlap silently, while D
    // on layer 0 still meets A3.
    scene->settings.Get<PhysicsSettings>().ignoredLayerPairs = {{1, 1}};
    PhysicsSystem::Get().OnSceneChanged(*scene);
    Ball("A1", Vec3(0, 0, 0), false, 1);
    Ball("A2", Vec3(0.5f, 0, 0), false, 1);
    Ball("D", Vec3(10, 0, 0), false, 0);
    Ball("A3", Vec3(10.5f, 0, 0), false, 1);
    Frames(2);
    EXPECT_EQ(g_contacts, (std::vector<std::string>{"D collision A3", "A3 collision D"}));
}

TEST_F(ColliderTest, BoxFollowsObjectRotationAndScale) {
    GameObject* wall = scene->CreateGameObject("Wall");
    auto* box = wall->AddComponent<BoxCollider>();
    // Unrotated, the wall reaches only 0.1 along z, while the ball at 1.5 comes no nearer than
    // 1.0. Turned by 90 degrees the 4-long side reaches z = 2 and covers the ball's centre.
    box->size = Vec3(4, 1, 0.2f);
    wall->AddComponent<ContactProbe>();
    Ball("Ball", Vec3(0, 0, 1.5f));  // off the thin wall
    Frames(2);
    EXPECT_TRUE(g_contacts.empty());
    wall->transform().SetRotation(QuatFromEuler(Vec3(0, 90, 0)));  // now the wall runs along z
    Frames(2);
    EXPECT_EQ(g_contacts.size(), 2u);
}

}  // namespace
}  // namespace ff
