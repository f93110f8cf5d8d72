// The league panel of the play tab and its animation after a race: the bar grows towards the new
// rating, trophies fly into the badge, the badge changes at the league's target, and a chest
// won in the race flies into its slot.
#include <algorithm>
#include <cmath>

#include "economy/loot_box_data.h"
#include "menus/flying_icon_script.h"
#include "menus/main_menu_script.h"
#include "menus/play_menu_script.h"
#include "platform/animation/animator.h"
#include "platform/app.h"
#include "platform/audio/audio_source.h"
#include "platform/game_object.h"
#include "platform/random.h"
#include "platform/resources/resources.h"
#include "platform/scene.h"
#include "platform/ui/graphic.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/text.h"
#include "shell/game_audio_script.h"
#include "shell/game_data.h"
#include "shell/preference_keys.h"

namespace vantrel {

namespace {

// Ends with a slash so that child names can be appended directly.
constexpr std::string_view LEAGUE = "Panels/PlayPanel/League/";
constexpr float TROPHY_POWER = GameData::GEMS_COINS_START_VELOCITY_POWER;

// An object that is missing or has no rectangle gives (0, 0), which FlyLootbox takes to mean "no
// position yet".
Vec2 ScreenCenterOf(GameObject* o) {
  auto* rt = o ? o->GetComponent<RectTransform>() : nullptr;
  return rt ? rt->ScreenCenter() : Vec2{};
}

}  // namespace

// A target of 0 marks a league without one, and then the rating stands alone. With a target of
// 400, a rating of 350 reads "350/400".
std::string MainMenuScript::RatingLeagueText(int league, int rating) {
  int target = GameData::LeagueRating(league);
  return target == 0 ? std::to_string(rating)
                     : std::to_string(rating) + "/" + std::to_string(target);
}

// The previous league's target is this league's floor. With a floor of 400 and a target of 800, a
// rating of 500 gives 0.25. A rating under the floor gives 0, while one above the target gives
// more than 1.
float MainMenuScript::LeagueProgress(int league, int rating) {
  float floor = static_cast<float>(GameData::LeagueRating(league - 1));
  float target = static_cast<float>(GameData::LeagueRating(league));
  if (target <= floor) return 1.0f;  // the last league has no target: the bar stays full
  return std::max((static_cast<float>(rating) - floor) / (target - floor), 0.0f);
}

// Draws any pair of league and rating, stored or not, so the animation can call it each frame with
// values in between.
void MainMenuScript::UpdateLeagueView(int league, int rating) {
  std::string base(LEAGUE);
  SetText(base + "LeagueRatingText", RatingLeagueText(league, rating));
  if (GameObject* badge = Find(base + "League")) {
    if (auto* image = badge->GetComponent<UIImage>()) image->sprite = GameData::LeagueAsset(league);
  }
  SetText(base + "LeagueText/LeagueText", GameData::LeagueName(league));
  if (GameObject* bar = Find(base + "Bar/BarMask")) {
    if (auto* image = bar->GetComponent<UIImage>()) {
      image->fill_amount = BarFill(LeagueProgress(league, rating));
    }
  }
}

void MainMenuScript::LeagueAnimation(bool disable_animation) {
  GameData* g = GameData::game_data;
  int won = g ? g->_new_lootbox_index : -1;
  if (PlayMenuScript::_play_panel) PlayMenuScript::_play_panel->UpdateAllLootboxStates(won);
  // Two routines at once would both write the rating and the bar, so the running one is stopped
  // first. It has no effect on a chest already in flight, which has its own routine.
  if (_league_routine) StopRoutine(_league_routine);
  _league_routine = StartRoutine(LeagueAnimationRoutine(disable_animation), "LeagueAnimation");
}

void MainMenuScript::ShowNextLevelCard(bool shine) {
  GameObject* card = Find("Panels/PlayPanel/NextLevel");
  if (!card) return;
  // Tells LeagueAnimationRoutine that the card is done, so it pops at most once in a run.
  _next_level_shown = true;
  card->SetActive(true);
  if (auto* a = card->GetComponent<Animator>()) {
    a->set_enabled(true);
    a->SetTrigger("Pop");
  }
  if (shine) {
    for (const char* child : {"Shine", "Confetti", "LevelUnlockedText"}) {
      if (GameObject* o = card->FindChild(child)) o->SetActive(true);
    }
  }
  NextLevelAnimationEnd();
}

// Waits for a clear screen, takes the old and new values, counts from one to the other and ends on
// the stored ones. With the animation disabled, or no change in rating, the counting is skipped
// and only the final state is drawn.
Routine MainMenuScript::LeagueAnimationRoutine(bool disable_animation) {
  GameData* g = GameData::game_data;
  PreferenceStore& prefs = app().prefs();
  // The chest won in the race, taken before anything waits.
  int slot = g ? g->_new_lootbox_index : -1;
  while (!_fade_in_ended)
    co_await NextFrame();
  // One clock, started after the fade, limits the waits for ads, dialogs and trophies together:
  // time spent under an ad leaves less for the others.
  double t0 = app().time().unscaled_time;
  auto waited_enough = [this, t0] { return app().time().unscaled_time - t0 >= AD_WAIT_SECONDS; };
  // Not under an ad nor a dialog.
  while (g &&
         (g->_interstitial_ad_showing ||
          (g->_interstitial_ad_transform && g->_interstitial_ad_transform->active_self())) &&
         !waited_enough())
    co_await NextFrame();
  while (AnyPopupOpen() && !waited_enough())
    co_await NextFrame();
  // From the previous values to the stored ones; the stored ones are next time's start.
  if (g) g->_previous_mission_state = prefs.GetInt(PrefKeys::MISSION_STATE, 0);
  int r1 = prefs.GetInt(PrefKeys::RATING, 0);
  int l1 = prefs.GetInt(PrefKeys::LEAGUE, PrefDefaults::LEAGUE);
  int r0 = g ? g->_previous_rating : 0;
  int l0 = g ? g->_previous_league : 0;
  // Both at zero means no earlier values are known. Starting from the stored ones makes the change
  // zero, so the first visit doesn't count up from nothing.
  if (r0 == 0 && l0 == 0) r0 = r1, l0 = l1;
  int previous_level = g ? g->_previous_multiplayer_level : 0;
  if (g) {
    // Stored before the animation plays, so a run that is stopped and started again doesn't replay
    // the same change.
    g->_previous_rating = r1;
    g->_previous_league = l1;
    g->_previous_multiplayer_level = g->_level;
  }
  // True from the start when there is no new level to present, which turns off all the later calls
  // that would show the card.
  _next_level_shown = previous_level == 0 || (g && previous_level == g->_level);
  bool new_level = g && g->_new_level_unlocked;
  // Trophies fly in on a rise; the badge sounds up or down.
  float growth = 0.0f;
  if (r1 > r0) {
    // Has to be cleared before the call, because FlyTrophies sets it itself when it can't fly
    // anything.
    _flying_trophy_arrived = false;
    FlyTrophies();
    if (!disable_animation) {
      while (!_flying_trophy_arrived && !waited_enough())
        co_await NextFrame();
    }
    growth = RATING_UP_SECONDS;
  } else if (r1 < r0) {
    growth = RATING_DOWN_SECONDS;
  }
  if (growth > 0.0f && !disable_animation) {
    GameObject* badge = Find(std::string(LEAGUE) + "League");
    if (badge) {
      AudioSource* source = badge->GetComponent<AudioSource>();
      if (!source) source = &badge->AddComponent<AudioSource>();
      source->clip = r1 > r0 ? _rating_up_sound : _rating_down_sound;
      source->volume = r1 > r0 ? 0.15f : 0.35f;
      source->Play();
      if (auto* a = badge->GetComponent<Animator>()) a->SetTrigger("PopAndBackWeakest");
    }
  }
  if (disable_animation) growth = 0.0f;
  // The won chest flies into its slot meanwhile.
  if (slot >= 0) StartRoutine(FlyLootbox(slot), "FlyLootbox");
  // The bar counts towards the new rating; the badge changes at the league's target.
  float t = 0.0f;
  bool target_reached = false;
  while (growth > 0.0f) {
    t = std::min(t + static_cast<float>(app().time().unscaled_delta_time), growth);
    // Linear in time: from 380 to 420, half of the growth time shows 400. As t is capped at
    // growth, the last pass lands on the new rating.
    int shown = static_cast<int>(static_cast<float>(r0) + (r1 - r0) * (t / growth));
    int target = GameData::LeagueRating(l0);
    // The target is that of the old league. If it is 400 in the example above, the new badge
    // appears at the halfway point. While the count stays below it the old badge remains, so a
    // drop to a lower league shows only with the final update.
    int league = target != 0 && shown >= target ? l1 : l0;
    UpdateLeagueView(league, shown);
    // Within one league the card comes halfway through; when the league changes it waits for the
    // target, so that the two effects go together.
    if (!_next_level_shown && t / growth > 0.5f && l0 == l1) ShowNextLevelCard(new_level);
    // The count stays above the target on later frames, so the flag keeps the sound and the pops
    // to a single time.
    if (!target_reached && target != 0 && shown >= target) {
      target_reached = true;
      Trigger(std::string(LEAGUE) + "League", "PopAndBack");
      Trigger(std::string(LEAGUE) + "LeagueText", "PopAndBack");
      if (g && g->_audio_script) g->_audio_script->LevelUp();
      if (GameData::LeaguePrestigeLevelBonus(l0) != GameData::LeaguePrestigeLevelBonus(l1)) {
        SetText("MainMenuButtons/PrestigeButton/PrestigeLevel",
                std::to_string(GameData::TotalPrestigeLevel(prefs) + 1));
        Trigger("MainMenuButtons/PrestigeButton", "PopAndBack");
      }
      if (!_next_level_shown) ShowNextLevelCard(new_level);
    }
    if (t >= growth) break;
    co_await NextFrame();
  }
  // Whatever happened, the panel ends on the stored values.
  if (!_next_level_shown) ShowNextLevelCard(false);
  UpdatePrestige();
  UpdateLeagueView(l1, r1);
  if (g) g->_new_level_unlocked = false;
}

void MainMenuScript::FlyTrophies() {
  GameObject* layer = Find("MainMenuButtons/FlyingTrophies");
  GameObject* from = Find("Panels/PlayPanel/NextLevel/PlayLevel/Play");
  GameObject* to = Find(std::string(LEAGUE) + "TrophyIcon");
  if (!layer || !from || !to) {
    // Reports an arrival although nothing flies, or the caller would wait out its whole time
    // limit.
    _flying_trophy_arrived = true;
    return;
  }
  Vec2 a = FlyingIconScript::ToLayer(*layer, ScreenCenterOf(from));
  Vec2 b = FlyingIconScript::ToLayer(*layer, ScreenCenterOf(to));
  for (std::size_t i = 0; i < layer->child_count(); ++i) {
    auto* icon = layer->child(i).GetComponent<FlyingIconScript>();
    if (!icon) continue;
    Vec2 direction{Random::Range(-1.0f, 1.0f), Random::Range(-1.0f, 1.0f)};
    // A vector this short has no usable direction, and dividing by its length could mean dividing
    // by zero. Straight up is used instead.
    if (direction.Length() < 0.01f) direction = {0, 1};
    direction = direction * (1.0f / direction.Length());
    icon->_from = a;
    icon->_to = b;
    icon->_start_velocity = direction * Random::Range(0.5f * TROPHY_POWER, 0.75f * TROPHY_POWER);
    icon->_end_velocity = {};
    icon->_start_scale = icon->_end_scale = 0.6f;
    icon->_fly_seconds = Random::Range(0.7f, 1.3f);
    // Each trophy sets the same flag, so the first to land ends the wait. Flight times are drawn
    // from 0.7 to 1.3 seconds, and the rest land while the bar is already moving.
    icon->arrived = [this] { _flying_trophy_arrived = true; };
    icon->Fly();
  }
}

// Flies the chest to its slot and then refreshes the slot. If a piece of the flight is missing,
// the refresh, the effects and the sound still follow at once.
Routine MainMenuScript::FlyLootbox(int slot) {
  GameObject* layer = Find("MainMenuButtons/FlyingTrophies");
  GameObject* chest = Find("MainMenuButtons/FlyingLootbox");
  GameObject* from = Find("Panels/PlayPanel/NextLevel/PlayLevel/Play");
  GameObject* to =
      Find("Panels/PlayPanel/LootBoxes/MenuLootBox" + std::to_string(slot) + "/Locked/Box");
  auto* icon = chest ? chest->GetComponent<FlyingIconScript>() : nullptr;
  bool landed = false;
  if (layer && icon && from && to) {
    PreferenceStore& prefs = app().prefs();
    std::string asset(LootBoxData::LootBoxAsset(LootBoxData::GetLootBoxType(prefs, slot)));
    if (auto* image = chest->GetComponent<UIImage>()) {
      image->sprite = app().resources().LoadSprite(asset) ? asset : std::string("UI/Menu/chest");
    }
    // The box's own rectangle is laid out only while it shows.
    Vec2 end = ScreenCenterOf(to);
    // Falls back from Box past Locked to the slot itself, for example MenuLootBox2, which gives a
    // position close enough to aim at.
    if (end.x == 0 && end.y == 0) end = ScreenCenterOf(to->parent() ? to->parent()->parent() : to);
    icon->_from = FlyingIconScript::ToLayer(*layer, ScreenCenterOf(from));
    icon->_to = FlyingIconScript::ToLayer(*layer, end);
    icon->_start_velocity = {};
    icon->_end_velocity = {0, -540.0f};
    icon->_start_scale = 0.1f;
    icon->_end_scale = 1.0f;
    icon->_fly_seconds = 1.0f;
    // The callback writes to a local of this routine, so the routine has to stay alive until the
    // icon lands; the loop below waits for that.
    icon->arrived = [&landed] { landed = true; };
    icon->Fly();
    while (!landed)
      co_await NextFrame();
  }
  // LootboxEndFly.
  if (PlayMenuScript::_play_panel) PlayMenuScript::_play_panel->UpdateLootboxView(slot);
  if (GameObject* effects =
          Find("Panels/PlayPanel/LootBoxes/MenuLootBox" + std::to_string(slot) + "/Effects")) {
    effects->SetActive(true);
    if (auto* a = effects->GetComponent<Animator>()) a->SetTrigger("Explode");
  }
  GameData* g = GameData::game_data;
  if (g && g->_audio_script) g->_audio_script->HitSound();
  // Clears the won slot, so the next LeagueAnimation finds -1 and doesn't fly the same chest
  // again.
  if (g) g->_new_lootbox_index = -1;
}

}  // namespace vantrel
