// What only the device backend does: it opens on a driver, one mixer at a time, its master bus keeps what
// reaches the device under the ceiling, it can play in step with a game clock, and the game falls back to
// silence when no device opens. What every backend does is AudioBackendContractTest.cpp.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <numbers>
#include <vector>

#include "engine/audio/AudioBackend.h"
#include "engine/audio/Limiter.h"
#include "engine/audio/SdlMixerBackend.h"
#include "engine/core/Log.h"
#include "tests/support/ScopedEnv.h"

namespace ff {
namespace {

using fortfall::test::ScopedEnv;

ClipData ToneClip() {
    ClipData clip;
    clip.name = "tone";
    clip.sampleRate = 22050;
    clip.channels = 1;
    for (int i = 0; i < 44100; ++i)
        clip.samples.push_back(
            static_cast<int16_t>(8000.0 * std::sin(2.0 * std::numbers::pi * 440.0 * i / 22050)));
    return clip;
}

std::unique_ptr<SdlMixerBackend> Open(int mixChannels) {
    SdlMixerOptions options;
    options.mixChannels = mixChannels;
    std::string error;
    auto audio = SdlMixerBackend::Open(options, &error);
    EXPECT_NE(audio, nullptr) << error;
    return audio;
}

TEST(SdlMixerBackend, OpensOnTheDriverSdlIsToldToUseWithTheChannelsAskedFor) {
    ScopedEnv driver("SDL_AUDIODRIVER", "dummy");
    auto audio = Open(32);
    ASSERT_NE(audio, nullptr);
    EXPECT_EQ(audio->MixChannels(), 32);
    EXPECT_NE(audio->Name().find("dummy"), std::string::npos) << audio->Name();
}

TEST(SdlMixerBackend, OnlyOneMixerOpensAtATime) {
    ScopedEnv driver("SDL_AUDIODRIVER", "dummy");
    auto audio = Open(4);
    ASSERT_NE(audio, nullptr);
    std::string error;
    EXPECT_EQ(SdlMixerBackend::Open(SdlMixerOptions{}, &error), nullptr);
    EXPECT_NE(error.find("already open"), std::string::npos) << error;

    LogCapture log;
    auto fallback = OpenAudioBackend(true);
    EXPECT_EQ(fallback->Name(), "silent");
    EXPECT_EQ(log.Lines().size() + log.Errors().size(), 1u);

    // Closing the first lets the next one open again.
    audio.reset();
    EXPECT_NE(Open(4), nullptr);
}

// SDL's disk driver writes what the device is given to a file: four loud voices at once sum far over full
// scale, and the file holds them under the master bus's ceiling. In step with the game clock the driver
// mixes as far as the time given to Update, however fast its own pace.
TEST(SdlMixerBackend, InStepWithTheGameClockTheDeviceGetsTheMixUnderTheCeiling) {
    const std::filesystem::path file =
        std::filesystem::temp_directory_path() / ("fortfall-mix-" + std::to_string(::getpid()) + ".raw");
    ScopedEnv driver("SDL_AUDIODRIVER", "disk");
    ScopedEnv output("SDL_DISKAUDIOFILE", file.string());
    ScopedEnv fast("SDL_DISKAUDIODELAY", "1");  // a buffer a millisecond: far faster than real time
    SdlMixerOptions options;
    options.followGameClock = true;
    std::string error;
    auto audio = SdlMixerBackend::Open(options, &error);
    ASSERT_NE(audio, nullptr) << error;
    // What the device mixed between its opening and being taken in step (silence, before the game's first
    // frame) stays ahead of the game; what follows keeps step.
    const int64_t early = audio->MixedFrames();
    ClipData loud = ToneClip();
    for (int16_t& sample : loud.samples) sample = static_cast<int16_t>(sample * 3);  // about -2.7 dBFS
    const ClipHandle clip = audio->Load(loud);
    for (int voice = 0; voice < 4; ++voice)
        ASSERT_FALSE(audio->Play(clip, 1.0f, true, kDefaultPriority).IsNull());
    for (int frame = 0; frame < 60; ++frame) audio->Update(1.0 / 60.0);
    // The device mixes as far as the game has gone and a little further: a buffer or two, a few more when the
    // machine is loaded and the game wakes late to take the device back. Running free, the disk driver would
    // have written many seconds by now.
    EXPECT_GE(audio->MixedFrames(), 44100);
    EXPECT_LE(audio->MixedFrames(), early + 44100 + 44100 / 2);
    EXPECT_LT(audio->TakeLeastMasterGain(), 0.5f);
    const float ceiling = std::pow(10.0f, LimiterSettings{}.ceilingDb / 20.0f);
    audio.reset();

    std::ifstream in(file, std::ios::binary);
    const std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::filesystem::remove(file);
    ASSERT_GE(bytes.size(), 44100u * 2 * sizeof(float));
    std::vector<float> samples(bytes.size() / sizeof(float));
    std::memcpy(samples.data(), bytes.data(), samples.size() * sizeof(float));
    float peak = 0.0f;
    for (float v : samples) peak = std::max(peak, std::fabs(v));
    EXPECT_LE(peak, ceiling);
    EXPECT_GT(peak, ceiling * 0.99f) << "turned down to the ceiling, not below it";
}

TEST(OpenAudioBackend, UsesTheDeviceWhenOneOpens) {
    ScopedEnv driver("SDL_AUDIODRIVER", "dummy");
    auto audio = OpenAudioBackend(true);
    EXPECT_EQ(audio->Name().rfind("sdl2-mixer", 0), 0u) << audio->Name();
}

TEST(OpenAudioBackend, FallsBackToSilenceWithOneLineWhenNoDeviceOpens) {
    ScopedEnv driver("SDL_AUDIODRIVER", "no-such-driver");
    LogCapture log;
    auto audio = OpenAudioBackend(true);
    ASSERT_NE(audio, nullptr);
    EXPECT_EQ(audio->Name(), "silent");
    ASSERT_EQ(log.Lines().size() + log.Errors().size(), 1u);
    EXPECT_TRUE(log.Contains("silently"));

    // The fallback is a working backend, not a dead end.
    const VoiceHandle voice = audio->Play(audio->Load(ToneClip()), 1.0f, false, kDefaultPriority);
    EXPECT_TRUE(audio->IsPlaying(voice));
}

// Silence is what was asked for here, so unlike the failed open above it must not log anything.
TEST(OpenAudioBackend, HeadlessRunsAskForNoDeviceAndGetSilenceQuietly) {
    LogCapture log;
    auto audio = OpenAudioBackend(false);
    EXPECT_EQ(audio->Name(), "silent");
    EXPECT_TRUE(log.Lines().empty());
    EXPECT_TRUE(log.Errors().empty());
}

}  // namespace
}  // namespace ff
