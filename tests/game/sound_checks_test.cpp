// A scene whose sounds name a clip the game does not have is refused by the scene check, one line per
// sound, naming where it is and what it asked for. The shipped scenes pass it
// (ScenarioTest.EveryManifestSceneLoads).
#include "BattleFixture.h"
#include "game/presentation/SoundChecks.h"

namespace fortfall {
namespace {

class SoundChecksTest : public test::BattleFixture {};

TEST_F(SoundChecksTest, EverySoundOfTheSceneNamesAClipOfTheLibrary) {
    EXPECT_EQ(CheckSounds(*scene), std::vector<std::string>{});

    audio->sounds[1].clip = "Clik";
    audio->burstSound->clip = "FightBust";
    ff::GameObject* effect = Template("Firework");
    Make("Bang", &effect->transform())->AddComponent<ff::AudioSource>()->clip = "Bang";
    Make("Quiet")->AddComponent<ff::AudioSource>();  // no clip: plays nothing, asks for nothing

    const std::vector<std::string> problems = CheckSounds(*scene);
    ASSERT_EQ(problems.size(), 3u);
    const std::string& name = audio->sounds[1].name;
    EXPECT_EQ(problems[0], "Managers/" + audio->burstSound->gameObject().name +
                               ": sound source plays \"FightBust\", which is no clip of the game");
    EXPECT_EQ(problems[1], "Managers: sound \"" + name + "\" plays \"Clik\", which is no clip of the game");
    EXPECT_EQ(problems[2], "Firework/Bang: sound source plays \"Bang\", which is no clip of the game");
}

}  // namespace
}  // namespace fortfall
