/*
 * Turns the command line into an Options value, or into an error text and no value at the first
 * argument it cannot accept. Arguments are read once, left to right; a flag with a value takes the
 * next argument through `need`, and numbers go through ParseNumber or ParseList before their range
 * is tested. A repeated flag overwrites what the earlier one stored. Rules that tie two flags
 * together wait until all arguments are read, so their order does not matter. The help text is a
 * separate literal, so a changed flag or range has to be edited there as well.
 */
#include "Options.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <string_view>
#include <utility>

namespace fortfall::app {
namespace {

// Succeeds when the whole text is one number that fits T. After a false result `out` must not be
// used: for a whole number, "12x" stores 12 before the leftover x is noticed.
template <class T>
bool ParseNumber(std::string_view text, T& out) {
    // Needed for the floating-point branch: with empty text strtod stops where it began, which is
    // also the end, and the test below would accept it as 0.
    if (text.empty()) return false;
    if constexpr (std::is_floating_point_v<T>) {
        char* end = nullptr;
        // strtod reads up to a terminating zero, which a string_view does not promise, hence the
        // copy.
        std::string s(text);
        double v = std::strtod(s.c_str(), &end);
        // The end test refuses trailing characters, as in "10s"; isfinite refuses "inf", "nan" and
        // values too large for a double, such as "1e999".
        if (end != s.c_str() + s.size() || !std::isfinite(v)) return false;
        out = static_cast<T>(v);
        return true;
    } else {
        auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
        // from_chars reports a value too large for T through ec, and takes neither leading spaces
        // nor a plus sign, so " 5" and "+5" are refused.
        return ec == std::errc() && ptr == text.data() + text.size();
    }
}

// "a,b,c": whole numbers separated by commas, each at least `least`.
bool ParseList(std::string_view text, int least, std::vector<int>& out) {
    // Clearing first makes a repeated flag replace the earlier list instead of adding to it.
    out.clear();
    while (true) {
        size_t comma = text.find(',');
        int value = 0;
        // Without a comma, substr takes the rest of the text. An empty piece is no number, so "",
        // "1,,2" and "1," all fail, and a true result means at least one value.
        if (!ParseNumber(text.substr(0, comma), value) || value < least) return false;
        out.push_back(value);
        if (comma == std::string_view::npos) return true;
        // Drops the piece just read and its comma: "3,20" stores 3, goes on with "20", finds no
        // comma and ends with 3 and 20.
        text.remove_prefix(comma + 1);
    }
}

}  // namespace

// Returns a string literal, so the caller has nothing to free. The text starts right after the
// opening parenthesis to avoid a blank first line, and must not contain a closing parenthesis
// followed directly by a double quote, which would end the literal.
const char* UsageText() {
    return R"(Usage: fortfall [options]

Plays Fortfall: in a window when a display is present, otherwise pass --headless.

Running:
  --headless            run the real game loop with no window, at a fixed frame time
  --audio-device        with --headless: play through the sound device all the same, in step with game
                        time (SDL_AUDIODRIVER=disk with SDL_DISKAUDIODELAY=1 writes the mix to
                        SDL_DISKAUDIOFILE far faster than real time)
  --scene INDEX         first scene by build index (0 home, 1-3 battles; default: the consent scene,
                        or the home scene when the manifest has none)
  --prefs PATH          preference file (default: $XDG_DATA_HOME/fortfall/prefs.sqlite)
  --seed N              seed of the run's random numbers (default 1)
  --fps N               frames per second (default 60); the game steps 60 times a second of game time
                        whatever the rate, and a frame holds at most 0.1 s of it
  --seconds S           stop after S seconds of game time
  --until outcome       stop 1 s of game time after the win or fail panel has shown
  --until home          stop 1 s of game time after the home scene has loaded following a battle
  --autoplay            let the bot play: hold, aim at the best gate, fire champions, go home on a win
  --autoplay-multiplier with --autoplay: on the win panel, stop the multiplier bar on its best block
                        and take the reward
  --autoplay-shop       with --autoplay: at home, buy the cheapest item the coins cover, then play
  --autoplay-fill       with --autoplay: at home, press the castle fill button whenever the fill panel is
                        open (a tap skips a fill after 2 s; LATER when there is nothing to spend), and
                        press play only once the fill has ended
  --input FILE          scripted pointer and key events ("<t> down X Y", "<t> move X Y", "<t> up",
                        "<t> key NAME"; window pixels, origin bottom-left)
  --record FILE         write every pointer and key event and every frame's length as an --input
                        script; played back headless (same seed, same save) the run goes the same way
  --report FILE         write a JSON report of the run at the end ("-" for standard output)
Window:
  --width W --height H  window size in pixels (default 540 x 960)
  --fullscreen          fill the screen
  --screenshot FILE     write a PNG of the frame after --frames N, or of the last frame
  --frames N            number of frames to run before the screenshot
Tools:
  --check-scenes        load every scene of the manifest and report all errors
  --assets DIR          folder holding scenes/ and fonts/ (default: share/fortfall beside the program's
                        folder when installed, else the folder the game was built from)
  --stats FILE          append one line per finished level: its number, outcome, game time and memory
  --levels N            stop once N levels have been won or lost
  --safe-insets T,R,B,L the window's edges a notch or system bar covers, in pixels (top, right, bottom,
                        left); the HUD is laid out inside the rest, as on a phone
  --layout-report FILE  check every frame's layout (no two canvas rectangles or world labels overlap
                        but where the scenes mean them to, none leaves the screen) and write the
                        problems and the rectangles of the frames that showed them as JSON
  --layout-frames N,... with --layout-report: also write the rectangles of these frames
  --verbose             echo the debug log to standard error
  --dev                 the development aids: a DEV button on the home screen opens the test menu (not
                        in the package or the browser build)
  --help                print this text
)";
}

