// The mix a player hears, through SDL's own disk driver: the game runs headless with its sound device in
// step with game time (--audio-device), SDL writes everything the device is given to a file as fast as the
// game plays, and the test reads the file's peak and its silent stretches. (That the tune goes on across a
// scene change is AudioSourceTest's: headless, a load takes no game time, so no gap would show here.)
#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "AppRun.h"
#include "engine/audio/SdlMixerBackend.h"
#include "engine/prefs/SqlitePreferenceStore.h"

namespace {

using fortfall::test::GameRun;

// A silent stretch: windows of 50 ms with no sample above -60 dBFS.
constexpr double kWindowSeconds = 0.05;
constexpr float kSilence = 0.001f;

struct Stretch {
    double from, seconds;
};

class AudioMixScenarioTest : public fortfall::test::AppRun {
protected:
    // The run's mix: the device's float stereo frames at the mixer's rate.
    GameRun PlayToFile(const std::string& args) {
        return Game(
            "--headless --audio-device --seed 1 --prefs " + Prefs() + " --report " + Report() + " " + args,
            "env SDL_AUDIODRIVER=disk SDL_DISKAUDIODELAY=1 SDL_DISKAUDIOFILE='" + MixFile() + "'");
    }
    std::string MixFile() const { return (dir / "mix.raw").string(); }

    void ReadMix() {
        std::ifstream in(MixFile(), std::ios::binary);
        const std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        samples.resize(bytes.size() / sizeof(float));
        std::memcpy(samples.data(), bytes.data(), samples.size() * sizeof(float));
    }
    double Seconds() const { return static_cast<double>(samples.size()) / (kChannels * kRate); }
    float Peak() const {
        float peak = 0.0f;
        for (float v : samples) peak = std::max(peak, std::fabs(v));
        return peak;
    }
    std::vector<Stretch> Silences() const {
        const size_t window = static_cast<size_t>(kWindowSeconds * kRate) * kChannels;
        std::vector<Stretch> out;
        for (size_t at = 0; at + window <= samples.size(); at += window) {
            bool quiet = true;
            for (size_t i = at; i < at + window && quiet; ++i) quiet = std::fabs(samples[i]) < kSilence;
            if (!quiet) continue;
            const double from = static_cast<double>(at) / (kChannels * kRate);
            if (!out.empty() && std::fabs(out.back().from + out.back().seconds - from) < 1e-6)
                out.back().seconds += kWindowSeconds;
            else
                out.push_back({from, kWindowSeconds});
        }
        return out;
    }
    // Silent stretches other than the device's first and last moments (before the first frame's sounds
    // start, and after the game has quit).
    std::vector<Stretch> SilencesInPlay() const {
        std::vector<Stretch> out;
        for (const Stretch& s : Silences()) {
            if (s.from + s.seconds > 0.5 && s.from < Seconds() - 0.5) out.push_back(s);
        }
        return out;
    }
    static std::string Describe(const std::vector<Stretch>& stretches) {
        std::string text;
        for (const Stretch& s : stretches)
            text += " " + std::to_string(s.seconds) + " s at " + std::to_string(s.from) + " s;";
        return text;
    }

    static constexpr int kRate = ff::SdlMixerOptions{}.frequency;
    static constexpr int kChannels = ff::SdlMixerOptions{}.outputChannels;
    std::vector<float> samples;
};

// Biome 0's fourth level: three stages that the bot plays for 69 s, so the whole minute is battle, with
// volleys, fights, forts falling and the music under them.
TEST_F(AudioMixScenarioTest, AMinuteOfBattleStaysUnderMinusOneDbfsAndTheMusicNeverStops) {
    {
        std::string whyNot;
        auto save = ff::SqlitePreferenceStore::Open(Prefs(), whyNot);
        ASSERT_TRUE(save) << whyNot;
        save->SetInt("LevelCount", 3);
    }
    const GameRun r = PlayToFile("--scene 1 --autoplay --seconds 60");
    ASSERT_EQ(r.status, 0) << r.err;
    ASSERT_EQ(r.report["scene"], 1);
    EXPECT_EQ(r.report["outcome"], "none") << "the battle was to take longer than the minute";
    ReadMix();
    EXPECT_NEAR(Seconds(), 60.0, 0.5);

    const float peak = Peak();
    EXPECT_LT(20.0f * std::log10(peak), -1.0f);
    EXPECT_GT(20.0f * std::log10(peak), -3.0f) << "loud enough that the master bus had work to do";
    EXPECT_TRUE(SilencesInPlay().empty()) << Describe(SilencesInPlay());
}

}  // namespace
