#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <numbers>

#include "engine/audio/AudioBackend.h"
#include "engine/audio/GameClips.h"
#include "engine/audio/SdlMixerBackend.h"
#include "engine/core/Log.h"

namespace ff {
namespace {

// Long enough that nothing ends on its own while a test looks at it; tests never wait for real time.
ClipData ToneClip(int sampleRate = 22050, int channels = 1, double seconds = 2.0) {
    ClipData clip;
    clip.name = "tone";
    clip.sampleRate = sampleRate;
    clip.channels = channels;
    const size_t frames = static_cast<size_t>(seconds * sampleRate);
    for (size_t i = 0; i < frames; ++i) {
        const auto s =
            static_cast<int16_t>(8000.0 * std::sin(2.0 * std::numbers::pi * 440.0 * i / sampleRate));
        for (int c = 0; c < channels; ++c) clip.samples.push_back(s);
    }
    return clip;
}

class SdlMixerBackendTest : public testing::Test {
protected:
    void SetUp() override { setenv("SDL_AUDIODRIVER", "dummy", 1); }
    void TearDown() override { unsetenv("SDL_AUDIODRIVER"); }

    static std::unique_ptr<SdlMixerBackend> Open(int mixChannels) {
        SdlMixerOptions options;
        options.mixChannels = mixChannels;
        std::string error;
        auto audio = SdlMixerBackend::Open(options, &error);
        EXPECT_NE(audio, nullptr) << error;
        return audio;
    }
};

TEST_F(SdlMixerBackendTest, OpensOnTheDummyDriverAndPlaysUntilStopped) {
    auto audio = Open(32);
    ASSERT_NE(audio, nullptr);
    EXPECT_EQ(audio->MixChannels(), 32);
    EXPECT_NE(audio->Name().find("dummy"), std::string::npos) << audio->Name();

    const ClipHandle clip = audio->Load(ToneClip());
    ASSERT_TRUE(clip.Valid());
    const VoiceHandle voice = audio->Play(clip, 0.8f, false, kDefaultPriority);
    ASSERT_FALSE(voice.IsNull());
    EXPECT_TRUE(audio->IsPlaying(voice));
    audio->SetVolume(voice, 0.2f);
    audio->Update(1.0 / 60.0);
    EXPECT_TRUE(audio->IsPlaying(voice));
    audio->Stop(voice);
    EXPECT_FALSE(audio->IsPlaying(voice));
}

TEST_F(SdlMixerBackendTest, LoadsClipsOfAnyRateAndLayoutTheGameMakes) {
    auto audio = Open(8);
    ASSERT_NE(audio, nullptr);
    for (const ClipData& clip : {ToneClip(22050, 1), ToneClip(44100, 2), ToneClip(48000, 1)}) {
        const ClipHandle handle = audio->Load(clip);
        ASSERT_TRUE(handle.Valid()) << clip.sampleRate;
        const VoiceHandle voice = audio->Play(handle, 1.0f, true, kDefaultPriority);
        EXPECT_TRUE(audio->IsPlaying(voice)) << clip.sampleRate;
    }
    for (const ClipData& clip : BuildGameClips()) EXPECT_TRUE(audio->Load(clip).Valid()) << clip.name;
}

TEST_F(SdlMixerBackendTest, ReusedChannelDoesNotReviveAnOldVoice) {
    auto audio = Open(1);
    ASSERT_NE(audio, nullptr);
    const ClipHandle clip = audio->Load(ToneClip());
    const VoiceHandle first = audio->Play(clip, 1.0f, false, kDefaultPriority);
    audio->Stop(first);
    const VoiceHandle second = audio->Play(clip, 1.0f, false, kDefaultPriority);
    ASSERT_FALSE(second.IsNull());
    EXPECT_FALSE(audio->IsPlaying(first));
    EXPECT_TRUE(audio->IsPlaying(second));
    audio->Stop(first);
    audio->SetVolume(first, 0.0f);
    EXPECT_TRUE(audio->IsPlaying(second));
}

TEST_F(SdlMixerBackendTest, FullChannelsGoToTheLeastImportantVoiceOrDropTheNewOne) {
    auto audio = Open(2);
    ASSERT_NE(audio, nullptr);
    const ClipHandle clip = audio->Load(ToneClip());
    const VoiceHandle music = audio->Play(clip, 1.0f, true, 10);
    const VoiceHandle chatter = audio->Play(clip, 1.0f, false, 200);
    ASSERT_TRUE(audio->IsPlaying(music));
    ASSERT_TRUE(audio->IsPlaying(chatter));

    EXPECT_TRUE(audio->Play(clip, 1.0f, false, 250).IsNull());
    EXPECT_TRUE(audio->IsPlaying(chatter));

    const VoiceHandle shot = audio->Play(clip, 1.0f, false, 128);
    ASSERT_FALSE(shot.IsNull());
    EXPECT_TRUE(audio->IsPlaying(shot));
    EXPECT_FALSE(audio->IsPlaying(chatter));
    EXPECT_TRUE(audio->IsPlaying(music));
}

TEST_F(SdlMixerBackendTest, BadClipsAndHandlesGetOneErrorEach) {
    auto audio = Open(4);
    ASSERT_NE(audio, nullptr);
    ClipData empty = ToneClip(22050, 1, 0.0);
    ClipData sixChannels = ToneClip(22050, 2, 0.1);
    sixChannels.channels = 6;
    for (const ClipData* bad : {&empty, &sixChannels}) {
        LogCapture log;
        EXPECT_FALSE(audio->Load(*bad).Valid());
        EXPECT_EQ(log.Errors().size(), 1u);
    }
    LogCapture log;
    EXPECT_TRUE(audio->Play(ClipHandle{3}, 1.0f, false, kDefaultPriority).IsNull());
    EXPECT_EQ(log.Errors().size(), 1u);
    EXPECT_FALSE(audio->IsPlaying(VoiceHandle{}));
}

TEST_F(SdlMixerBackendTest, OnlyOneMixerOpensAtATime) {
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
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    auto audio = OpenAudioBackend(true);
    unsetenv("SDL_AUDIODRIVER");
    EXPECT_EQ(audio->Name().rfind("sdl2-mixer", 0), 0u) << audio->Name();
}

TEST(OpenAudioBackend, FallsBackToSilenceWithOneLineWhenNoDeviceOpens) {
    setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
    LogCapture log;
    auto audio = OpenAudioBackend(true);
    unsetenv("SDL_AUDIODRIVER");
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
