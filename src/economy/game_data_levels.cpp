// The level catalogue of the game-wide state: opening levels, the rotation of rated races and
// the bosses.
#include <algorithm>

#include "economy/gameplay_data.h"
#include "platform/app.h"
#include "platform/log.h"
#include "platform/random.h"
#include "shell/game_data.h"
#include "shell/preference_keys.h"

namespace vantrel {

namespace {

// The rotation walks the numbers 0 to 100; 101 is prime, so any jump from 1 to 9 visits them all.
constexpr int LEVEL_RING = 101;
// Nearly ten rounds of the ring. The limit ends the search when no level is open, or when a stored
// jump of 0 keeps it on one number; the choice then keeps the level it came with.
constexpr int MAX_ROTATION_STEPS = 1000;
constexpr int MAX_PLAYED_BOSS = 10;
// Trophies below the promotion mark from which the league's boss race is run.
constexpr int BOSS_RATING_MARGIN = 50;

// The remainder of a negative number is negative in C++, hence the second step: 2 - 5 = -3 becomes
// 98, and a jump of 5 from 98 leads back to 2.
int RingIndex(int x) {
  return (x % LEVEL_RING + LEVEL_RING) % LEVEL_RING;
}

// Levels whose pictures are not named after their number; nullptr means "by the rule".
struct LevelAssets {
  int level;
  const char* texture;
  const char* preview;
};
// Only the preview may be nullptr; the texture is returned without a test.
constexpr LevelAssets kLevelAssets[] = {
    {1, "Backgrounds/level6_bg", "level1preview"},
    {8, "Backgrounds/endlesssky", "level_earth_preview"},
    {9, "Backgrounds/level6_bg", "level9preview"},
    {10, "Backgrounds/space01", "level_space_preview"},
    {11, "Backgrounds/space02", "level_moon_preview"},
    {12, "Backgrounds/level4_bg", "level12preview"},
    {13, "Backgrounds/endlesssky", "level13preview"},
    {14, "Backgrounds/level7_bg", "level14preview"},
    {15, "Backgrounds/endlesssky", "level15preview"},
    {16, "Backgrounds/level6_bg", nullptr},
    {17, "Backgrounds/endlesssky", "level17preview"},
};

const LevelAssets* FindLevelAssets(int level) {
  for (const LevelAssets& a : kLevelAssets) {
    if (a.level == level) return &a;
  }
  return nullptr;
}

}  // namespace

int GameData::LevelLeagueRequired(int level) {
  return GameplayData::At(GameplayData::LevelLeagueRequired, level, 0);
}

// Marks each level the stored league allows as open and returns the lowest one that was not open
// before, or -1. Reaching league 2 opens levels 2 to 5, 16 and 17 in one call, yet only level 2 is
// reported when level 1 was open already.
int GameData::CheckOpenLevels(PreferenceStore& prefs) {
  int league = prefs.GetInt(PrefKeys::LEAGUE, PrefDefaults::LEAGUE);
  int result = -1;
  for (int level = 1; level <= GameplayData::LEVELS_COUNT; ++level) {
    if (LevelLeagueRequired(level) > league) continue;
    std::string key = PrefKeys::LevelOpen(level);
    if (result == -1 && prefs.GetInt(key, 0) == 0) result = level;
    prefs.SetInt(key, 1);
  }
  return result;
}

// Tries the tutorial, then a due boss race, then the rotation. The rotation's pick is not stored
// here: RatedRaceStarted does that, so asking again before the race starts gives the same level.
void GameData::ChooseNextLevel(PreferenceStore& prefs, LevelChoice& choice) {
  if (prefs.GetInt(PrefKeys::FINISHED_TUTORIAL, 0) == 0) {
    choice.level = 1;
    choice.boss_level = false;
    Log::Line("NextLevel = tutorial");
    return;
  }
  int league = prefs.GetInt(PrefKeys::LEAGUE, PrefDefaults::LEAGUE);
  int rating = prefs.GetInt(PrefKeys::RATING, 0);
  // CheckOpenLevels reports a level once, so a second call before the race clears this flag again.
  choice.new_level_unlocked = false;

  // A level that has just opened is the next stop of the rotation.
  int opened = CheckOpenLevels(prefs);
  if (opened != -1) {
    int jump = prefs.GetInt(PrefKeys::LEVEL_JUMP, PrefDefaults::LEVEL_JUMP);
    // Stored one jump back, so the first step of the rotation lands on the opened level: for level
    // 7 and a jump of 5, 2 is stored and 2 + 5 = 7. If a boss race comes first, the new level
    // still follows it, because boss races leave LAST_LEVEL alone.
    prefs.SetInt(PrefKeys::LAST_LEVEL, RingIndex(opened - jump));
    if (opened != 1) choice.new_level_unlocked = true;
  }

  // League 3 ends at 500 trophies, so its boss race is chosen from 450 on, and again on later
  // calls while the rating stays there.
  if (BossLevel(league) != 0 && rating + BOSS_RATING_MARGIN >= LeagueRating(league)) {
    choice.level = BossLevel(league);
    choice.boss_level = true;
    return;
  }

  int x = prefs.GetInt(PrefKeys::LAST_LEVEL, PrefDefaults::LAST_LEVEL);
  for (int step = 0; step < MAX_ROTATION_STEPS; ++step) {
    int jump = prefs.GetInt(PrefKeys::LEVEL_JUMP, PrefDefaults::LEVEL_JUMP);
    x = RingIndex(x + jump);
    // Level 1 is the tutorial and not part of the rotation. Numbers without a level have no open
    // flag and are stepped over too: from 2 with a jump of 5, in league 2, the walk passes 7 and
    // 12 and stops at 17.
    if (x == 1 || prefs.GetInt(PrefKeys::LevelOpen(x), 0) == 0) continue;
    choice.level = x;
    choice.boss_level = false;
    Log::Info("NextLevel={}, LevelJump={}", x, jump);
    return;
  }
}

void GameData::ChooseNextLevel() {
  // Starts from the current fields because some paths leave part of the choice untouched; the
  // tutorial, for one, does not set new_level_unlocked.
  LevelChoice choice{_level, _boss_level, _new_level_unlocked};
  ChooseNextLevel(app().prefs(), choice);
  _level = choice.level;
  _boss_level = choice.boss_level;
  _new_level_unlocked = choice.new_level_unlocked;
}

void GameData::RatedRaceStarted(PreferenceStore& prefs, int level, bool boss_level) {
  if (boss_level) {
    std::string key = PrefKeys::PlayedBoss(prefs.GetInt(PrefKeys::LEAGUE, PrefDefaults::LEAGUE));
    prefs.SetInt(key, std::min(prefs.GetInt(key, 0) + 1, MAX_PLAYED_BOSS));
    return;
  }
  prefs.SetInt(PrefKeys::LAST_LEVEL, level);
  // The jump changes only at level 2, so between two visits there the walk keeps one step size and
  // can reach each number of the ring.
  if (level != 2) return;
  // The first race on level 2 keeps the default jump; each later one draws a new one.
  prefs.SetInt(PrefKeys::LEVEL_JUMP, prefs.HasKey(PrefKeys::LEVEL_JUMP) ? Random::Range(1, 10)
                                                                        : PrefDefaults::LEVEL_JUMP);
}

// The boss tables end at league 9; higher leagues get the fallback 0, which ChooseNextLevel takes
// as no boss.
int GameData::BossLevel(int league) {
  return GameplayData::At(GameplayData::BossLevel, league, 0);
}

std::string GameData::BossName(int league) {
  // "NoName" is for leagues outside the table; a league inside it without a boss gives an empty
  // name.
  return std::string(GameplayData::At(GameplayData::BossName, league, std::string_view("NoName")));
}

int GameData::BossSkin(int league) {
  return GameplayData::At(GameplayData::BossSkin, league, 0);
}

int GameData::BossHand(int league) {
  return GameplayData::At(GameplayData::BossHand, league, 0);
}

int GameData::BossRope(int league) {
  return GameplayData::At(GameplayData::BossRope, league, 0);
}

std::string GameData::LevelTextureAssetString(int level) {
  if (const LevelAssets* a = FindLevelAssets(level)) return a->texture;
  return "Backgrounds/level" + std::to_string(level) + "_bg";
}

std::string GameData::LevelPreviewAssetString(int level) {
  const LevelAssets* a = FindLevelAssets(level);
  if (a && a->preview) return a->preview;
  // Levels 8 to 15 and 17 have previews in the table, so this catches numbers from 18 up. Level 16
  // goes on to the naming rule.
  if (level > 7 && level != 16) return "level2preview";
  return "level" + std::to_string(level) + "preview";
}

void GameData::RemoveOldLevels(PreferenceStore& prefs) {
  // CheckOpenLevels does not open it again, since level 6 asks for league 999.
  prefs.SetInt(PrefKeys::LevelOpen(6), 0);
}

}  // namespace vantrel
