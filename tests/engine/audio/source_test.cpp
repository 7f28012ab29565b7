#include "../core/TestSupport.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/SilentBackend.h"

namespace ff {
namespace {

class AudioSourceTest : public test::EngineTest {
protected:
    void SetUp() override {
        test::EngineTest::SetUp();
        AudioSystem::Get().Open(false);  // silent: isPlaying lasts the clip's length in frame time
    }
    AudioSource* Source(const char* clip) {
        auto* s = scene->CreateGameObject(clip)->AddComponent<AudioSource>();
        s->clip = clip;
        return s;
    }
};

TEST_F(AudioSourceTest, SilentSourcePlaysForTheClipsLength) {
    AudioSource* s = Source("Countdown");
    float length = AudioSystem::Get().ClipLength("Countdown");
    ASSERT_GT(length, 0.05f);
    s->Play();
    EXPECT_TRUE(s->isPlaying());
    // The cast rounds down. A 0.5 s clip gives 30 frames, checked at 29 and again at 32, which
    // leaves room for rounding on both sides.
    int frames = static_cast<int>(length * 60.0f);
    Frames(frames - 1);
    EXPECT_TRUE(s->isPlaying());
    Frames(3);
    EXPECT_FALSE(s->isPlaying());
}

TEST_F(AudioSourceTest, MutedSourceStillPlaysAndUnmutesMidWay) {
    AudioSource* music = Source("Background");
    music->loop = true;
    music->SetMute(true);
    music->Play();
    Frames(600);
    EXPECT_TRUE(music->isPlaying());
    music->SetMute(false);
    EXPECT_TRUE(music->isPlaying());
    music->Stop();
    EXPECT_FALSE(music->isPlaying());
}

TEST_F(AudioSourceTest, PlayingAgainStartsOverAndUnknownClipPlaysNothing) {
    AudioSource* s = Source("Countdown");
    float length = AudioSystem::Get().ClipLength("Countdown");
    s->Play();
    // Two frames short of the end. The four frames after the second Play would pass the end if
    // playback had merely gone on.
    Frames(static_cast<int>(length * 60.0f) - 2);
    s->Play();  // from the start again
    Frames(4);
    EXPECT_TRUE(s->isPlaying());

    AudioSource* none = Source("NoSuchSound");
    none->Play();
    EXPECT_FALSE(none->isPlaying());
}

TEST_F(AudioSourceTest, UnderAPauseEverySourceStepsBackAndComesBack) {
    AudioSource* music = Source("Background");
    music->loop = true;
    music->volume = 0.8f;
    music->Play();
    auto& silent = dynamic_cast<SilentBackend&>(AudioSystem::Get().backend());
    GameObject* advert = scene->CreateGameObject("Advert");
    Engine::Get().HoldPause(*advert);
    Frames(7);  // the first frame's start sees the hold; a quarter of a second ducks
    EXPECT_LT(silent.Volume(music->voice()), 0.8f);
    EXPECT_GT(silent.Volume(music->voice()), 0.8f * AudioSystem::kPausedGain);
    Frames(15);
    EXPECT_FLOAT_EQ(silent.Volume(music->voice()), 0.8f * AudioSystem::kPausedGain);
    AudioSource* late = Source("Countdown");  // a sound started under the pause is ducked from its start
    late->Play();
    EXPECT_FLOAT_EQ(silent.Volume(late->voice()), AudioSystem::kPausedGain);
    EXPECT_TRUE(music->isPlaying());
    Engine::Get().ReleasePause(*advert);
    Frames(16);
    EXPECT_FLOAT_EQ(silent.Volume(music->voice()), 0.8f);
    music->SetMute(true);
    EXPECT_EQ(silent.Volume(music->voice()), 0.0f);
}

// A tune goes on across a scene change: the next scene's looping source of the same clip takes the voice on
// where it is, at its own volume. A looping voice nobody takes fades out over a second and stops; a sound
// that does not loop ends with its scene.
TEST_F(AudioSourceTest, AScenesTuneGoesOnInTheNextSceneThatPlaysIt) {
    AudioBackend& backend = AudioSystem::Get().backend();
    AudioSource* music = Source("Background");
    music->loop = true;
    music->volume = 0.5f;
    music->Play();
    AudioSource* hum = Source("Attack");
    hum->loop = true;
    hum->Play();
    AudioSource* shot = Source("CannonFire");
    shot->Play();
    Frames(5);
    const VoiceHandle tune = music->voice(), humming = hum->voice(), bang = shot->voice();
    ASSERT_TRUE(backend.IsPlaying(tune) && backend.IsPlaying(humming) && backend.IsPlaying(bang));

    scene = &Engine::Get().SetActiveScene(std::make_unique<Scene>("Next", 2));
    EXPECT_FALSE(backend.IsPlaying(bang));
    EXPECT_TRUE(backend.IsPlaying(tune));
    AudioSource* next = Source("Background");
    next->loop = true;
    next->volume = 0.75f;
    Frames(2);
    next->Play();
    EXPECT_EQ(next->voice(), tune);
    EXPECT_FLOAT_EQ(backend.Volume(tune), 0.75f);

    EXPECT_TRUE(backend.IsPlaying(humming));
    Frames(30);
    EXPECT_LT(backend.Volume(humming), 0.6f) << "fading";
    Frames(31);
    EXPECT_FALSE(backend.IsPlaying(humming));
    EXPECT_TRUE(next->isPlaying());

    // Only once: a tune not taken on in the scene after is not carried into the one after that.
    next->Stop();
    AudioSource* again = Source("Background");
    again->loop = true;
    again->Play();
    const VoiceHandle second = again->voice();
    scene = &Engine::Get().SetActiveScene(std::make_unique<Scene>("Third", 3));
    scene = &Engine::Get().SetActiveScene(std::make_unique<Scene>("Fourth", 4));
    EXPECT_FALSE(backend.IsPlaying(second));
}

TEST_F(AudioSourceTest, AShutdownStopsWhatACarriedTuneWasWaitingFor) {
    AudioBackend& backend = AudioSystem::Get().backend();
    AudioSource* music = Source("Background");
    music->loop = true;
    music->Play();
    const VoiceHandle tune = music->voice();
    scene = &Engine::Get().SetActiveScene(std::make_unique<Scene>("Next", 2));
    ASSERT_TRUE(backend.IsPlaying(tune));
    Engine::Get().Shutdown();
    EXPECT_FALSE(backend.IsPlaying(tune));
}

}  // namespace
}  // namespace ff
