/*
 * Drives the audio manager through whole frames and reads the outcome back from the sound sources,
 * the play counters and the preferences. A named play is a request that the following frame
 * carries out, whereas a stop with no delay acts at once, so the tests place their frames with
 * care. The settings suite writes its preferences in Prepare, and the first frames must bring the
 * mute state and haptics into line with them.
 */
#include <string>

#include "BattleFixture.h"

namespace fortfall {
namespace {

class AudioTest : public test::BattleFixture {};

TEST_F(AudioTest, NamedPlayStartsOnTheNextFrame) {
    Frames(2);
    ff::AudioSource* win = SoundSource("Win");
    ASSERT_NE(win, nullptr);
    // Play only leaves a request: neither the source nor the counter changes until the next Frame.
    audio->Play("Win", 0.0f);
    EXPECT_FALSE(win->isPlaying());
    EXPECT_EQ(AudioManager::PlayCounts()["Win"], 0);
    Frame();
    EXPECT_TRUE(win->isPlaying());
    EXPECT_EQ(AudioManager::PlayCounts()["Win"], 1);
    // Two requests in the same frame are counted separately and not merged: 1 + 2 = 3.
    audio->Play("Win", 0.0f);
    audio->Play("Win", 0.0f);
    Frame();
    EXPECT_EQ(AudioManager::PlayCounts()["Win"], 3);

    ff::LogCapture log;
    audio->Play("NoSuchSound", 0.0f);
    audio->Stop("NoSuchSound", 0.0f);
    Frame();
    // count() looks the name up without adding it; operator[] would create the entry whose absence
    // is checked here.
    EXPECT_EQ(AudioManager::PlayCounts().count("NoSuchSound"), 0u);
    EXPECT_TRUE(log.Errors().empty());

    audio->Stop("Win", 0.0f);
    EXPECT_FALSE(win->isPlaying());
}

TEST_F(AudioTest, DestroyCastlePlaysOncePerScene) {
    Frame();
    // Neither repeats within one frame nor a call after the sound has started may add a second
    // play.
    for (int i = 0; i < 3; ++i) audio->DestroyCastle();
    Frames(2);
    audio->DestroyCastle();
    Frames(2);
    EXPECT_EQ(AudioManager::PlayCounts()["DestroyCastle"], 1);
}

TEST_F(AudioTest, StoredSoundOnSkipsNamedPlaysAndStopsButNotTheDirectSources) {
    Frames(2);
    ff::AudioSource* background = SoundSource("Background");
    ASSERT_TRUE(background->isPlaying());
    // Set only after the music is running, so that the skipped Stop has something to leave
    // playing. This is a different key from "Sound", which the settings tests use.
    prefs.SetInt("soundOn", 1);
    audio->Stop("Background", 0.0f);
    audio->Play("Win", 0.0f);
    Frame();
    EXPECT_TRUE(background->isPlaying());
    EXPECT_EQ(AudioManager::PlayCounts()["Win"], 0);
    // A blow on a fort still starts the diamond sound.
    AgentAt(AtFort(0), 0);
    Frames(30);
    EXPECT_EQ(ui->diamonds, 1);
    EXPECT_TRUE(audio->diamondClip->isPlaying());
}

// Both values are held as the preferences store them: 0 is off, 1 is on.
struct Settings {
    int sound;
    int vibration;
};

class AudioSettingsTest : public test::BattleFixture, public ::testing::WithParamInterface<Settings> {
protected:
    void Prepare() override {
        prefs.SetInt("Sound", GetParam().sound);
        prefs.SetInt("Vibration", GetParam().vibration);
        ff::Haptics().SetEnabled(GetParam().vibration == 0);  // the first frame must set it
    }
};

// The stored settings are applied on the first frame; sound off still starts the music, silently, and
// switching sound on brings it in where it is instead of restarting it.
TEST_P(AudioSettingsTest, StoredSettingsAreAppliedOnTheFirstFrame) {
    const Settings s = GetParam();
    Frames(2);
    EXPECT_EQ(audio->soundVal, s.sound);
    EXPECT_EQ(audio->vibrateVal, s.vibration);
    EXPECT_EQ(ff::Haptics().Enabled(), s.vibration != 0);
    // The default of -1 tells a missing key from a stored 0.
    EXPECT_EQ(prefs.GetInt("Vibration", -1), s.vibration);
    EXPECT_EQ(prefs.GetInt("Sound", -1), s.sound);
    ff::AudioSource* background = SoundSource("Background");
    EXPECT_TRUE(background->isPlaying());
    EXPECT_EQ(background->mute, s.sound == 0);
    // Sound off mutes the music source alone; these three stay unmuted for all four settings.
    EXPECT_FALSE(audio->diamondClip->mute);
    EXPECT_FALSE(audio->burstSound->mute);
    EXPECT_FALSE(audio->coinCollect->mute);

    // A fight's death plays the success pattern only while vibration is on.
    SpawnEnemy(ff::Vec3(0, 0, 15.3f));
    Frame();
    AgentAt(ff::Vec3(0, 0, 15));
    Frames(25);
    EXPECT_EQ(Haptic(ff::HapticPattern::Success), s.vibration != 0 ? 1 : 0);

    audio->UnMute();
    EXPECT_FALSE(background->mute);
    EXPECT_TRUE(background->isPlaying());
    // Still one play after unmuting, which shows the music carried on and was not started afresh.
    EXPECT_EQ(AudioManager::PlayCounts()["Background"], 1);
    EXPECT_EQ(prefs.GetInt("Sound", -1), 1);
    audio->Mute();
    EXPECT_TRUE(background->mute);
    EXPECT_TRUE(background->isPlaying());
    EXPECT_EQ(prefs.GetInt("Sound", -1), 0);
    audio->VibrationToggleOff();
    EXPECT_FALSE(ff::Haptics().Enabled());
    EXPECT_EQ(prefs.GetInt("Vibration", -1), 0);
    EXPECT_EQ(audio->vibrateVal, s.vibration);  // the settings screen keeps what was read on creation
}

INSTANTIATE_TEST_SUITE_P(Stored, AudioSettingsTest,
                         ::testing::Values(Settings{1, 1}, Settings{0, 1}, Settings{1, 0}, Settings{0, 0}),
                         [](const auto& info) {
                             // Gives each case a readable, unique name built from letters and
                             // digits, such as Sound0Vibration1.
                             return "Sound" + std::to_string(info.param.sound) + "Vibration" +
                                    std::to_string(info.param.vibration);
                         });

}  // namespace
}  // namespace fortfall
