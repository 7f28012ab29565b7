// What only the silent backend does: a voice plays for its clip's length in the time it is given. What every
// backend does is AudioBackendContractTest.cpp.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "engine/audio/SilentBackend.h"
#include "engine/core/Log.h"

namespace ff {
namespace {

constexpr double kFrame = 1.0 / 60.0;

// Rounds to whole frames before multiplying by the channels, so no frame is left incomplete: 0.5 s
// of stereo at 44100 Hz is 22050 frames, or 44100 samples.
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
    // The stereo case catches a length counted in samples instead of frames, which would make the
    // voice last twice as long.
    for (const Case& c : {Case{22050, 1}, Case{44100, 2}, Case{48000, 1}}) {
        SCOPED_TRACE(c.sampleRate);
        SilentBackend audio;
        const VoiceHandle voice =
            audio.Play(audio.Load(SilentClip(0.5, c.sampleRate, c.channels)), 1.0f, false, kDefaultPriority);
        ASSERT_FALSE(voice.IsNull());
        EXPECT_TRUE(audio.IsPlaying(voice));
        // 29 steps come to 0.483 s, short of the clip's 0.5 s. The 30th must end the voice,
        // although 1/60 has no exact binary value and the sum may be a hair off.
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
    // Ten seconds, twenty times the clip's length, so the voice that does not loop is long over.
    for (int step = 0; step < 600; ++step) audio.Update(kFrame);
    EXPECT_TRUE(audio.IsPlaying(loop));
    EXPECT_FALSE(audio.IsPlaying(once));
    audio.Stop(loop);
    EXPECT_FALSE(audio.IsPlaying(loop));
    audio.Stop(loop);  // stopping twice is harmless
    EXPECT_FALSE(audio.IsPlaying(loop));
}

TEST(SilentBackend, StaleHandleNeverTouchesTheVoiceThatReusedItsChannel) {
    // With a single channel, each new voice has to reuse the one the voice before it had.
    SilentBackend audio(1);
    const ClipHandle clip = audio.Load(SilentClip(0.1));
    const VoiceHandle first = audio.Play(clip, 0.3f, false, kDefaultPriority);
    for (int step = 0; step < 10; ++step) audio.Update(kFrame);  // first ends on its own
    const VoiceHandle second = audio.Play(clip, 0.6f, true, kDefaultPriority);
    ASSERT_FALSE(second.IsNull());
    EXPECT_NE(first, second);
    EXPECT_FALSE(audio.IsPlaying(first));
    // Calls through the old handle must change nothing: the second voice goes on playing, still at
    // 0.6.
    audio.Stop(first);
    audio.SetVolume(first, 0.0f);
    EXPECT_TRUE(audio.IsPlaying(second));
    EXPECT_FLOAT_EQ(audio.Volume(second), 0.6f);

    // The same check for a channel freed by Stop instead of by the clip's end.
    audio.Stop(second);
    const VoiceHandle third = audio.Play(clip, 1.0f, true, kDefaultPriority);
    EXPECT_FALSE(audio.IsPlaying(second));
    EXPECT_TRUE(audio.IsPlaying(third));
    EXPECT_FALSE(audio.IsPlaying(VoiceHandle{}));
    EXPECT_FALSE(audio.IsPlaying(VoiceHandle{0xFFFF, 0xFFFF}));
}

TEST(SilentBackend, FinishedVoicesFreeTheirChannelsForAnyPriority) {
    SilentBackend audio(1);
    const ClipHandle clip = audio.Load(SilentClip(0.05));
    ASSERT_FALSE(audio.Play(clip, 1.0f, false, kHighestPriority).IsNull());
    // Four steps are 0.067 s, past the 0.05 s clip. The channel is then free, so even the lowest
    // priority gets it after a voice of the highest.
    for (int step = 0; step < 4; ++step) audio.Update(kFrame);
    EXPECT_FALSE(audio.Play(clip, 1.0f, false, kLowestPriority).IsNull());
}

TEST(SilentBackend, BadFrameTimesGetOneErrorEachAndCountForNothing) {
    SilentBackend audio;
    const VoiceHandle voice = audio.Play(audio.Load(SilentClip(0.5)), 1.0f, false, kDefaultPriority);
    for (double step :
         {-1.0, std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity()}) {
        // A new capture for each bad step, so the count of one is per step.
        LogCapture log;
        audio.Update(step);
        EXPECT_EQ(log.Errors().size(), 1u);
        EXPECT_TRUE(audio.IsPlaying(voice));
    }
    // These steps leave less than 1/60 s of the clip, so a bad step that had added a second would
    // have ended the voice by now.
    for (int step = 0; step < 29; ++step) audio.Update(kFrame);
    EXPECT_TRUE(audio.IsPlaying(voice)) << "ignored frame times must not have counted";
    EXPECT_EQ(audio.Name(), "silent");
}

}  // namespace
}  // namespace ff
