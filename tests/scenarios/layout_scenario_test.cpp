// Nothing overlaps or is cut off, on every screen shape: the headless app plays the moments a player sees
// (consent, home, a battle from its start through coin flights, gate pops, the stage change and the
// storm's countdown to the win panel, home again with the castle fill and the shop, the castle view, the
// cannon at both ends of its travel with its bar and "RELEASE!", a lost battle's panel) with every frame's
// layout checked (--layout-report). A fault is one line naming both rectangles, the shape and the moment.
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "AppRun.h"

namespace {

using fortfall::test::AppRun;
using fortfall::test::GameRun;
using nlohmann::json;

struct Shape {
    const char* name;
    int width, height;
    const char* insets;  // --safe-insets, or none
    friend void PrintTo(const Shape& s, std::ostream* out) { *out << s.width << " x " << s.height; }
};

// 4:3 to 21:9, two real phones and a desktop window on its side; the 9:21 one has a notch and a home bar.
const Shape kShapes[] = {
    {"Tablet4x3", 768, 1024, nullptr},        {"Phone9x16", 540, 960, nullptr}, {"Phone412x915", 412, 915, nullptr},
    {"Notched9x21", 450, 1050, "40,0,30,0"}, {"LandscapeWindow", 1280, 720, nullptr},
};

class LayoutScenarioTest : public AppRun, public ::testing::WithParamInterface<Shape> {
protected:
    std::string Layout() const { return (dir / "layout.json").string(); }

    // The app on this shape with its layout checked; `args` say what to play.
    GameRun Play(const std::string& args, const std::string& launcher = "") {
        const Shape& s = GetParam();
        std::string shape = "--headless --prefs '" + Prefs() + "' --width " + std::to_string(s.width) + " --height " +
                            std::to_string(s.height) + " --layout-report '" + Layout() + "'";
        if (s.insets) shape += std::string(" --safe-insets ") + s.insets;
        std::filesystem::remove(Layout());
        GameRun r = Game(shape + " " + args, launcher);
        EXPECT_EQ(r.status, 0) << r.err;
        std::ifstream in(Layout());
        EXPECT_TRUE(in) << "no layout report";
        if (in) layout = json::parse(in, nullptr, false);
        return r;
    }

    // One line per problem the last run's report holds.
    void ExpectNothingOverlaps(const std::string& moment) {
        ASSERT_TRUE(layout.is_object()) << "the layout report does not read";
        EXPECT_GT(layout["framesChecked"].get<int>(), 0);
        for (const json& p : layout["problems"]) {
            ADD_FAILURE() << GetParam().name << ", " << moment << ", " << p["firstAt"].get<double>() << " s: "
                          << p["line"].get<std::string>();
        }
    }

    // The boxes of a frame asked for with --layout-frames.
    const json* Snapshot(int frame) const {
        for (const json& s : layout["snapshots"]) {
            if (s["frame"].get<int>() == frame) return &s["boxes"];
        }
        return nullptr;
    }
    static const json* Named(const json& boxes, const std::string& name) {
        for (const json& b : boxes) {
            if (b["name"].get<std::string>() == name) return &b;
        }
        return nullptr;
    }
    // A box's middle in window pixels (the report's boxes are on the game's screen, which a landscape
    // window shows between bars).
    std::pair<double, double> Middle(const json& box) const {
        const json& r = box["rect"];
        return {layout["screen"][0].get<double>() + r[0].get<double>() + r[2].get<double>() / 2,
                layout["screen"][1].get<double>() + r[1].get<double>() + r[3].get<double>() / 2};
    }
    std::string Script(const std::string& name, const std::string& text) {
        std::string path = (dir / name).string();
        std::ofstream(path) << text;
        return path;
    }
    static std::string Tap(double t, std::pair<double, double> at) {
        std::ostringstream s;
        s << t << " down " << at.first << ' ' << at.second << '\n' << t + 0.05 << " up\n";
        return s.str();
    }

