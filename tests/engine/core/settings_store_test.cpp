/*
 * Checks a store that holds at most one settings struct per C++ type, with the type itself as the
 * key. Reading through a const store yields defaults and adds nothing, while Get on a mutable
 * store creates the struct on first use. The tests then check that references survive later
 * additions and that copies share no state.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/SceneSettings.h"

namespace ff {
namespace {

struct Contacts {
    float cellSize = 2.0f;
    std::vector<std::string> layers{"Default"};
};
struct Crowd {
    int capacity = 4096;
};

TEST(SceneSettingsStore, AStructNothingSetReadsAsItsDefaultsAndEachTypeIsItsOwn) {
    SceneSettings settings;
    const SceneSettings& readOnly = settings;
    EXPECT_EQ(readOnly.Get<Crowd>().capacity, 4096);
    // Must come before the first Get on the mutable store, which would create Crowd and make this
    // true.
    EXPECT_FALSE(settings.Has<Crowd>());  // reading does not create it

    settings.Get<Crowd>().capacity = 12;
    settings.Get<Contacts>().layers.push_back("Units");
    EXPECT_TRUE(settings.Has<Crowd>());
    EXPECT_EQ(readOnly.Get<Crowd>().capacity, 12);
    EXPECT_EQ(settings.Get<Contacts>().cellSize, 2.0f);
    EXPECT_EQ(settings.Get<Contacts>().layers, (std::vector<std::string>{"Default", "Units"}));
    // The reference a module keeps stays good when another module's struct is added.
    Crowd& crowd = settings.Get<Crowd>();
    struct Late {
        int x = 1;
    };
    settings.Get<Late>();
    EXPECT_EQ(&crowd, &settings.Get<Crowd>());
}

TEST(SceneSettingsStore, ACopyHoldsItsOwnStructs) {
    SceneSettings original;
    original.Get<Crowd>().capacity = 12;
    original.Get<Contacts>().layers = {"Default", "Units"};

    SceneSettings copy = original;
    copy.Get<Crowd>().capacity = 99;
    copy.Get<Contacts>().layers.push_back("Enemy");
    EXPECT_EQ(original.Get<Crowd>().capacity, 12);
    EXPECT_EQ(original.Get<Contacts>().layers.size(), 2u);

    SceneSettings assigned;
    // Gives the target a value of its own first, so the 12 read below shows that assignment
    // replaces existing structs.
    assigned.Get<Crowd>().capacity = 5;
    assigned = original;
    EXPECT_EQ(assigned.Get<Crowd>().capacity, 12);
    EXPECT_EQ(assigned.Get<Contacts>().layers.size(), 2u);
    const SceneSettings& same = assigned;
    assigned = same;  // assigning a store to itself keeps its settings
    EXPECT_EQ(assigned.Get<Crowd>().capacity, 12);

    // From here on only moved is read; it carries the 99 set on copy, not the original's 12.
    SceneSettings moved = std::move(copy);
    EXPECT_EQ(moved.Get<Crowd>().capacity, 99);
}

}  // namespace
}  // namespace ff