// `error` is written only when the result is empty. --help merely sets a flag and parsing goes on,
// so a bad argument after it still fails.
std::optional<Options> ParseOptions(int argc, char** argv, std::string& error) {
    Options o;
    // Takes `i` by reference and moves it onto the value, so the loop's own ++i then steps past
    // it. The next argument is taken whatever it looks like, which lets "-" be the value of
    // --report.
    auto need = [&](int& i, std::string_view flag) -> std::optional<std::string_view> {
        if (i + 1 >= argc) {
            error = std::string(flag) + " needs a value (see --help)";
            return std::nullopt;
        }
        return std::string_view(argv[++i]);
    };
    // Returns nullopt so that a caller can set the message and leave in one statement. For --fps 0
    // the message reads: --fps: "0" is not a frame rate from 1 to 1000.
    auto bad = [&](std::string_view flag, std::string_view value, const char* what) {
        error = std::string(flag) + ": \"" + std::string(value) + "\" is not " + what;
        return std::nullopt;
    };
    // Starts at 1 because argv[0] is the program's name.
    for (int i = 1; i < argc; ++i) {
        std::string_view a = argv[i];
        // Flags are compared whole, so a value has to be an argument of its own: "--fps 30" is
        // understood, "--fps=30" ends up as an unknown option.
        if (a == "--headless") o.headless = true;
        else if (a == "--audio-device") o.audioDevice = true;
        else if (a == "--help" || a == "-h") o.help = true;
        else if (a == "--check-scenes") o.checkScenes = true;
        else if (a == "--autoplay") o.autoplay = true;
        else if (a == "--autoplay-multiplier") o.autoplayMultiplier = true;
        else if (a == "--autoplay-shop") o.autoplayShop = true;
        else if (a == "--autoplay-fill") o.autoplayFill = true;
        else if (a == "--fullscreen") o.fullscreen = true;
        else if (a == "--dev") {
#ifdef FORTFALL_DEV_TOOLS
            o.dev = true;
#else
            // The flag is still recognised in such a build, so the player learns why it is refused
            // instead of reading that it is unknown.
            error = "--dev: this build has no development aids (they are in builds for development only)";
            return std::nullopt;
#endif
        }
        else if (a == "--verbose") o.verbose = true;
        else if (a == "--scene") {
            auto v = need(i, a);
            if (!v) return std::nullopt;
            if (!ParseNumber(*v, o.scene) || o.scene < 0) return bad(a, *v, "a build index (0 or more)");
            // Index 0 is a valid scene, so a separate flag records that a scene was asked for.
            o.sceneGiven = true;
        } else if (a == "--prefs") {
            auto v = need(i, a);
            if (!v) return std::nullopt;
            // An empty argument can come from an unset shell variable in quotes; it is refused
            // here instead of being stored as a path.
            if (v->empty()) return bad(a, *v, "a file path");
            o.prefsPath = std::string(*v);
        } else if (a == "--seed") {
            auto v = need(i, a);
            if (!v) return std::nullopt;
            if (!ParseNumber(*v, o.seed)) return bad(a, *v, "a whole number");
        } else if (a == "--fps") {
            auto v = need(i, a);
            if (!v) return std::nullopt;
            // The range is tested only once parsing has succeeded. The lower bound matters to
            // HeadlessHost, which divides 1.0 by this value to get its frame time.
            if (!ParseNumber(*v, o.fps) || o.fps < 1 || o.fps > 1000) return bad(a, *v, "a frame rate from 1 to 1000");
        } else if (a == "--seconds") {
            auto v = need(i, a);
            if (!v) return std::nullopt;
            if (!ParseNumber(*v, o.seconds) || o.seconds < 0) return bad(a, *v, "a number of seconds (0 or more)");
        } else if (a == "--until") {
            auto v = need(i, a);
            if (!v) return std::nullopt;
            // There is one stop condition, so a second --until replaces the first and the two
            // cannot be combined.
            if (*v == "outcome") o.until = Until::Outcome;
            else if (*v == "home") o.until = Until::Home;
            else return bad(a, *v, "a stop condition (outcome or home)");
        } else if (a == "--input") {
            auto v = need(i, a);
            if (!v) return std::nullopt;
            o.inputFile = std::string(*v);
        } else if (a == "--record") {
            auto v = need(i, a);
            if (!v) return std::nullopt;
            if (v->empty()) return bad(a, *v, "a file path");
            o.recordFile = std::string(*v);
        } else if (a == "--report") {
            auto v = need(i, a);
            if (!v) return std::nullopt;
            o.reportFile = std::string(*v);
        } else if (a == "--width" || a == "--height") {
            auto v = need(i, a);
            if (!v) return std::nullopt;
            // The reference selects the field to fill, so both flags share one parse and one
            // range.
            int& target = a == "--width" ? o.width : o.height;
            if (!ParseNumber(*v, target) || target < 64 || target > 16384) return bad(a, *v, "a size in pixels from 64 to 16384");
        } else if (a == "--screenshot") {
            auto v = need(i, a);
            if (!v) return std::nullopt;
            o.screenshotFile = std::string(*v);
        } else if (a == "--frames") {
            auto v = need(i, a);
            if (!v) return std::nullopt;
            if (!ParseNumber(*v, o.frames) || o.frames < 1) return bad(a, *v, "a number of frames (1 or more)");
        } else if (a == "--stats") {
            auto v = need(i, a);
            if (!v) return std::nullopt;
            o.statsFile = std::string(*v);
        } else if (a == "--levels") {
            auto v = need(i, a);
            if (!v) return std::nullopt;
            if (!ParseNumber(*v, o.levels) || o.levels < 1) return bad(a, *v, "a number of levels (1 or more)");
        } else if (a == "--safe-insets") {
            auto v = need(i, a);
            if (!v) return std::nullopt;
            std::vector<int> edges;
            // ParseList accepts a list of one or more values, so the count of four is tested here.
            // Zero is allowed, for an edge that nothing covers.
            if (!ParseList(*v, 0, edges) || edges.size() != 4) return bad(a, *v, "four sizes in pixels: top,right,bottom,left");
            // The order is that of the flag: "44,0,34,0" means 44 at the top, 0 right, 34 at the
            // bottom and 0 left.
            o.safeInsets = {edges[0], edges[1], edges[2], edges[3]};
        } else if (a == "--layout-report") {
            auto v = need(i, a);
            if (!v) return std::nullopt;
            // An empty path has to be refused here, because the check after the loop reads an
            // empty layoutReportFile as the flag not being given.
            if (v->empty()) return bad(a, *v, "a file path");
            o.layoutReportFile = std::string(*v);
        } else if (a == "--layout-frames") {
            auto v = need(i, a);
            if (!v) return std::nullopt;
            // Parsed straight into the options; a list that parses holds at least one frame, so an
            // empty one later means the flag was absent.
            if (!ParseList(*v, 1, o.layoutFrames)) return bad(a, *v, "a list of frame numbers (1 or more, separated by commas)");
        } else if (a == "--assets") {
            auto v = need(i, a);
            if (!v) return std::nullopt;
            o.assetDir = std::string(*v);
        } else {
            // Bare words land here too, as the program takes no positional arguments.
            error = "unknown option \"" + std::string(a) + "\" (see --help)";
            return std::nullopt;
        }
    }
    // What the bot does on the win panel and at home only means something when the bot plays.
    for (auto [given, flag] : {std::pair{o.autoplayMultiplier, "--autoplay-multiplier"}, std::pair{o.autoplayShop, "--autoplay-shop"},
                                  std::pair{o.autoplayFill, "--autoplay-fill"}}) {
        // Tested after the loop so that "--autoplay-shop --autoplay" works as well as the reverse.
        // The first flag in the list above that lacks --autoplay is the one named.
        if (given && !o.autoplay) {
            error = std::string(flag) + " needs --autoplay";
            return std::nullopt;
        }
    }
    if (!o.layoutFrames.empty() && o.layoutReportFile.empty()) {
        error = "--layout-frames needs --layout-report";
        return std::nullopt;
    }
    return o;
}

}  // namespace fortfall::app
