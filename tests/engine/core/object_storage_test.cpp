// How objects keep their children, their components and their names: the children list threaded through
// the transforms against plain vectors under random re-parenting and destroys, the component array's
// order through additions and removals, and names shared by every copy.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

#include "TestSupport.h"
#include "engine/core/Component.h"
#include "engine/core/FieldCopy.h"

namespace ff {
namespace {

// Both fields are listed in Fields, which is how a visitor reaches them. The order value tells
// several components of this type on one object apart.
class Labelled : public Component {
    FF_COMPONENT(Labelled)
public:
    Name label;
    int order = 0;
    template <class V>
    void Fields(V& v) {
        v("label", label);
        v("order", order);
    }
};

using ObjectStorageTest = test::EngineTest;

// Copies the child pointers out of the intrusive list, so that a whole list can be compared with a
// plain vector in one ASSERT_EQ.
std::vector<Transform*> Listed(const Transform& t) {
    return std::vector<Transform*>(t.children().begin(), t.children().end());
}

// The oracle holds one vector per parent and gets the same change as the real lists in each step.
// All four parents are compared after every step, so a failure names the first step that broke an
// order.
TEST_F(ObjectStorageTest, ChildrenKeepTheirOrderThroughRandomMovesAndDestroys) {
    std::vector<GameObject*> parents;
    for (int p = 0; p < 4; ++p) parents.push_back(scene->CreateGameObject("Parent"));
    std::vector<std::vector<Transform*>> oracle(parents.size());
    std::vector<GameObject*> kids;
    // The fixed seed gives the same moves in every run, so a failing step number can be
    // reproduced.
    std::mt19937 rng(7);
    auto place = [&](GameObject* kid) {
        const size_t p = rng() % (parents.size() + 1);  // the last choice is no parent
        Transform* to = p < parents.size() ? &parents[p]->transform() : nullptr;
        // Without this return the oracle would erase the kid and append it again, and so expect it
        // at the end of a list in which it never moved.
        if (kid->transform().parent() == to) return;  // staying where it is keeps its place
        // The kid is in one list at most, but which one is not tracked, so every list is searched.
        for (auto& list : oracle) list.erase(std::remove(list.begin(), list.end(), &kid->transform()), list.end());
        kid->transform().SetParent(to);
        // A kid given a new parent becomes its last child; one moved to no parent stays out of
        // every list.
        if (to) oracle[p].push_back(&kid->transform());
    };
    for (int step = 0; step < 600; ++step) {
        const unsigned what = rng() % 4;
        // The minimum of three also keeps the modulo by kids.size() below from ever dividing by
        // zero: a destroy at three leaves two, and the next step creates again.
        if (what == 0 || kids.size() < 3) {
            kids.push_back(scene->CreateGameObject("Kid"));
            place(kids.back());
        } else if (what == 1) {
            const size_t k = rng() % kids.size();
            // The oracle is cleaned before the destroy, because the transform's address is read
            // through the kid, which must still be alive.
            for (auto& list : oracle)
                list.erase(std::remove(list.begin(), list.end(), &kids[k]->transform()), list.end());
            DestroyImmediate(kids[k]);
            kids.erase(kids.begin() + static_cast<std::ptrdiff_t>(k));
        } else {
            place(kids[rng() % kids.size()]);
        }
        for (size_t p = 0; p < parents.size(); ++p) {
            const Transform& t = parents[p]->transform();
            ASSERT_EQ(Listed(t), oracle[p]) << "parent " << p << " after step " << step;
            ASSERT_EQ(t.childCount(), static_cast<int>(oracle[p].size()));
            ASSERT_EQ(t.children().empty(), oracle[p].empty());
            if (!oracle[p].empty()) {
                EXPECT_EQ(t.children().front(), oracle[p].front());
                EXPECT_EQ(t.children().back(), oracle[p].back());
                // Five children are asked for index 2, a single child for index 0, which is front
                // and back as well.
                const int middle = static_cast<int>(oracle[p].size() / 2);
                EXPECT_EQ(t.GetChild(middle), oracle[p][static_cast<size_t>(middle)]);
            }
            // One past the end gives null, not the last child; for a parent without children that
            // is index 0.
            EXPECT_EQ(t.GetChild(static_cast<int>(oracle[p].size())), nullptr);
            EXPECT_EQ(t.GetChild(-1), nullptr);
        }
    }
    for (GameObject* kid : kids) EXPECT_EQ(&kid->transform().gameObject(), kid);
}

TEST_F(ObjectStorageTest, ACopyListsChildrenAndComponentsInTheOriginalsOrder) {
    GameObject* root = scene->CreateTemplateObject("Unit");
    for (const char* name : {"Body", "BurstPos", "Shadow"}) scene->CreateTemplateObject(name, &root->transform());
    for (int i = 0; i < 5; ++i) root->AddComponent<Labelled>()->order = i;
    // A removal from the middle keeps the others in order.
    Engine::Get().Destroy(root->GetComponents<Labelled>()[2]);
    // No frame runs between the Destroy and this call, so the removed component must be missing
    // from the copy at once: orders 0 to 4 without index 2 leave 0, 1, 3, 4.
    GameObject* copy = scene->Instantiate(*root);
    std::vector<std::string> names;
    for (Transform* c : copy->transform().children()) names.push_back(c->gameObject().name);
    EXPECT_EQ(names, (std::vector<std::string>{"Body", "BurstPos", "Shadow"}));
    std::vector<int> orders;
    for (Labelled* l : copy->GetComponents<Labelled>()) orders.push_back(l->order);
    EXPECT_EQ(orders, (std::vector<int>{0, 1, 3, 4}));
    EXPECT_EQ(copy->transform().Find("BurstPos")->gameObject().name, "BurstPos");
    // The fourth remaining label has order 4 but index 3, so the removal left no gap in the
    // component array.
    EXPECT_EQ(copy->ComponentIndex(copy->GetComponents<Labelled>()[3]), 3);
}

TEST_F(ObjectStorageTest, NamesOfTheSameTextAreOneStoredTextAndCopiesShareIt) {
    const Name a = std::string("Mob") + "Blue";
    const Name b("MobBlue");
    EXPECT_EQ(a, b);
    // EXPECT_EQ on two const char pointers compares addresses, not letters. One text is joined at
    // run time, so equal addresses can't come from the compiler merging literals.
    EXPECT_EQ(a.c_str(), b.c_str());
    EXPECT_NE(a, Name("MobRed"));
    EXPECT_TRUE(Name().empty());
    EXPECT_EQ(Name(), Name(""));
    EXPECT_EQ(a + "(Clone)", "MobBlue(Clone)");
    EXPECT_EQ("The " + a, "The MobBlue");
    const std::string& text = a;
    EXPECT_EQ(text, "MobBlue");

    GameObject* original = scene->CreateTemplateObject("MobBlue");
    original->AddComponent<Labelled>()->label = "Mob";
    GameObject* copy = scene->Instantiate(*original);
    // Addresses again: the copy shares the stored text of the original's name, which also means
    // that Instantiate adds no suffix to it.
    EXPECT_EQ(copy->name.c_str(), original->name.c_str());
    EXPECT_EQ(copy->GetComponent<Labelled>()->label.c_str(), original->GetComponent<Labelled>()->label.c_str());
}

// A visitor that knows strings only, as the scene loader and the debug dump do: names read and write
// through it as their text.
class Upcase final : public FieldVisitor {
public:
    void Visit(const char*, int&) override {}
    void Visit(const char*, float&) override {}
    void Visit(const char*, bool&) override {}
    void Visit(const char*, std::string& v) override {
        // The cast to unsigned char is needed because toupper is undefined for negative values,
        // which a plain char may hold.
        for (char& ch : v) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
    }
    void Visit(const char*, Vec3&) override {}
    void Visit(const char*, Quat&) override {}
    void Visit(const char*, Color&) override {}
    void VisitEnum(const char*, int&, const EnumInfo&) override {}
    void VisitRef(const char*, RefBase&, const RefTarget&) override {}
    bool BeginList(const char*, size_t&) override { return true; }
    void EndList() override {}
    bool BeginStruct(const char*) override { return true; }
    void EndStruct() override {}
};

TEST_F(ObjectStorageTest, AVisitorOfStringsReadsAndWritesANameAsItsText) {
    GameObject* go = scene->CreateGameObject("Holder");
    auto* l = go->AddComponent<Labelled>();
    l->label = "castle";
    Upcase upcase;
    l->VisitFields(upcase);
    EXPECT_EQ(l->label, "CASTLE");
    // The changed text must end up as the one stored "CASTLE", at the same address as a Name built
    // from that text, and not as a private string of this field.
    EXPECT_EQ(l->label.c_str(), Name("CASTLE").c_str());
}

}  // namespace
}  // namespace ff
