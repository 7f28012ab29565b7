#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "engine/audio/SilentBackend.h"
#include "engine/core/Log.h"

namespace ff {
namespace {

constexpr double kFrame = 1.0 / 60.0;

ClipData SilentClip(double seconds, int sampleRate = 22050, int channels = 1) {
    ClipData clip;
    clip.name = "probe";
    clip.sampleRate = sampleRate;
    clip.channels = channels;
    clip.samples.assign(static_cast<size_t>(std::lround(seconds * sampleRate)) * channels, 0);
    return clip;
}

TEST(SilentBackend, VoicePlaysForItsClipLengthInFixedSteps) {
    struct Case {
        int sampleRate, channels;
    };
    for (const Case& c : {Case{22050, 1}, Case{44100, 2}, Case{48000, 1}}) {
        SCOPED_TRACE(c.sampleRate);
        SilentBackend audio;
        const VoiceHandle voice =
            audio.Play(audio.Load(SilentClip(0.5, c.sampleRate, c.channels)), 1.0f, false, kDefaultPriority);
        ASSERT_FALSE(voice.IsNull());
        EXPECT_TRUE(audio.IsPlaying(voice));
        for (int step = 0; step < 29; ++step) audio.Update(kFrame);
        EXPECT_TRUE(audio.IsPlaying(voice)) << "on the step before half a second has passed";
        audio.Update(kFrame);
        EXPECT_FALSE(audio.IsPlaying(voice)) << "once half a second has passed";
        audio.Update(kFrame);
        EXPECT_FALSE(audio.IsPlaying(voice));
    }
}

TEST(SilentBackend, LoopedVoicePlaysUntilStopped) {
    SilentBackend audio;
    const ClipHandle clip = audio.Load(SilentClip(0.5));
    const VoiceHandle loop = audio.Play(clip, 0.5f, true, kDefaultPriority);
    const VoiceHandle once = audio.Play(clip, 0.5f, false, kDefaultPriority);
    for (int step = 0; step < 600; ++step) audio.Update(kFrame);
    EXPECT_TRUE(audio.IsPlaying(loop));
    EXPECT_FALSE(audio.IsPlaying(once));
    audio.Stop(loop);
    EXPECT_FALSE(audio.IsPlaying(loop));
    audio.Stop(loop);  // stopping twice is harmless
    EXPECT_FALSE(audio.IsPlaying(loop));
}

TEST(SilentBackend, StaleHandleNeverTouchesTheVoiceThatReusedItsChannel) {
    SilentBackend audio(1);
    const ClipHandle clip = audio.Load(SilentClip(0.1));
    const VoiceHandle first = audio.Play(clip, 0.3f, false, kDefaultPriority);
    for (int step = 0; step < 10; ++step) audio.Update(kFrame);  // first ends on its own
    const VoiceHandle second = audio.Play(clip, 0.6f, true, kDefaultPriority);
    ASSERT_FALSE(second.IsNull());
    EXPECT_NE(first, second);
    EXPECT_FALSE(audio.IsPlaying(first));
    audio.Stop(first);
    audio.SetVolume(first, 0.0f);
    EXPECT_TRUE(audio.IsPlaying(second));
    EXPECT_FLOAT_EQ(audio.Volume(second), 0.6f);

    audio.Stop(second);
    const VoiceHandle third = audio.Play(clip, 1.0f, true, kDefaultPriority);
    EXPECT_FALSE(audio.IsPlaying(second));
    EXPECT_TRUE(audio.IsPlaying(third));
    EXPECT_FALSE(audio.IsPlaying(VoiceHandle{}));
    EXPECT_FALSE(audio.IsPlaying(VoiceHandle{0xFFFF, 0xFFFF}));
}

TEST(SilentBackend, FullChannelsGoToTheLeastImportantVoiceOrDropTheNewOne) {
    SilentBackend audio(2);
    const ClipHandle clip = audio.Load(SilentClip(1.0));
    const VoiceHandle music = audio.Play(clip, 1.0f, true, 10);
    const VoiceHandle chatter = audio.Play(clip, 1.0f, false, 200);
    audio.Update(kFrame);

    // Less important than everything playing: dropped, nothing else disturbed.
    EXPECT_TRUE(audio.Play(clip, 1.0f, false, 250).IsNull());
    EXPECT_TRUE(audio.IsPlaying(music));
    EXPECT_TRUE(audio.IsPlaying(chatter));

    // More important than the chatter: takes its channel.
    const VoiceHandle shot = audio.Play(clip, 1.0f, false, 128);
    ASSERT_FALSE(shot.IsNull());
    EXPECT_FALSE(audio.IsPlaying(chatter));
    EXPECT_TRUE(audio.IsPlaying(music));

    // As important as the least important playing voice: replaces it (the newest sound wins).
    const VoiceHandle nextShot = audio.Play(clip, 1.0f, false, 128);
    ASSERT_FALSE(nextShot.IsNull());
    EXPECT_FALSE(audio.IsPlaying(shot));
    EXPECT_TRUE(audio.IsPlaying(music));

    // Out-of-range priorities are clamped: 1000 counts as the least important, so it is dropped.
    EXPECT_TRUE(audio.Play(clip, 1.0f, false, 1000).IsNull());
    const VoiceHandle urgent = audio.Play(clip, 1.0f, false, -5);
    ASSERT_FALSE(urgent.IsNull());
    EXPECT_TRUE(audio.IsPlaying(music));
    EXPECT_FALSE(audio.IsPlaying(nextShot));

    // Among equals the oldest gives way.
    SilentBackend even(2);
    const ClipHandle c = even.Load(SilentClip(1.0));
    const VoiceHandle older = even.Play(c, 1.0f, false, 128);
    const VoiceHandle newer = even.Play(c, 1.0f, false, 128);
    ASSERT_FALSE(even.Play(c, 1.0f, false, 128).IsNull());
    EXPECT_FALSE(even.IsPlaying(older));
    EXPECT_TRUE(even.IsPlaying(newer));
}

TEST(SilentBackend, FinishedVoicesFreeTheirChannelsForAnyPriority) {
    SilentBackend audio(1);
    const ClipHandle clip = audio.Load(SilentClip(0.05));
    ASSERT_FALSE(audio.Play(clip, 1.0f, false, kHighestPriority).IsNull());
    for (int step = 0; step < 4; ++step) audio.Update(kFrame);
    EXPECT_FALSE(audio.Play(clip, 1.0f, false, kLowestPriority).IsNull());
}

TEST(SilentBackend, VolumesAreKeptInRange) {
    SilentBackend audio;
    const ClipHandle clip = audio.Load(SilentClip(1.0));
    struct Case {
        float given, kept;
    };
    for (const Case& c : {Case{0.25f, 0.25f}, Case{2.0f, 1.0f}, Case{-1.0f, 0.0f},
                          Case{std::numeric_limits<float>::quiet_NaN(), 0.0f},
                          Case{std::numeric_limits<float>::infinity(), 1.0f}}) {
        const VoiceHandle voice = audio.Play(clip, c.given, false, kDefaultPriority);
        EXPECT_FLOAT_EQ(audio.Volume(voice), c.kept) << c.given;
        audio.SetVolume(voice, 0.5f);
        EXPECT_FLOAT_EQ(audio.Volume(voice), 0.5f);
        audio.SetVolume(voice, c.given);
        EXPECT_FLOAT_EQ(audio.Volume(voice), c.kept) << c.given;
    }
}

TEST(SilentBackend, BadClipsHandlesAndFrameTimesGetOneErrorEachAndChangeNothing) {
    SilentBackend audio;
    const ClipHandle good = audio.Load(SilentClip(0.5));
    const VoiceHandle voice = audio.Play(good, 1.0f, false, kDefaultPriority);

    ClipData empty = SilentClip(0.0);
    ClipData noRate = SilentClip(0.1);
    noRate.sampleRate = 0;
    ClipData threeChannels = SilentClip(0.1, 22050, 3);
    ClipData partialFrame = SilentClip(0.1, 22050, 2);
    partialFrame.samples.pop_back();
    for (const ClipData* bad : {&empty, &noRate, &threeChannels, &partialFrame}) {
        LogCapture log;
        EXPECT_FALSE(audio.Load(*bad).Valid());
        EXPECT_EQ(log.Errors().size(), 1u);
    }
    for (ClipHandle handle : {ClipHandle{}, ClipHandle{7}}) {
        LogCapture log;
        EXPECT_TRUE(audio.Play(handle, 1.0f, false, kDefaultPriority).IsNull());
        EXPECT_EQ(log.Errors().size(), 1u);
    }
    for (double step :
         {-1.0, std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity()}) {
        LogCapture log;
        audio.Update(step);
        EXPECT_EQ(log.Errors().size(), 1u);
        EXPECT_TRUE(audio.IsPlaying(voice));
    }
    for (int step = 0; step < 29; ++step) audio.Update(kFrame);
    EXPECT_TRUE(audio.IsPlaying(voice)) << "ignored frame times must not have counted";
    EXPECT_EQ(audio.Name(), "silent");
}

}  // namespace
}  // namespace ff