    json layout;
};

TEST_P(LayoutScenarioTest, ABattleToItsWinThenHomeWithTheFillAndTheShop) {
    GameRun r = Play("--scene 1 --autoplay --autoplay-multiplier --autoplay-shop --autoplay-fill --seconds 60 --report '" +
                     Report() + "'");
    EXPECT_EQ(r.report["outcome"], "win");
    ExpectNothingOverlaps("the bot's battle, its win and home after it");
}

TEST_P(LayoutScenarioTest, TheCannonAtBothEndsOfItsTravelWithItsBarAndRelease) {
    // Hold to fire, slide to the left end and wait there until the champion is ready, then to the right.
    const Shape& s = GetParam();
    std::ostringstream in;
    double t = 6.0, x = s.width / 2.0;
    const double y = s.height * 0.45, step = 4.0 * s.width / 540.0;
    in << t << " down " << x << ' ' << y << '\n';
    auto slide = [&](double by, int frames) {
        for (int i = 0; i < frames; ++i) in << (t += 1.0 / 60) << " move " << (x += by) << ' ' << y << '\n';
    };
    slide(-step, 150);
    // The champion's meter is full some 10 s after the first shot and RELEASE! stays up until the lift.
    t = 19.5;
    in << t << " move " << x << ' ' << y << '\n';
    slide(step, 300);
    in << 28.5 << " up\n";
    // Frames 1140 and 1680: 19 s at the left end, 28 s at the right, the champion ready both times.
    Play("--scene 1 --seconds 29 --layout-frames 1140,1680 --input '" + Script("ends.txt", in.str()) + "'");
    ExpectNothingOverlaps("the cannon at the ends of its travel");
    for (int frame : {1140, 1680}) {
        const json* boxes = Snapshot(frame);
        ASSERT_TRUE(boxes) << "frame " << frame;
        bool prompt = false;
        for (const json& b : *boxes) prompt = prompt || b.value("text", "") == "RELEASE!";
        EXPECT_TRUE(prompt) << "frame " << frame << ": RELEASE! is not on screen";
        const json* bar = Named(*boxes, "HUD/CannonBar/Back");
        ASSERT_TRUE(bar) << "frame " << frame << ": the cannon's bar is not on screen";
        const double middle = (*bar)["rect"][0].get<double>() + (*bar)["rect"][2].get<double>() / 2;
        const double screen = layout["screen"][2].get<double>();
        if (frame == 1140) {
            EXPECT_LT(middle, screen / 3) << "the cannon did not reach its left end";
        } else {
            EXPECT_GT(middle, screen * 2 / 3) << "the cannon did not reach its right end";
        }
    }
}

TEST_P(LayoutScenarioTest, ABattleNobodyFiresInIsLostToItsPanel) {
    GameRun r = Play("--scene 1 --until outcome --seconds 60 --report '" + Report() + "'");
    EXPECT_EQ(r.report["outcome"], "fail");
    ExpectNothingOverlaps("a lost battle");
}

TEST_P(LayoutScenarioTest, TheConsentFormHomeAndTheFirstBattlesStart) {
    Play("--autoplay --seconds 9");
    ExpectNothingOverlaps("consent, home and a battle's start");
}

TEST_P(LayoutScenarioTest, TheGamesOwnConsentPanelOffline) {
    Play("--autoplay --seconds 3", "FORTFALL_REACHABILITY=0");
    ExpectNothingOverlaps("the game's own consent panel");
}

TEST_P(LayoutScenarioTest, TheCastleViewItsArrowsAndItsCloseButton) {
    // Where the buttons are comes from the layout itself: home once the loading screen has gone, then
    // the view opened.
    Play("--scene 0 --seconds 6 --layout-frames 330");
    const json* home = Snapshot(330);
    ASSERT_TRUE(home);
    const json* open = Named(*home, "HomeUi/HomeView/CastlesButton");
    ASSERT_TRUE(open) << "no castles button on the home screen";
    std::string taps = Tap(6.0, Middle(*open));
    Play("--scene 0 --seconds 7 --layout-frames 400 --input '" + Script("open.txt", taps) + "'");
    const json* view = Snapshot(400);
    ASSERT_TRUE(view);
    const json* next = Named(*view, "HomeUi/CastleSelect/RightArrow");
    const json* close = Named(*view, "HomeUi/CastleSelect/CloseButton");
    ASSERT_TRUE(next && close) << "the castle view did not open";
    taps += Tap(7.5, Middle(*next)) + Tap(9.0, Middle(*next)) + Tap(10.5, Middle(*close));
    Play("--scene 0 --seconds 12 --input '" + Script("view.txt", taps) + "'");
    ExpectNothingOverlaps("the castle view");
}

INSTANTIATE_TEST_SUITE_P(Shapes, LayoutScenarioTest, ::testing::ValuesIn(kShapes),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
