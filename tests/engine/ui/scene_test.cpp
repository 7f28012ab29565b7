/*
 * Loads a small UI scene from JSON text, taps where its buttons lie and checks both the counters
 * the taps reach and the items the canvas collects for drawing. The component types have to be
 * registered before loading, since the text names them. The scene's own button is tried first,
 * then one on a copy made from a template and placed under the canvas.
 */
#include "UiTestSupport.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/data/SceneLoader.h"
#include "engine/ui/UiComponents.h"

namespace ff::test {
namespace {

// The click targets take two forms: "@Manager#Counter" names a component on a scene object,
// "$Offer#Counter" one inside the template, which a copy has to map to its own.
const char* kScene = R"({
  "templates": [
    {"name": "Offer", "components": [{"type": "Counter"}],
     "children": [
       {"name": "Buy", "position": [540, 400, 0],
        "components": [
          {"type": "Image", "shape": "Coin", "width": 300, "height": 120, "fillMethod": "Radial", "fillAmount": 0.5},
          {"type": "Button", "onClick": [{"target": "$Offer#Counter", "method": "Add", "argKind": "Int", "intArg": 7}]}
        ]}
     ]}
  ],
  "objects": [
    {"name": "Manager", "components": [{"type": "Counter"}]},
    {"name": "Hud", "components": [{"type": "Canvas", "sortOrder": 3}],
     "children": [
       {"name": "Play", "position": [540, 960, 0],
        "components": [
          {"type": "Image", "color": "#FF8800", "width": 400, "height": 160},
          {"type": "UiRect", "anchorY": 0.5, "width": 400, "height": 160},
          {"type": "Text", "text": "PLAY", "alignment": "Center", "fontSize": 60},
          {"type": "Button", "onClick": [{"target": "@Manager#Counter", "method": "Hit"}]}
        ]}
     ]}
  ]
})";

TEST_F(UiTest, SceneFilesWireButtonsToNamedMethods) {
    RegisterUiComponents();
    ComponentRegistry::Get().Register<Counter>();
    std::string error;
    auto loaded = LoadSceneText(kScene, "ui.json", ".", "Ui", 1, error);
    ASSERT_TRUE(loaded) << error;
    scene = &Engine::Get().SetActiveScene(std::move(loaded));
    Frames(1);

    auto* manager = scene->Find("Manager")->GetComponent<Counter>();
    Tap(Vec2(540, 960));
    EXPECT_EQ(manager->hits, 1);
    auto items = CollectCanvas();
    // Play gives two items, its Image and then its Text; the UiRect and Button beside them add
    // none. The green of #FF8800 is 0x88, so 136 / 255 or about 0.533.
    ASSERT_EQ(items.size(), 2u);
    EXPECT_EQ(items[0].canvasSortOrder, 3);
    EXPECT_FLOAT_EQ(items[0].color.g, 0x88 / 255.0f);
    EXPECT_EQ(items[1].text, "PLAY");

    // A copy's button calls the copy's own counter, not the template's.
    GameObject* offer = Instantiate(*scene->FindTemplate("Offer"), &scene->Find("Hud")->transform());
    Frames(1);
    Tap(Vec2(540, 400));
    EXPECT_EQ(offer->GetComponent<Counter>()->total, 7);
    items = CollectCanvas();
    const UiDrawItem* buy = Find(items, "Buy");
    ASSERT_TRUE(buy);
    EXPECT_EQ(buy->shape, Image::Shape::Coin);
    EXPECT_EQ(buy->fillMethod, Image::FillMethod::Radial);
    EXPECT_FLOAT_EQ(buy->fillAmount, 0.5f);
}

}  // namespace
}  // namespace ff::test
