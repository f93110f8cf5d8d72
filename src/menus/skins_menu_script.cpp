/*
 * Lists the skins and hands with their price, lock or selection, and shows the chosen look on a
 * character that cross-fades when it changes. A tap on an entry is applied, refused for its
 * league, or sent to the purchase dialog; applied and bought looks both end in UpdateCurrentSkin,
 * which saves the look and starts the fade. The stage holds two racers: 0 wears the current look
 * and 1 the outgoing one. Update advances the fade and DrawStage turns its progress into heights
 * and alphas.
 */
#include "menus/skins_menu_script.h"

#include <algorithm>
#include <string>

#include "character/dynamic_hand.h"
#include "menus/confirm_buy_script.h"
#include "menus/main_menu_script.h"
#include "menus/menu_stage_script.h"
#include "menus/ui_helpers.h"
#include "online/server_data.h"
#include "platform/animation/animator.h"
#include "platform/app.h"
#include "platform/game_object.h"
#include "platform/reflection/component_registry.h"
#include "platform/scene.h"
#include "platform/ui/graphic.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/text.h"
#include "shell/game_audio_script.h"
#include "shell/game_data.h"
#include "shell/preference_keys.h"

namespace vantrel {

SkinsMenuScript* SkinsMenuScript::_skins_panel = nullptr;

namespace {

using ui::SetColor;
using ui::SetSprite;
using ui::SetText;
using ui::Show;

// A look beyond the player's league is drawn on this blue, as a black silhouette.
constexpr Color LOCKED_TINT{0.1484375f, 0.1796875f, 0.76953125f, 1.0f};

GameAudioScript* Sounds() {
  GameData* g = GameData::game_data;
  return g ? g->_audio_script : nullptr;
}

float Y(GameObject* o) {
  return o ? o->transform().position().y : 0.0f;
}

// Changes the height only, in world coordinates like Y above, so values from one can be given to
// the other.
void SetY(GameObject* o, float y) {
  if (!o) return;
  Vec3 p = o->transform().position();
  o->transform().set_position(Vec3(p.x, y, p.z));
}

// The cubic with zero speed at both ends.
float Ease(float from, float to, float u) {
  // The clamp keeps late or early times at the end values. From 0 to 1, u = 0.25 gives 0.1875 -
  // 0.03125 = 0.15625, and u = 0.5 gives exactly half.
  u = std::clamp(u, 0.0f, 1.0f);
  return from + (to - from) * (3 * u * u - 2 * u * u * u);
}

}  // namespace

void SkinsMenuScript::Awake() {
  _skins_panel = this;
  // The registered field takes precedence; the lookup only fills a gap.
  if (!_content) _content = game_object().Find("Board/Content");
  _old_skin_alpha = 0.0f;
  _new_skin_alpha = 1.0f;
}

void SkinsMenuScript::OnDestroy() {
  if (_skins_panel == this) _skins_panel = nullptr;
}

// Builds the stage on first use, since any of the methods that draw or dress may come first.
// Returns true only with both racers present, which the callers need before they ask for racer 0
// or 1.
bool SkinsMenuScript::EnsureStage() {
  if (_stage) return _stage->racer_count() == 2;
  GameObject* view = game_object().Find("Stage/View");
  _stage = view ? view->GetComponent<MenuStageScript>() : nullptr;
  if (!_stage) return false;
  // The order of the two calls matters: the rest of the code addresses the shown racer as 0 and
  // the outgoing one as 1.
  MenuStageScript::Racer& shown = _stage->AddRacer("character_sprite", {0.0f, SKIN_BASE_Y});
  MenuStageScript::Racer& hidden = _stage->AddRacer("character_sprite_old", {0.0f, SKIN_END_Y});
  _world_panel = _stage->world();
  _new_skin_transform = shown.sprite;
  _old_skin_transform = hidden.sprite;
  _character_animation = shown.animation;
  _hand1 = shown.hands[0];
  _hand2 = shown.hands[1];
  _hand3 = hidden.hands[0];
  _hand4 = hidden.hands[1];
  // The heights are read back in world coordinates after placing, because SetY moves the sprites
  // in world coordinates.
  _skin_base_y = Y(_new_skin_transform);
  _skin_end_y = Y(_old_skin_transform);
  _stage->SetAlpha(hidden, 0.0f);
  hidden.follow = false;
  return _stage->racer_count() == 2;
}

void SkinsMenuScript::Start() {
  EnsureStage();
  UpdateSkins();
}

void SkinsMenuScript::Run() {
  // The first-update flag shows the saved look at once, without a fade, even if nothing has
  // changed.
  UpdateCurrentSkin(SkinData::GetSkinData(app().prefs()), true);
  UpdateSkins();
}

// Kind 0 shows the skins and 1 the hands; another value hides both lists and both tab marks.
void SkinsMenuScript::ShowKind(int kind) {
  if (auto* s = Sounds()) s->Popup();
  Show(game_object().Find("Board/Content/Skins"), kind == 0);
  Show(game_object().Find("Board/Content/Hands"), kind == 1);
  Show(game_object().Find("Board/SkinsTab/Selected"), kind == 0);
  Show(game_object().Find("Board/HandsTab/Selected"), kind == 1);
}

// Walks each list under the content and puts its entries into one of three states: owned, locked
// by league, or for sale. Reads ownership, league and current look afresh, so it has to run after
// each change to them.
void SkinsMenuScript::UpdateSkins() {
  if (!_content) return;
  PreferenceStore& prefs = app().prefs();
  int league = prefs.GetInt(PrefKeys::LEAGUE, PrefDefaults::LEAGUE);
  SkinData current = SkinData::GetSkinData(prefs);
  for (std::size_t k = 0; k < _content->child_count(); ++k) {
    GameObject& list = _content->child(k);
    for (std::size_t i = 0; i < list.child_count(); ++i) {
      GameObject& entry = list.child(i);
      auto* skin = entry.GetComponent<SkinScript>();
      if (!skin) continue;
      bool is_skin = skin->_skin_type == SkinData::SkinType::Skin;
      int n = skin->_skin_number;
      int cost = SkinData::Cost(skin->_skin_type, n);
      GameObject* picture = entry.FindChild("skin");
      GameObject* hand1 = entry.FindChild("hand1");
      GameObject* hand2 = entry.FindChild("hand2");
      if (is_skin) {
        SetSprite(picture, SkinData::CharacterPicture(n));
      } else {
        SetSprite(hand1, SkinData::HandPicture(n));
        SetSprite(hand2, SkinData::HandPicture(n));
      }
      Show(picture, is_skin);
      Show(hand1, !is_skin);
      Show(hand2, !is_skin);
      SetText(entry.Find("BuyButton/CostText"), std::to_string(cost));
      // Entries are reused between calls, so the lock marks of an earlier refresh are cleared
      // before the state is chosen.
      Show(entry.FindChild("Lock"), false);
      Show(entry.FindChild("LockText"), false);
      Show(entry.Find("BuyButton/Diamond"), true);
      Show(entry.Find("BuyButton/CostText"), true);
      bool owned = SkinData::HasSkin(prefs, skin->_skin_type, n);
      int required = GameData::SkinLeagueRequired(skin->_skin_type, n);
      Color look = Color::White();
      // Ownership is tested before the league, so a look already owned stays usable even if its
      // league is above the player's.
      if (owned) {
        Show(entry.FindChild("BuyButton"), false);
        SetColor(entry.FindChild("container"), Color::White());
      } else if (league < required) {
        SetColor(entry.FindChild("container"), LOCKED_TINT);
        Show(entry.FindChild("BuyButton"), false);
        look = Color::Black();
        Show(entry.FindChild("Lock"), true);
        std::string name = GameData::LeagueName(required);
        // Joins a name of several words with hyphens, so "A B" reads "A-B" in the sentence below.
        std::replace(name.begin(), name.end(), ' ', '-');
        Show(entry.FindChild("LockText"), true);
        SetText(entry.FindChild("LockText"), "Reach league " + name + " to unlock");
      } else {
        SetColor(entry.FindChild("container"), Color::White());
        Show(entry.FindChild("BuyButton"), true);
      }
      SetColor(picture, look);
      SetColor(hand1, look);
      SetColor(hand2, look);
      // An entry is compared with the choice of its own kind, so one skin and one hand can be
      // marked at the same time.
      int chosen = is_skin ? current.skin : current.hand;
      Show(entry.FindChild("Selected"), owned && chosen == n);
    }
  }
}

// Lets an entry reach the panel without a pointer to it; without a live panel the tap does
// nothing.
void SkinsMenuScript::ConfirmBuySkin(SkinData::SkinType skin_type, int skin_number) {
  if (_skins_panel) _skins_panel->ConfirmBuy(skin_type, skin_number);
}

void SkinsMenuScript::ConfirmBuy(SkinData::SkinType skin_type, int skin_number) {
  PreferenceStore& prefs = app().prefs();
  switch (SkinData::ChooseSkin(prefs, skin_type, skin_number)) {
    case SkinData::Choice::Apply: {
      if (skin_number != prefs.GetInt(PrefKeys::CURRENT_SKIN, 0)) {
        if (auto* s = Sounds()) s->Popup();
      }
      // Starts from the saved look and replaces one part, so choosing a hand keeps the skin and
      // the other way round.
      SkinData look = SkinData::GetSkinData(prefs);
      look.Set(skin_type, skin_number);
      UpdateCurrentSkin(look, false);
      UpdateSkins();
      return;
    }
    case SkinData::Choice::LeagueTooLow: {
      if (auto* s = Sounds()) s->Error();
      Scene& scene = app().scenes().active_scene();
      // The refusal points to the league badge on the play panel, if that has an Animator.
      if (GameObject* badge = scene.Find("Panels/PlayPanel/League")) {
        if (auto* a = badge->GetComponent<Animator>()) a->SetTrigger("PopAndBackWeak");
      }
      return;
    }
    case SkinData::Choice::Purchase:
      break;
  }
  // Remembered for Bought, because the confirmation carries no arguments.
  _buy_skin_type = skin_type;
  _buy_skin_number = skin_number;
  bool skin = skin_type == SkinData::SkinType::Skin;
  // The callback captures nothing and finds the panel through the static pointer when it runs.
  ConfirmBuyScript::ConfirmBuy(
      skin ? "Buy Skin?" : "Buy Hands?", ConfirmBuyScript::CostType::Diamonds,
      SkinData::Cost(skin_type, skin_number),
      skin ? SkinData::CharacterPicture(skin_number) : SkinData::HandPicture(skin_number),
      [] { SkinBought2(); });
}

void SkinsMenuScript::SkinBought2() {
  if (_skins_panel) _skins_panel->Bought();
}

void SkinsMenuScript::Bought() {
  PreferenceStore& prefs = app().prefs();
  // The purchase has to be recorded first: UpdateCurrentSkin turns away a look that is not owned,
  // and the new look would not be put on.
  SkinData::Buy(prefs, _buy_skin_type, _buy_skin_number);
  SkinData look = SkinData::GetSkinData(prefs);
  look.Set(_buy_skin_type, _buy_skin_number);
  UpdateCurrentSkin(look, false);
  UpdateSkins();
  if (GameData* g = GameData::game_data) {
    std::string kind = _buy_skin_type == SkinData::SkinType::Skin ? "Skin" : "Hand";
    // The event's detail joins kind and number, for example "Skin_3" or "Hand_3".
    g->AnalyticsEvent(GameData::AnalyticsType::Complete, "BuySkin",
                      kind + "_" + std::to_string(_buy_skin_number),
                      prefs.GetInt(PrefKeys::SECONDS_PLAYED, 0));
  }
}

void SkinsMenuScript::DressCharacter(int racer, const SkinData& look) {
  if (!EnsureStage()) return;
  _stage->Dress(_stage->racer(racer), look.skin, look.hand);
}

// Throws the new character's arms outwards by laying their points on a straight line; the arms'
// own simulation takes over from that pose.
void SkinsMenuScript::FlingArms() {
  if (!EnsureStage()) return;
  MenuStageScript::Racer& racer = _stage->racer(0);
  _stage->HangArms(racer);
  std::uniform_real_distribution<float> spread(0.3f, 0.7f);
  for (std::size_t k = 0; k < racer.hands.size(); ++k) {
    DynamicHand* arm = racer.hands[k];
    // The first point is read below, so an arm without points has to be skipped.
    if (!arm || !arm->HasPoints()) continue;
    float side = MenuStageScript::SHOULDERS[k].x > 0.0f ? 1.0f : -1.0f;
    // Each arm goes to its own shoulder's side with its own random slant. A spread of 0.5 on the
    // positive side gives (0.5, 1), normalized to about (0.45, 0.89).
    Vec2 direction = Vec2{side * spread(_random), 1.0f}.Normalized();
    Vec2 start = arm->point(0);
    for (int i = 0; i < arm->point_count(); ++i) {
      RopePointInfo& p = arm->_rope_points[static_cast<std::size_t>(i)];
      // Points sit POINTS_DISTANCE apart, with point 0 staying at the start. Setting the previous
      // position to the same place and the velocity to zero leaves no motion from the old pose.
      p._position = p._previous_position =
          start + direction * (arm->POINTS_DISTANCE * static_cast<float>(i));
      p._velocity = {};
    }
  }
}

// Saves the look and brings it on stage. A look that is not owned changes nothing, and the server
// is told only when the saved look really changed.
void SkinsMenuScript::UpdateCurrentSkin(const SkinData& skin_data, bool first_update) {
  PreferenceStore& prefs = app().prefs();
  SkinData::ApplyResult result = SkinData::UpdateCurrentSkin(prefs, skin_data);
  if (result == SkinData::ApplyResult::NotOwned) return;
  GameData* g = GameData::game_data;
  if (result == SkinData::ApplyResult::Changed && g && g->_server_data) {
    g->_server_data->UpdateUserData();
  }
  // Choosing the look already on stage does not restart the fade. If the saved look is unchanged
  // but the stage shows another, the drawing still goes on.
  if (result == SkinData::ApplyResult::Unchanged && !first_update && skin_data.Equal(_shown)) {
    return;
  }
  // Copied before _shown is overwritten, as the second racer wears it during the fade.
  SkinData previous = _shown;
  _shown = skin_data;
  if (first_update) {
    DressCharacter(0, skin_data);
    // Ends a fade that may still be running, so Update does not carry on with it over the new
    // look.
    _fading = false;
    _new_skin_alpha = 1.0f;
    _old_skin_alpha = 0.0f;
    SetY(_new_skin_transform, _skin_base_y);
    SetY(_old_skin_transform, _skin_end_y);
    DrawStage();
    return;
  }
  // The old look goes out on the second character while the new one comes in.
  DressCharacter(1, previous);
  DressCharacter(0, skin_data);
  _fading = true;
  _fade_elapsed = 0.0f;
  // Draws the fade's first frame, with the old look at the base height and the new one at the far
  // end. It comes before the arms are hung and flung, because both start from where the bodies now
  // stand.
  DrawStage();
  // The old racer takes the old look where the new one stood; its arms hang again there.
  if (EnsureStage()) _stage->HangArms(_stage->racer(1));
  FlingArms();
}

// Without a fade the progress counts as 1, which gives the resting picture: new look at the base
// height, old one invisible.
void SkinsMenuScript::DrawStage() {
  float u = _fading ? _fade_elapsed / CROSS_FADE_SECONDS : 1.0f;
  SetY(_new_skin_transform, Ease(_skin_end_y, _skin_base_y, u));
  SetY(_old_skin_transform, Ease(_skin_base_y, _skin_end_y, u));
  _new_skin_alpha = Ease(0.0f, 1.0f, u);
  // Runs from 1 to -1 rather than to 0, so the old look reaches zero at half time, when the new
  // one is at 0.5, and is below zero afterwards.
  _old_skin_alpha = _fading ? Ease(1.0f, -1.0f, u) : 0.0f;
  if (!EnsureStage()) return;
  _stage->SetAlpha(_stage->racer(0), _new_skin_alpha);
  _stage->SetAlpha(_stage->racer(1), _old_skin_alpha);
  // Only a fully shown racer reaches for the finger.
  _stage->racer(0).follow = _new_skin_alpha == 1.0f;
}

void SkinsMenuScript::Update() {
  if (_stage) {
    MainMenuScript* menu = MainMenuScript::_main_menu;
    // Arms follow the pointer only while this panel is the current one and no popup covers it.
    _stage->_follow_pointer =
        menu && menu->_current_panel == &game_object() && !menu->AnyPopupOpen();
  }
  if (!_fading) return;
  // Unscaled time keeps the fade at its normal speed when the game's time is slowed or stopped.
  _fade_elapsed += static_cast<float>(app().time().unscaled_delta_time);
  if (_fade_elapsed >= CROSS_FADE_SECONDS) {
    // The last frame is drawn at exactly u = 1, so the new alpha is exactly 1.0 and DrawStage lets
    // the racer follow again; without the final draw it could stop just short of that.
    _fade_elapsed = CROSS_FADE_SECONDS;
    DrawStage();
    _fading = false;
    return;
  }
  DrawStage();
}

void SkinScript::OnPointerClick(PointerEventData&) {
  SkinsMenuScript::ConfirmBuySkin(_skin_type, _skin_number);
}

VANTREL_REGISTER_COMPONENT(SkinsMenuScript, [](auto& t) {
  t.Field("_content", &SkinsMenuScript::_content).Method("ShowKind", &SkinsMenuScript::ShowKind);
});

// Each entry gets its kind and number through these fields, and UpdateSkins and the tap both rely
// on them.
VANTREL_REGISTER_COMPONENT(SkinScript, [](auto& t) {
  t.Field("_skin_type", &SkinScript::_skin_type).Field("_skin_number", &SkinScript::_skin_number);
});

}  // namespace vantrel
