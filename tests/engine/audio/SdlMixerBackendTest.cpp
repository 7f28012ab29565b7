// What only the device backend does: it opens on a driver, one mixer at a time, and the game falls back to
// silence when no device opens. What every backend does is AudioBackendContractTest.cpp.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "engine/audio/AudioBackend.h"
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

TEST(OpenAudioBackend, HeadlessRunsAskForNoDeviceAndGetSilenceQuietly) {
    LogCapture log;
    auto audio = OpenAudioBackend(false);
    EXPECT_EQ(audio->Name(), "silent");
    EXPECT_TRUE(log.Lines().empty());
    EXPECT_TRUE(log.Errors().empty());
}

}  // namespace
}  // namespace ff
