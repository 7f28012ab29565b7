// What every audio backend promises the game, run against each of them: the silent backend and the SDL2_mixer
// backend (on SDL's dummy driver) must answer alike, so a headless run hears what a player's does. Nothing
// here waits for time to pass: the device plays in real time, the silent backend in the time it is given.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <numbers>
#include <ostream>
#include <string>

#include "engine/audio/AudioBackend.h"
#include "engine/audio/GameClips.h"
#include "engine/audio/SdlMixerBackend.h"
#include "engine/audio/SilentBackend.h"
#include "engine/core/Log.h"
#include "tests/support/ScopedEnv.h"

namespace ff {
namespace {

// Long enough that nothing ends on its own while a test looks at it.
ClipData ToneClip(int sampleRate = 22050, int channels = 1, double seconds = 2.0) {
    ClipData clip;
    clip.name = "tone";
    clip.sampleRate = sampleRate;
    clip.channels = channels;
    // The default is 2 s at 22050 Hz, or 44100 frames. With 0 seconds the clip has no samples at
    // all, which the bad-clip test relies on.
    const size_t frames = static_cast<size_t>(seconds * sampleRate);
    for (size_t i = 0; i < frames; ++i) {
        const auto s =
            static_cast<int16_t>(8000.0 * std::sin(2.0 * std::numbers::pi * 440.0 * i / sampleRate));
        // Samples are interleaved, one per channel for each frame, so the vector holds frames
        // times channels values.
        for (int c = 0; c < channels; ++c) clip.samples.push_back(s);
    }
    return clip;
}

// One row of the parameter table. The opener returns null on failure and leaves the reason in
// error.
struct Backend {
    const char* name;
    std::function<std::unique_ptr<AudioBackend>(int channels, std::string& error)> open;
};

// GoogleTest finds this by argument lookup and prints the name, where it would otherwise dump the
// bytes of the struct.
void PrintTo(const Backend& backend, std::ostream* os) {
    *os << backend.name;
}

// Each test below runs once per row, so a backend added here is held to the whole contract.
const Backend kBackends[] = {
    {"Silent", [](int channels, std::string&) { return std::make_unique<SilentBackend>(channels); }},
    {"SdlMixer",
     [](int channels, std::string& error) -> std::unique_ptr<AudioBackend> {
         SdlMixerOptions options;
         options.mixChannels = channels;
         return SdlMixerBackend::Open(options, &error);
     }},
};

class AudioBackendContract : public ::testing::TestWithParam<Backend> {
protected:
    // A function that returns a value cannot use ASSERT, so this only records the failure and each
    // test must check for null before it uses the result.
    std::unique_ptr<AudioBackend> Open(int channels) {
        std::string error;
        auto audio = GetParam().open(channels, error);
        EXPECT_NE(audio, nullptr) << error;
        return audio;
    }

private:
    // As a member it is set before the test body opens a device. SDL's dummy driver needs no sound
    // hardware.
    fortfall::test::ScopedEnv _driver{"SDL_AUDIODRIVER", "dummy"};
};

TEST_P(AudioBackendContract, AVoicePlaysUntilStoppedAndAStoppedOneStaysStopped) {
    auto audio = Open(8);
    ASSERT_NE(audio, nullptr);
    const ClipHandle clip = audio->Load(ToneClip());
    ASSERT_TRUE(clip.Valid());
    for (bool loop : {false, true}) {
        const VoiceHandle voice = audio->Play(clip, 0.5f, loop, kDefaultPriority);
        ASSERT_FALSE(voice.IsNull());
        EXPECT_TRUE(audio->IsPlaying(voice));
        // One frame is far shorter than the 2 s clip, so the voice that does not loop must still
        // be playing too.
        audio->Update(1.0 / 60.0);
        EXPECT_TRUE(audio->IsPlaying(voice));
        audio->Stop(voice);
        EXPECT_FALSE(audio->IsPlaying(voice));
        audio->Stop(voice);  // stopping twice is harmless
        EXPECT_FALSE(audio->IsPlaying(voice));
    }
    EXPECT_FALSE(audio->IsPlaying(VoiceHandle{}));
    // A handle that no call to Play gave out must read as not playing, even with numbers far
    // beyond the eight channels.
    EXPECT_FALSE(audio->IsPlaying(VoiceHandle{0xFFFF, 0xFFFF}));
}

TEST_P(AudioBackendContract, AStaleHandleNeverTouchesTheVoiceThatTookItsChannel) {
    // With a single channel the second voice has to reuse the first one's, which is what makes the
    // first handle stale.
    auto audio = Open(1);
    ASSERT_NE(audio, nullptr);
    const ClipHandle clip = audio->Load(ToneClip());
    const VoiceHandle first = audio->Play(clip, 0.25f, false, kDefaultPriority);
    audio->Stop(first);
    const VoiceHandle second = audio->Play(clip, 0.5f, true, kDefaultPriority);
    ASSERT_FALSE(second.IsNull());
    EXPECT_NE(first, second);
    EXPECT_FALSE(audio->IsPlaying(first));
    audio->Stop(first);
    audio->SetVolume(first, 0.0f);
    EXPECT_TRUE(audio->IsPlaying(second));
    // Neither the stale Stop nor the stale SetVolume to 0 got through to the voice now on the
    // channel.
    EXPECT_FLOAT_EQ(audio->Volume(second), 0.5f);

    // A voice that took the channel by priority leaves the one it replaced stale too.
    const VoiceHandle third = audio->Play(clip, 1.0f, true, kHighestPriority);
    ASSERT_FALSE(third.IsNull());
    EXPECT_FALSE(audio->IsPlaying(second));
    audio->Stop(second);
    EXPECT_TRUE(audio->IsPlaying(third));
}

TEST_P(AudioBackendContract, FullChannelsGoToTheLeastImportantVoiceOrDropTheNewOne) {
    auto audio = Open(2);
    ASSERT_NE(audio, nullptr);
    const ClipHandle clip = audio->Load(ToneClip());
    // A lower number means more important: the music at 10 outranks the chatter at 200.
    const VoiceHandle music = audio->Play(clip, 1.0f, true, 10);
    const VoiceHandle chatter = audio->Play(clip, 1.0f, false, 200);
    audio->Update(1.0 / 60.0);

    // Less important than everything playing: dropped, nothing else disturbed.
    EXPECT_TRUE(audio->Play(clip, 1.0f, false, 250).IsNull());
    EXPECT_TRUE(audio->IsPlaying(music));
    EXPECT_TRUE(audio->IsPlaying(chatter));

    // More important than the chatter: takes its channel.
    const VoiceHandle shot = audio->Play(clip, 1.0f, false, 128);
    ASSERT_FALSE(shot.IsNull());
    EXPECT_TRUE(audio->IsPlaying(shot));
    EXPECT_FALSE(audio->IsPlaying(chatter));
    EXPECT_TRUE(audio->IsPlaying(music));

    // As important as the least important playing voice: replaces it (the newest sound wins).
    const VoiceHandle nextShot = audio->Play(clip, 1.0f, false, 128);
    ASSERT_FALSE(nextShot.IsNull());
    // Both shots have priority 128, and a tie goes to the newcomer. The music at 10 is never the
    // least important voice, so it keeps its channel throughout.
    EXPECT_FALSE(audio->IsPlaying(shot));
    EXPECT_TRUE(audio->IsPlaying(music));

    // Out-of-range priorities are clamped: 1000 counts as the least important, so it is dropped.
    EXPECT_TRUE(audio->Play(clip, 1.0f, false, 1000).IsNull());
    // -5 counts as the most important priority, so it beats the shot at 128, the less important of
    // the two voices playing.
    const VoiceHandle urgent = audio->Play(clip, 1.0f, false, -5);
    ASSERT_FALSE(urgent.IsNull());
    EXPECT_TRUE(audio->IsPlaying(music));
    EXPECT_FALSE(audio->IsPlaying(nextShot));
}

TEST_P(AudioBackendContract, AmongEqualsTheOldestVoiceGivesWay) {
    auto audio = Open(2);
    ASSERT_NE(audio, nullptr);
    const ClipHandle clip = audio->Load(ToneClip());
    const VoiceHandle older = audio->Play(clip, 1.0f, false, 128);
    const VoiceHandle newer = audio->Play(clip, 1.0f, false, 128);
    // All three have priority 128, so only age can decide which of the two playing voices is
    // replaced.
    ASSERT_FALSE(audio->Play(clip, 1.0f, false, 128).IsNull());
    EXPECT_FALSE(audio->IsPlaying(older));
    EXPECT_TRUE(audio->IsPlaying(newer));
}

// Volumes on a 1/128 grid, which the mixer keeps exactly.
TEST_P(AudioBackendContract, VolumesAreKeptInRange) {
    auto audio = Open(8);
    ASSERT_NE(audio, nullptr);
    const ClipHandle clip = audio->Load(ToneClip());
    struct Case {
        float given, kept;
    };
    // NaN needs a case of its own: it compares false with everything, so a plain clamp would let
    // it through. It must end as 0, while infinity ends as 1.
    for (const Case& c : {Case{0.25f, 0.25f}, Case{2.0f, 1.0f}, Case{-1.0f, 0.0f},
                          Case{std::numeric_limits<float>::quiet_NaN(), 0.0f},
                          Case{std::numeric_limits<float>::infinity(), 1.0f}}) {
        const VoiceHandle voice = audio->Play(clip, c.given, false, kDefaultPriority);
        EXPECT_FLOAT_EQ(audio->Volume(voice), c.kept) << c.given;
        // Moving to 0.5 in between proves that the next SetVolume takes effect and that the check
        // does not just see the volume left by Play.
        audio->SetVolume(voice, 0.5f);
        EXPECT_FLOAT_EQ(audio->Volume(voice), 0.5f);
        audio->SetVolume(voice, c.given);
        EXPECT_FLOAT_EQ(audio->Volume(voice), c.kept) << c.given;
        audio->Stop(voice);
        EXPECT_EQ(audio->Volume(voice), 0.0f) << "a voice that is not playing has no volume";
    }
}

TEST_P(AudioBackendContract, LoadsClipsOfEveryRateAndLayoutTheGameMakes) {
    auto audio = Open(8);
    ASSERT_NE(audio, nullptr);
    for (const ClipData& clip : {ToneClip(22050, 1), ToneClip(44100, 2), ToneClip(48000, 1)}) {
        const ClipHandle handle = audio->Load(clip);
        ASSERT_TRUE(handle.Valid()) << clip.sampleRate;
        const VoiceHandle voice = audio->Play(handle, 1.0f, true, kDefaultPriority);
        EXPECT_TRUE(audio->IsPlaying(voice)) << clip.sampleRate;
    }
    // The game's own clips only have to load here; none of them is played.
    for (const ClipData& clip : BuildGameClips()) EXPECT_TRUE(audio->Load(clip).Valid()) << clip.name;
}

TEST_P(AudioBackendContract, BadClipsAndHandlesGetOneErrorEachAndChangeNothing) {
    auto audio = Open(4);
    ASSERT_NE(audio, nullptr);
    // This voice runs through all the refusals below and must still be playing at the end.
    const VoiceHandle voice = audio->Play(audio->Load(ToneClip()), 1.0f, false, kDefaultPriority);

    ClipData empty = ToneClip(22050, 1, 0.0);
    ClipData noRate = ToneClip(22050, 1, 0.1);
    noRate.sampleRate = 0;
    // 0.1 s in stereo is 2205 frames, or 4410 samples. That divides evenly by 6 into 735, so the
    // channel count is the only thing wrong with this clip.
    ClipData sixChannels = ToneClip(22050, 2, 0.1);
    sixChannels.channels = 6;
    ClipData partialFrame = ToneClip(22050, 2, 0.1);
    // 4409 samples leave the last stereo frame with one channel missing.
    partialFrame.samples.pop_back();
    for (const ClipData* bad : {&empty, &noRate, &sixChannels, &partialFrame}) {
        // A new capture for each clip makes the count exactly one error per refusal, not a total.
        LogCapture log;
        EXPECT_FALSE(audio->Load(*bad).Valid());
        EXPECT_EQ(log.Errors().size(), 1u);
    }
    // One handle is default-made and the other holds 7, though only one clip was loaded
    // successfully.
    for (ClipHandle handle : {ClipHandle{}, ClipHandle{7}}) {
        LogCapture log;
        EXPECT_TRUE(audio->Play(handle, 1.0f, false, kDefaultPriority).IsNull());
        EXPECT_EQ(log.Errors().size(), 1u);
    }
    EXPECT_TRUE(audio->IsPlaying(voice));
}

// The backend's name becomes the end of the test's name, as in
// AmongEqualsTheOldestVoiceGivesWay/Silent. GoogleTest needs these names to be unique and free of
// spaces and punctuation.
INSTANTIATE_TEST_SUITE_P(Backends, AudioBackendContract, ::testing::ValuesIn(kBackends),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace ff
