// The game in a real window (under Xvfb in CI): a few seconds of autoplay and a screenshot that shows a
// rendered frame, not a blank or one-coloured one.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>

#define STB_IMAGE_IMPLEMENTATION
#include <stb_image.h>

namespace {

// Runs the app through the shell in a real window, then decodes its screenshot and samples the
// pixels for size, variety of colour and darkness. Without a display, or under the address
// sanitizer, it is skipped.
TEST(WindowSmoke, AutoplayInAWindowRendersARealFrame) {
    if (!std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY")) GTEST_SKIP() << "no display (run under xvfb-run)";
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the software GL driver keeps allocations the leak checker cannot attribute; the optimised build runs this";
#endif
    namespace fs = std::filesystem;
    fs::path dir = fs::temp_directory_path() / ("fortfall-window-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    std::string shot = (dir / "frame.png").string();
    // SDL's dummy audio driver removes the need for a sound device.
    std::string cmd = std::string("SDL_AUDIODRIVER=dummy '") + FORTFALL_APP_PATH + "' --scene 1 --autoplay --seconds 4 --prefs '" +
                      (dir / "p.sqlite").string() + "' --screenshot '" + shot + "' > /dev/null 2>&1";
    int status = std::system(cmd.c_str());
    ASSERT_EQ(status, 0) << cmd;
    int w = 0, h = 0, n = 0;
    // The final 3 forces RGB whatever the file holds, which the 3 * i step below relies on.
    unsigned char* pixels = stbi_load(shot.c_str(), &w, &h, &n, 3);
    ASSERT_NE(pixels, nullptr) << "no screenshot at " << shot;
    EXPECT_EQ(w, 540);
    EXPECT_EQ(h, 960);
    std::set<unsigned> colours;
    long long dark = 0;
    for (int i = 0; i < w * h; i += 7) {
        unsigned char* p = pixels + 3 * i;
        // Keeps five bits per channel, so values 8 to 15 all count as 1 and slight shading adds no
        // colours.
        colours.insert((p[0] >> 3) << 10 | (p[1] >> 3) << 5 | (p[2] >> 3));
        dark += (p[0] + p[1] + p[2]) < 30;
    }
    stbi_image_free(pixels);
    EXPECT_GT(colours.size(), 50u) << "the frame looks flat";
    // Half the samples: 518400 / 7 / 2 = 37028.
    EXPECT_LT(dark, static_cast<long long>(w) * h / 7 / 2) << "the frame is mostly black";
    fs::remove_all(dir);
}

}  // namespace
