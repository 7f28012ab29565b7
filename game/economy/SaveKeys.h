// Every key of the preference store the game reads or writes. These literals and their value types are
// the saved data format: changing one loses the player's progress.
#pragma once

#include <string>
#include <string_view>

namespace fortfall::SaveKeys {

// Fixed keys (type, default on read).
inline constexpr std::string_view Loading = "Loading";              // int, 0: 1 once the long loading screen ran this launch
inline constexpr std::string_view TotalCoin = "TotalCoin";          // float, 0: the coin total
inline constexpr std::string_view TotalDiamond = "TotalDiamond";    // int, 0: the diamond total
inline constexpr std::string_view Coin = "Coin";                    // int: coins of the current battle (never read)
inline constexpr std::string_view Diamond = "Diamond";              // int: diamonds of the current battle (never read)
inline constexpr std::string_view Level = "Level";                  // int: level counter after a win (never read)
inline constexpr std::string_view LevelCount = "LevelCount";        // int, 0: level index within the biome
inline constexpr std::string_view Biome = "Biome";                  // int, 0: the current biome
inline constexpr std::string_view LoadNextBiome = "LoadNextBiome";  // int, 0
inline constexpr std::string_view CurrentCastle = "CurrentCastle";  // int, 0: home castle under construction
inline constexpr std::string_view FillBase = "FillBase";            // int, 0: 1 opens the fill panel at home
inline constexpr std::string_view Cannon = "Cannon";                // int, 0: selected cannon shopId
inline constexpr std::string_view Champion = "Champion";            // int, 0: selected champion shopId
inline constexpr std::string_view Mob = "Mob";                      // int, 0: selected mob shopId
inline constexpr std::string_view MobToUnlock = "MobToUnlock";      // int, 0: unlock steps taken
inline constexpr std::string_view Sound = "Sound";                  // int, 1: sound on
inline constexpr std::string_view Vibration = "Vibration";          // int, 1: haptics on
inline constexpr std::string_view SoundOn = "soundOn";              // int, 0: named sounds skipped while 1
inline constexpr std::string_view CastleStrenght = "CastleStrenght";  // float, 100: castle strength on the HUD
inline constexpr std::string_view Consent = "Consent";              // int, 0: local consent accepted
inline constexpr std::string_view TestLevel = "TestLevel";          // int, 0: level layout in test mode

// Composed keys join a scene object's name with a literal or a decimal number, with no separator.
inline constexpr std::string_view MyLevelSuffix = "MyLevel";          // shop item name + "MyLevel": int, 0
inline constexpr std::string_view UnlockValueSuffix = "UnlockValue";  // shop item name + "UnlockValue": int, 0
inline constexpr std::string_view MoveValuePrefix = "MoveValue";      // "MoveValue" + painter name: float

inline std::string Join(std::string_view name, std::string_view literal) {
    std::string key(name);
    key += literal;
    return key;
}
inline std::string Join(std::string_view name, int number) { return std::string(name) + std::to_string(number); }

// Castle name: the castle's current part (int, 0). Castle name + part index: that part's damage (int, 200).
// Castle part name: 1 once taken (int, 0). Overlay name: 1 once painted (int, 0).
inline std::string ItemLevel(std::string_view itemName) { return Join(itemName, MyLevelSuffix); }
inline std::string ItemUnlock(std::string_view itemName) { return Join(itemName, UnlockValueSuffix); }
inline std::string PartDamage(std::string_view castleName, int part) { return Join(castleName, part); }
inline std::string PainterHeight(std::string_view painterName) { return Join(MoveValuePrefix, painterName); }

inline constexpr int DefaultPartDamage = 200;

}  // namespace fortfall::SaveKeys
