// The daily mission on the play tab, the reward dialog that pays prizes coins first, then gems,
// and the payout of a rewarded ad watched to its end.
#include <algorithm>
#include <cstdint>
#include <limits>

#include "economy/gameplay_data.h"
#include "menus/main_menu_script.h"
#include "platform/ads/ad_service.h"
#include "platform/animation/animator.h"
#include "platform/app.h"
#include "platform/game_object.h"
#include "platform/log.h"
#include "platform/preference_store.h"
#include "platform/random.h"
#include "platform/scene.h"
#include "platform/ui/graphic.h"
#include "platform/ui/text.h"
#include "shell/game_audio_script.h"
#include "shell/game_data.h"
#include "shell/preference_keys.h"

namespace vantrel {

namespace {

// Scene path prefix that Path() puts in front of a tail, so Path("HandClick") names
// Panels/PlayPanel/Mission/HandClick.
constexpr std::string_view MISSION = "Panels/PlayPanel/Mission/";
// Seconds in a day. Dividing the server clock by it gives the day number that missions and the
// daily gems are keyed on.
constexpr std::int32_t DAY = 86400;
constexpr double EXPLAIN_SECONDS = 2.5;

// Null while there is no GameData, so each caller tests the result before playing a sound.
GameAudioScript* Sounds() {
  GameData* g = GameData::game_data;
  return g ? g->_audio_script : nullptr;
}

// Adds in 64 bits and clamps to 0..2147483647, so a wallet cannot wrap negative: 2147483000 + 1000
// gives 2147483647. With 0 as the second term it just narrows a 64-bit amount.
int Sum(std::int64_t a, std::int64_t b) {
  std::int64_t s = a + b;
  return static_cast<int>(std::clamp<std::int64_t>(s, 0, std::numeric_limits<std::int32_t>::max()));
}

std::string Path(std::string_view tail) {
  return std::string(MISSION) + std::string(tail);
}

}  // namespace

// Progress lives both in the preferences and in _mission_state, so both are reset together.
// CLAIMED_MISSION is left alone: the hand hint does not come back with each new mission.
void MainMenuScript::NewMission(int today) {
  PreferenceStore& prefs = app().prefs();
  prefs.SetInt(PrefKeys::MISSION_DAY, today);
  prefs.SetInt(PrefKeys::MISSION_STATE, 0);
  _mission_state = 0;
  if (GameData* g = GameData::game_data) g->_previous_mission_state = 0;
  prefs.SetInt(PrefKeys::GOT_MISSION_PRIZE, 0);
}

// Runs every frame from Update(). It starts the first mission, shows progress while the prize is
// open, and counts down once the prize is taken. A mission whose prize is not taken never expires;
// its progress carries over to later days.
void MainMenuScript::UpdateMission() {
  GameObject* badge = Find(Path("Mission"));
  if (!badge) return;
  PreferenceStore& prefs = app().prefs();
  GameData* g = GameData::game_data;
  std::int32_t server = g ? g->ServerTime() : 0;
  // A clock below one day is no clock: nothing starts or renews without it.
  bool known = server >= DAY;
  // Whole days on the server clock: 172900 / 86400 is day 2.
  int today = server / DAY;
  // Day 0 means no mission was ever started. It cannot be a real mission day, because a known
  // clock gives at least day 1.
  if (prefs.GetInt(PrefKeys::MISSION_DAY, 0) == 0) {
    if (!known) {
      badge->SetActive(false);
      return;
    }
    NewMission(today);
  }
  badge->SetActive(true);
  bool complete = _mission_state >= GameplayData::MISSION_RACES;
  // The hand points at the badge until MissionClicked() sets CLAIMED_MISSION and hides it.
  if (complete && prefs.GetInt(PrefKeys::CLAIMED_MISSION, 0) == 0) {
    if (GameObject* hand = Find(Path("HandClick"))) hand->SetActive(true);
  }
  GameObject* shine = badge->FindChild("Shine");
  if (complete && prefs.GetInt(PrefKeys::GOT_MISSION_PRIZE, 0) == 1) {
    // Without a clock neither the countdown nor the renewal can be decided, so the badge is
    // hidden.
    if (!known) {
      badge->SetActive(false);
      return;
    }
    if (today == prefs.GetInt(PrefKeys::MISSION_DAY, 0)) {
      if (shine) shine->SetActive(false);
      // Seconds to the next day boundary. At server time 172900 on day 2 this is 172800 + 86400 -
      // 172900 = 86300.
      int left = today * DAY + DAY - server;
      SetText(Path("Mission/RacesProgressText"), GameData::TimeLeftString(left, true));
      if (left < 0) badge->SetActive(false);
      return;
    }
    NewMission(today);
    // NewMission() has just zeroed _mission_state, so the flag read earlier is stale and would
    // leave the shine on beside a count of 0.
    complete = false;
  }
  SetText(Path("Mission/RacesProgressText"),
          std::to_string(_mission_state) + "/" + std::to_string(GameplayData::MISSION_RACES));
  if (shine) shine->SetActive(complete);
}

// An unfinished mission or a prize already taken only pops the explaining bubble. Otherwise the
// choice dialog opens, and PrizeBonusLevel() or PrizeReward() settles it.
void MainMenuScript::MissionClicked() {
  if (_leaving) return;
  PreferenceStore& prefs = app().prefs();
  bool complete = _mission_state >= GameplayData::MISSION_RACES;
  auto explain = [this](const char* text) {
    SetText(Path("MissionExplain/Text"), text);
    if (auto* s = Sounds()) s->Popup();
    GameObject* bubble = Find(Path("MissionExplain"));
    if (!bubble) return;
    bubble->SetActive(true);
    Trigger(Path("MissionExplain"), "Pop");
    // The bubble says its line and goes.
    StartRoutine(
        [](GameObject* b, App& app) -> Routine {
          // The bubble and the app are parameters because those are kept in the coroutine frame;
          // captures would die with the temporary lambda. Unscaled time keeps the wait the same
          // length whatever the game's time scale.
          double start = app.time().unscaled_time;
          while (app.time().unscaled_time - start < EXPLAIN_SECONDS)
            co_await NextFrame();
          b->SetActive(false);
        }(bubble, app()),
        "MissionExplain");
  };
  if (!complete) return explain("WIN RACES FOR A REWARD!");
  if (prefs.GetInt(PrefKeys::GOT_MISSION_PRIZE, 0) == 1) return explain("TIME TO NEXT MISSION");
  if (GameObject* hand = Find(Path("HandClick"))) hand->SetActive(false);
  // This records only that the dialog was opened. GOT_MISSION_PRIZE marks the prize as taken, so a
  // player who closes the dialog can click the badge again, with a newly drawn bonus level.
  prefs.SetInt(PrefKeys::CLAIMED_MISSION, 1);
  if (auto* s = Sounds()) s->Popup();
  _bonus_level = RandomBonusLevel();
  if (GameObject* preview = Find("SubMenus/ChooseRewardMenu/Board/Bonus/LevelPreview")) {
    if (auto* image = preview->GetComponent<UIImage>())
      image->sprite = LevelPreviewAssetString(_bonus_level);
  }
  // What the prize would pay, shown beside the choice.
  int gems = MISSION_PRIZE_GEMS * (1 + GameData::PrestigeBoost(prefs));
  // Widened to 64 bits before the multiplication so that it cannot overflow an int. PrizeReward()
  // repeats both formulas, so a change here must be made there too or the dialog shows a wrong
  // prize.
  std::int64_t coins =
      static_cast<std::int64_t>(GameData::CoinNumberValue(GameData::TotalPrestigeLevel(prefs))) *
      1000;
  SetText("SubMenus/ChooseRewardMenu/Board/Prize/CoinsText",
          GameData::IntToString(Sum(coins, 0), true));
  SetText("SubMenus/ChooseRewardMenu/Board/Prize/GemsText", std::to_string(gems));
  OpenPopup("ChooseRewardMenu", "Pop", false);
}

int MainMenuScript::RandomBonusLevel() {
  static constexpr int LEVELS[5] = {2, 3, 4, 5, 16};
  // Relies on an exclusive upper bound: the indices are 0 to 4.
  return LEVELS[Random::Range(0, 5)];
}

void MainMenuScript::PrizeBonusLevel() {
  GameData* g = GameData::game_data;
  if (!g || _leaving || g->_loading_scene) return;
  g->AnalyticsEvent(GameData::AnalyticsType::Complete, "MissionRewardBonusLevel", "", 0);
  // The prize counts as taken before the scene loads, so the outcome of the bonus race does not
  // bring the choice back.
  app().prefs().SetInt(PrefKeys::GOT_MISSION_PRIZE, 1);
  if (auto* s = Sounds()) s->Popup();
  g->_level = _bonus_level;
  g->_boss_level = false;
  g->_game_mode = GameData::GameMode::Bonus;
  g->_user_map = false;
  _leaving = true;
  g->LoadScene("MainScene");
}

void MainMenuScript::PrizeReward() {
  GameData* g = GameData::game_data;
  PreferenceStore& prefs = app().prefs();
  // The flag is tested again here so that a second click cannot pay twice.
  if (_leaving || prefs.GetInt(PrefKeys::GOT_MISSION_PRIZE, 0) == 1) return;
  if (g) g->AnalyticsEvent(GameData::AnalyticsType::Complete, "MissionRewardPrize", "", 0);
  ClosePopup("ChooseRewardMenu", false);
  int gems = MISSION_PRIZE_GEMS * (1 + GameData::PrestigeBoost(prefs));
  std::int64_t coins =
      static_cast<std::int64_t>(GameData::CoinNumberValue(GameData::TotalPrestigeLevel(prefs))) *
      1000;
  // Taken and waiting in one step: the dialog pays it even after a restart.
  prefs.SetInt(PrefKeys::GOT_MISSION_PRIZE, 1);
  // The prize is added to what already waits, so an uncollected earlier reward is not lost.
  SetWaitingReward(Sum(_reward_player_coins, coins), Sum(_reward_player_gems, gems));
  RewardPlayer();
}

void MainMenuScript::CloseChooseRewardClicked() {
  ClosePopup("ChooseRewardMenu", true);
}

// Keeps the fields and the stored keys in step; change the waiting amounts through here. Negative
// amounts become 0, and a zero amount deletes its key, which Start() reads back as 0.
void MainMenuScript::SetWaitingReward(int coins, int gems) {
  _reward_player_coins = std::max(coins, 0);
  _reward_player_gems = std::max(gems, 0);
  PreferenceStore& prefs = app().prefs();
  auto keep = [&prefs](std::string_view key, int value) {
    if (value > 0) {
      prefs.SetInt(key, value);
    } else if (prefs.HasKey(key)) {
      prefs.DeleteKey(key);
    }
  };
  keep(PrefKeys::REWARD_WAITING_COINS, _reward_player_coins);
  keep(PrefKeys::REWARD_WAITING_GEMS, _reward_player_gems);
}

void MainMenuScript::RewardPlayer() {
  if (_reward_player_coins <= 0 && _reward_player_gems <= 0) return;
  GameObject* menu = Find("SubMenus/RewardMenu");
  if (!menu) return;
  // The sound plays only when the dialog was closed, so moving on from one currency to the next
  // does not repeat it.
  if (!menu->active_self())
    if (auto* s = Sounds()) s->LevelUp();
  OpenPopup("RewardMenu", "Pop", false);
  bool coins = _reward_player_coins > 0;
  if (GameObject* o = menu->Find("Board/RewardImageCoins")) o->SetActive(coins);
  if (GameObject* o = menu->Find("Board/RewardImageGems")) o->SetActive(!coins);
  SetText("SubMenus/RewardMenu/Board/Text", coins
                                                ? GameData::IntToString(_reward_player_coins, true)
                                                : std::to_string(_reward_player_gems));
}

// Pays one currency per click, the one whose picture is showing, and reopens the dialog while the
// other still waits. With 500 coins and 20 gems the first click pays 500 and the second pays 20.
void MainMenuScript::CollectRewardClicked() {
  GameObject* menu = Find("SubMenus/RewardMenu");
  if (!menu || !menu->active_self()) return;
  PreferenceStore& prefs = app().prefs();
  GameData* g = GameData::game_data;
  GameObject* gems_image = menu->Find("Board/RewardImageGems");
  GameObject* coins_image = menu->Find("Board/RewardImageCoins");
  // The amount and its removal from the waiting reward land in the same save.
  if (gems_image && gems_image->active_self() && _reward_player_gems > 0) {
    if (auto* s = Sounds()) s->Purchase();
    prefs.SetInt(PrefKeys::GEMS, Sum(prefs.GetInt(PrefKeys::GEMS, 0), _reward_player_gems));
    Log::Info("Reward collected: {} gems", _reward_player_gems);
    // The log line and the flying icons read the amount, so they come before SetWaitingReward()
    // clears it.
    FlyFrom("SubMenus/RewardMenu/Board/RewardImageGems", 0, _reward_player_gems);
    SetWaitingReward(_reward_player_coins, 0);
  } else if (coins_image && coins_image->active_self() && _reward_player_coins > 0) {
    if (auto* s = Sounds()) s->Purchase();
    prefs.SetInt(PrefKeys::MONEY, Sum(prefs.GetInt(PrefKeys::MONEY, 0), _reward_player_coins));
    Log::Info("Reward collected: {} coins", _reward_player_coins);
    FlyFrom("SubMenus/RewardMenu/Board/RewardImageCoins", _reward_player_coins, 0);
    SetWaitingReward(0, _reward_player_gems);
  }
  if (g && g->_update_money) g->_update_money();
  if (_reward_player_coins > 0 || _reward_player_gems > 0) {
    RewardPlayer();
    return;
  }
  ClosePopup("RewardMenu", false);
}

// Extends the boost on every call but grants gems only on the first call of a server day. With an
// unknown clock the gems are 0 and the stored day stays as it was.
int MainMenuScript::PrestigeReward(PreferenceStore& prefs, std::int32_t server_time,
                                   std::int64_t now) {
  int gems = 0;
  // The day is the server's: a device clock moved either way earns nothing more.
  if (server_time >= DAY) {
    int day = server_time / DAY;
    if (day != prefs.GetInt(PrefKeys::LAST_REWARD_DAY, 0)) {
      prefs.SetInt(PrefKeys::LAST_REWARD_DAY, day);
      gems = DAILY_AD_GEMS;
    }
  }
  GameData::ExtendPrestigeBoost(prefs, now);
  return gems;
}

void MainMenuScript::PrestigeReward() {
  GameData* g = GameData::game_data;
  if (!g) return;
  // Overwrites the gem amount, so CheckForReward() must call this before it reads the amounts.
  g->_reward_ad_gems = PrestigeReward(app().prefs(), g->ServerTime(), GameData::DeviceTime());
}

void MainMenuScript::CheckForReward() {
  GameData* g = GameData::game_data;
  if (!g) return;
  PreferenceStore& prefs = app().prefs();
  if (g->_received_reward) {
    // Cleared first, so the next frame does not pay the same ad again.
    g->_received_reward = false;
    PrestigeReward();
    int coins = g->_reward_ad_coins;
    int gems = g->_reward_ad_gems;
    g->_reward_ad_coins = 0;
    g->_reward_ad_gems = 0;
    Log::Info("Rewarded ad paid: boost, {} coins, {} gems", coins, gems);
    // The payout moves from the pending reward into the dialog's waiting reward in one save.
    SetWaitingReward(Sum(_reward_player_coins, coins), Sum(_reward_player_gems, gems));
    prefs.DeleteKey(PrefKeys::PENDING_AD_REWARD);
    prefs.DeleteKey(PrefKeys::PENDING_AD_COINS);
    prefs.DeleteKey(PrefKeys::PENDING_AD_GEMS);
    prefs.Save();
    UpdatePrestige();
    RewardPlayer();
    return;
  }
  // A failed or skipped ad is reported only once it has left the screen. Resetting the outcome
  // keeps the message from opening every frame.
  if (g->_reward_ad_outcome != GameData::RewardAdOutcome::None && !g->_running_reward_ad &&
      !(g->_ad_service && g->_ad_service->IsShowingAd())) {
    bool skipped = g->_reward_ad_outcome == GameData::RewardAdOutcome::Skipped;
    g->_reward_ad_outcome = GameData::RewardAdOutcome::None;
    g->OpenDialogBox(skipped ? "The video was closed before its end, so it earned no reward."
                             : "No video is ready right now. Please try again later.",
                     false);
    if (auto* s = Sounds()) s->Error();
  }
}

}  // namespace vantrel
