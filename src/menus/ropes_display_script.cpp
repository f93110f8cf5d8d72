/*
 * Shows the ropes as a strip of cards, picks one by drag or tap, and stores the pick as the
 * current rope when the player owns it. Run puts the strip straight on the stored rope; after
 * that, drags and taps only change the selection and the strip's destination, and Update moves the
 * strip and redraws each card by its distance from the centre. Cards, strip and centre marker are
 * compared in one coordinate system, so finger positions are converted from pixels first. The tab
 * and the card buttons reach the carousel through a static pointer that is set on waking and
 * cleared on destruction, and they do nothing while it is null.
 */
#include "menus/ropes_display_script.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "economy/ropes_data.h"
#include "menus/main_buttons_script.h"
#include "menus/main_menu_script.h"
#include "menus/token_bar_script.h"
#include "menus/ui_helpers.h"
#include "menus/upgrade_rope_sub_menu_script.h"
#include "platform/app.h"
#include "platform/game_object.h"
#include "platform/reflection/component_registry.h"
#include "platform/render/renderer.h"
#include "platform/scene.h"
#include "platform/ui/canvas.h"
#include "platform/ui/graphic.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/text.h"
#include "shell/game_audio_script.h"
#include "shell/game_data.h"
#include "shell/preference_keys.h"

namespace vantrel {

RopesMenuScript* RopesMenuScript::_ropes_menu = nullptr;
// Starts as the tab that leads to a race, and keeps its last value while neither tab reports being
// pressed.
std::string RopesMenuScript::_ropes_tab = "RopesButtonO";
RopesDisplayScript* RopesDisplayScript::_ropes_display = nullptr;

namespace {

using ui::Lerp;
using ui::SetColor;
using ui::SetText;
using ui::Show;

// A rope not yet found is drawn in this blue.
constexpr Color NOT_OWNED_TINT{0.1484375f, 0.1796875f, 0.6796875f, 1.0f};

RectTransform* Rect(GameObject* o) {
  return o ? o->GetComponent<RectTransform>() : nullptr;
}

// Objects without a CanvasGroup, and null ones, are left as they are.
void SetAlpha(GameObject* o, float alpha) {
  if (auto* group = o ? o->GetComponent<CanvasGroup>() : nullptr) group->alpha = alpha;
}

// Without a main menu this counts as no popup being open.
bool PopupOpen() {
  MainMenuScript* menu = MainMenuScript::_main_menu;
  return menu && menu->AnyPopupOpen();
}

}  // namespace

// The tab.

void RopesMenuScript::Awake() {
  _ropes_menu = this;
}

void RopesMenuScript::OnDestroy() {
  // Clears the pointer only if it is still this object's, so a newer menu that has already woken
  // keeps its own registration.
  if (_ropes_menu == this) _ropes_menu = nullptr;
}

void RopesMenuScript::RunRopes() {
  if (_ropes_menu) _ropes_menu->Run();
}

void RopesMenuScript::Run() {
  // Which of the two tabs showed the panel.
  if (GameObject* bar = app().scenes().active_scene().Find("Panels/MainButtons")) {
    // If both tabs were pressed, the later entry, "RopesButton", would win.
    for (const char* tab : {"RopesButtonO", "RopesButton"}) {
      GameObject* button = bar->FindChild(tab);
      auto* script = button ? button->GetComponent<MainButtonsScript>() : nullptr;
      if (script && script->_pressed) _ropes_tab = tab;
    }
  }
  bool racing = _ropes_tab == "RopesButtonO";
  if (GameObject* race = game_object().Find("Race")) race->SetActive(racing);
  SetText(game_object().Find("Done/Text"), racing ? "Back" : "Done");
  // Alone, Done takes the Race button's place in the middle.
  if (auto* done = Rect(game_object().FindChild("Done"))) {
    done->anchored_position.x = racing ? -210.0f : 0.0f;
  }
  if (RopesDisplayScript* carousel = RopesDisplayScript::_ropes_display) carousel->Run();
}

// The carousel.

void RopesDisplayScript::Awake() {
  _ropes_display = this;
}

void RopesDisplayScript::OnDestroy() {
  if (_ropes_display == this) _ropes_display = nullptr;
}

// A missing marker puts the centre at 0.
float RopesDisplayScript::CenterX() const {
  RectTransform* r = Rect(RopesDisplayCenter);
  return r ? r->anchored_position.x : 0.0f;
}

// The strip's offset plus the card's offset inside it: a strip at -300 holding a card at 400 puts
// the card at 100. Moving the strip therefore changes the result for each card at once.
float RopesDisplayScript::CardX(const RopeDisplayScript& card) const {
  RectTransform* ropes = Rect(rope_displays);
  RectTransform* c = card.GetComponent<RectTransform>();
  return (ropes ? ropes->anchored_position.x : 0.0f) + (c ? c->anchored_position.x : 0.0f);
}

// Divides the carousel's width in its own units by its width on the screen: 800 units drawn over
// 1600 pixels give 0.5, so a drag of 40 pixels is 20 units. A missing transform or a zero width
// gives 1, which also avoids dividing by zero.
float RopesDisplayScript::UnitsPerPixel() const {
  RectTransform* r = GetComponent<RectTransform>();
  if (!r) return 1.0f;
  float pixels = r->ScreenSize().x;
  return pixels > 0.0f ? r->rect().size.x / pixels : 1.0f;
}

// Measured from the middle of the carousel's rect, so a finger on the middle gives 0 wherever the
// local origin lies.
float RopesDisplayScript::LocalX(Vec2 screen) const {
  RectTransform* r = GetComponent<RectTransform>();
  if (!r) return screen.x;
  return r->ScreenToLocal(screen).x - r->rect().center().x;
}

// Returns null when there is no strip or none of its children is a card; children without the card
// component are passed over.
RopeDisplayScript* RopesDisplayScript::Nearest(float x) const {
  RopeDisplayScript* best = nullptr;
  float best_d = std::numeric_limits<float>::max();
  if (!rope_displays) return nullptr;
  for (std::size_t i = 0; i < rope_displays->child_count(); ++i) {
    auto* card = rope_displays->child(i).GetComponent<RopeDisplayScript>();
    if (!card) continue;
    float d = std::fabs(x - CardX(*card));
    // The first card wins a tie.
    if (d < best_d) {
      best_d = d;
      best = card;
    }
  }
  return best;
}

// Sets only the destination; Update or Run does the moving. With the centre at 0, the strip at
// -300 and the card at 100, the destination is -300 - 100 = -400, which brings the card to 0. The
// strip's present position cancels out, so the result is the same in the middle of a glide.
void RopesDisplayScript::SnapTo(const RopeDisplayScript& card) {
  RectTransform* ropes = Rect(rope_displays);
  if (!ropes) return;
  _destination_position = {CenterX() + ropes->anchored_position.x - CardX(card),
                           ropes->anchored_position.y};
}

void RopesDisplayScript::Select(RopeDisplayScript* card) {
  // Choosing the same card again writes nothing, and a null card keeps the old selection.
  if (!card || card == _selected_rope) return;
  _selected_rope = card;
  UpdateRopeNumber();
}

// Selecting a rope that is not owned leaves CURRENT_ROPE on the earlier one, so the selected card
// and the stored rope can differ until the next Run goes back to the stored rope.
void RopesDisplayScript::UpdateRopeNumber() {
  if (!_selected_rope) return;
  PreferenceStore& prefs = app().prefs();
  // Only a rope the player holds can be raced.
  if (RopesData::HasRope(prefs, _selected_rope->rope_number) &&
      prefs.GetInt(PrefKeys::CURRENT_ROPE, 0) != _selected_rope->rope_number) {
    prefs.SetInt(PrefKeys::CURRENT_ROPE, _selected_rope->rope_number);
  }
}

void RopesDisplayScript::UpdateSelectedRope(float position_x) {
  RopeDisplayScript* card = Nearest(position_x);
  // Has to be compared before Select, which overwrites _selected_rope. The flag stays set until a
  // tap, a new drag or Run clears it, and PointerClicked uses it to tell a plain tap from a moved
  // selection.
  if (card && card != _selected_rope) _changed_selected_rope = true;
  Select(card);
}

void RopesDisplayScript::Run() {
  PreferenceStore& prefs = app().prefs();
  int current = prefs.GetInt(PrefKeys::CURRENT_ROPE, 0);
  _selected_rope = nullptr;
  if (rope_displays) {
    for (std::size_t i = 0; i < rope_displays->child_count(); ++i) {
      GameObject& o = rope_displays->child(i);
      auto* card = o.GetComponent<RopeDisplayScript>();
      if (!card) continue;
      // The first card serves as a fallback and gives way to the card with the stored number. With
      // rope 3 stored, card 0 is taken first and card 3 replaces it; without a match card 0 stays.
      if (card->rope_number == current || !_selected_rope) _selected_rope = card;
      // Name, description and picture depend only on the rope number, so they are filled in here
      // and not in DrawCard, which runs each frame.
      SetText(o.Find("RopeDisplay/SmallContainer/Name"), RopesData::RopeName(card->rope_number));
      SetText(o.Find("BigContainer2/Description"), RopesData::RopeDescription(card->rope_number));
      if (auto* picture = o.Find("RopeDisplay/RopeDisplay")) {
        if (auto* image = picture->GetComponent<UIImage>()) {
          image->sprite = RopesData::RopeDisplayAsset(card->rope_number);
        }
      }
    }
  }
  // Needed for the fallback card, whose number may differ from the stored one.
  UpdateRopeNumber();
  if (_selected_rope) SnapTo(*_selected_rope);
  // Writing the destination straight into the strip skips the glide, so the tab opens with its
  // card already centred. SnapTo has to come first to compute it.
  if (RectTransform* ropes = Rect(rope_displays)) ropes->anchored_position = _destination_position;
  _is_dragging = false;
  _changed_selected_rope = false;
  _last_drag_selected_rope = _selected_rope;
}

void RopesDisplayScript::OnBeginDrag(PointerEventData& e) {
  RectTransform* ropes = Rect(rope_displays);
  if (!ropes) return;
  // From where the finger went down: the drag begins only once it has moved a little, and the
  // cards follow the finger from its first touch.
  _drag_start_mouse_position = {LocalX(e.press_position), 0.0f};
  // OnDrag adds the finger's whole travel to this start rather than summing small steps, so
  // rounding does not build up during a long drag.
  _drag_start_position = ropes->anchored_position;
  _is_dragging = true;
  _changed_selected_rope = false;
  // A drag that ends without a move event must not reuse the speed of the previous one.
  _last_drag_delta = 0.0f;
}

void RopesDisplayScript::OnDrag(PointerEventData& e) {
  if (!_is_dragging) return;
  float x = LocalX(e.position);
  _destination_position = {_drag_start_position.x + (x - _drag_start_mouse_position.x),
                           _drag_start_position.y};
  // The strip is moved before the selection is updated, because Nearest reads the cards' positions
  // from it.
  if (RectTransform* ropes = Rect(rope_displays)) ropes->anchored_position = _destination_position;
  _last_drag_delta = e.delta.x * UnitsPerPixel();
  // Looks slightly ahead of the centre, against the finger's movement. A step of -20 units to the
  // left searches at centre + 20, where the next card is coming in; on release the look-ahead
  // doubles to centre + 40.
  UpdateSelectedRope(CenterX() - _last_drag_delta);
}

void RopesDisplayScript::OnEndDrag(PointerEventData&) {
  if (!_is_dragging) return;
  // A flick carries the selection one card further than a slow release.
  UpdateSelectedRope(CenterX() - 2.0f * _last_drag_delta);
  if (_selected_rope) SnapTo(*_selected_rope);
  // From here Update glides to the snapped position instead of holding the strip under the finger.
  _is_dragging = false;
  _last_drag_selected_rope = _selected_rope;
}

// Serves both kinds of tap: a card's button passes its card, while the carousel itself passes null
// and the card nearest the finger is taken. A tap with null can select and centre a card but does
// not open the dialog.
void RopesDisplayScript::PointerClicked(PointerEventData& e, RopeDisplayScript* clicked_rope) {
  // Remembered before Select changes it, since the dialog depends on what was selected before the
  // tap.
  RopeDisplayScript* before = _selected_rope;
  RopeDisplayScript* card = Nearest(LocalX(e.position));
  if (clicked_rope) card = clicked_rope;
  Select(card);
  if (_selected_rope) SnapTo(*_selected_rope);
  PreferenceStore& prefs = app().prefs();
  bool moved = _changed_selected_rope || before != _selected_rope;
  // The dialog needs a tap on the card that was already selected. With card 2 selected, a tap on
  // card 4 only centres it; the next tap finds card 4 in `before` and opens the dialog, provided
  // the rope is owned and no popup is in the way.
  if (clicked_rope && clicked_rope == before && !moved &&
      RopesData::HasRope(prefs, clicked_rope->rope_number) && !PopupOpen()) {
    if (auto* dialog =
            MainMenuScript::MenuComponent<UpgradeRopeSubmenuScript>("SubMenus/RopeUpgrade")) {
      dialog->Open(clicked_rope->rope_number);
    }
  }
  // Cleared after its use above, so that the next tap is judged on its own.
  _changed_selected_rope = false;
  _last_drag_selected_rope = _selected_rope;
}

// Shows at most one of the two pointing hands, chosen afresh from the saved progress. Outside
// multiplayer mode both are hidden.
void RopesDisplayScript::CheckHandClick() {
  Scene& scene = app().scenes().active_scene();
  GameObject* race_hint = scene.Find("Panels/RopesPanel/Race/HandClick");
  GameObject* card_hint = rope_displays ? rope_displays->Find("RopeDisplay0/HandClick") : nullptr;
  GameData* g = GameData::game_data;
  if (!g || g->_game_mode != GameData::GameMode::Multiplayer) {
    Show(race_hint, false);
    Show(card_hint, false);
    return;
  }
  PreferenceStore& prefs = app().prefs();
  bool popup = PopupOpen();
  // True while rope 0 is still at level 1 and both the money and the tokens cover its first
  // upgrade.
  bool first_upgrade = prefs.GetInt(PrefKeys::MONEY, 0) >= RopesData::UpgradeLevelCost(0, 1) &&
                       RopesData::RopeLevel(prefs, 0) == 1 &&
                       RopesData::RopeTokens(prefs, 0) >= RopesData::RopeTokensNextLevel(0, 1);
  if (first_upgrade && !popup) {
    Show(card_hint, true);
    Show(race_hint, false);
  } else {
    // The race hint comes second to the upgrade hint, and lasts until PLAYED_MULTIPLAYER is set.
    // With a popup open, this branch hides both.
    Show(card_hint, false);
    Show(race_hint, prefs.GetInt(PrefKeys::PLAYED_MULTIPLAYER, 0) == 0 && !popup);
  }
}

void RopesDisplayScript::HandleTutorialFirstBuy() {
  app().prefs().SetInt(PrefKeys::TUTORIAL_FIRST_BUY, 1);
  Scene& scene = app().scenes().active_scene();
  for (const char* hint : {"SubMenus/RopeUpgrade/Board/HandClick",
                           "Panels/RopesPanel/RopesDisplay/Ropes/RopeDisplay0/HandClick"}) {
    if (GameObject* o = scene.Find(hint)) o->SetActive(false);
  }
  // Runs last, so the hints follow the present money, tokens and level rather than staying hidden
  // regardless.
  CheckHandClick();
}

void RopesDisplayScript::CloseRopeUpgradeMenu() {
  if (MainMenuScript* menu = MainMenuScript::_main_menu) menu->ClosePopup("RopeUpgrade", true);
}

// `d` is the card's distance from the centre and `a` the distance at which details start to
// appear, both in carousel units. Runs each frame, so changes to level, tokens or ownership show
// without a separate refresh.
void RopesDisplayScript::DrawCard(RopeDisplayScript& card, float d, float a) {
  PreferenceStore& prefs = app().prefs();
  float scale = 1.4f;
  float detail = 0.0f;
  // Size and detail blend linearly and meet the outer values at d = a, so nothing jumps: d = 0
  // gives 2.0 and 1, half of `a` gives 1.7 and 0.5. As `d` is not negative, an `a` of 0 skips the
  // division.
  if (d < a) {
    scale = Lerp(2.0f, 1.4f, d / a);
    detail = Lerp(1.0f, 0.0f, d / a);
  }
  GameObject& o = card.game_object();
  o.transform().local_scale = {scale, scale};
  SetAlpha(card._big_container, detail);
  SetAlpha(card._big_container2, detail);
  for (GameObject* group :
       {card._upgrade_left_right, card._upgrade_up_down, card._upgrade_length}) {
    // Only the inner "Group" fades with distance; the outer object is switched on or off by
    // ownership further down.
    SetAlpha(group ? group->FindChild("Group") : nullptr, detail);
  }
  int rope = card.rope_number;
  int level = RopesData::RopeLevel(prefs, rope);
  bool owned = RopesData::HasRope(prefs, rope);
  SetText(o.Find("BuyToken/LevelText"), "Level " + std::to_string(level));
  struct Shown {
    GameObject* group;
    const char* word;
    RopesData::Stat stat;
  };
  for (const Shown& s : {Shown{card._upgrade_left_right, "Swing ", RopesData::Swing},
                         Shown{card._upgrade_up_down, "Push-pull ", RopesData::PushPull},
                         Shown{card._upgrade_length, "Length ", RopesData::Length}}) {
    // A level below 1 shows the values of level 1, so the stats are looked up for a real level.
    SetText(s.group ? s.group->Find("Group/Text") : nullptr,
            s.word + std::to_string(RopesData::MenuValue(rope, std::max(level, 1), s.stat)));
  }
  if (GameObject* bar = o.Find("BuyToken/TokenBar")) {
    if (auto* tokens = bar->GetComponent<TokenBarScript>()) {
      tokens->UpdateTokenBar(RopesData::RopeTokens(prefs, rope),
                             RopesData::RopeTokensNextLevel(rope, level));
    }
  }
  Show(o.FindChild("BuyToken"), owned);
  Show(o.FindChild("BuyRope"), false);
  Show(o.FindChild("Lock"), false);
  Show(o.FindChild("RequiredText"), !owned);
  // The range check guards the table index below; a number outside it keeps the text it had.
  if (!owned && rope >= 0 && rope < RopesData::TOTAL_ROPES_COUNT) {
    int found_in = RopesData::RopeMinLeague[static_cast<std::size_t>(rope)];
    // A table value below 1 is shown as league 1.
    SetText(o.FindChild("RequiredText"),
            "Found in league " + GameData::LeagueName(std::max(1, found_in)));
  }
  Color tint = owned ? Color::White() : NOT_OWNED_TINT;
  SetColor(o.FindChild("RopeDisplay"), tint);
  SetColor(o.Find("RopeDisplay/RopeDisplay"), tint);
  Show(card._big_container, owned);
  for (GameObject* group :
       {card._upgrade_left_right, card._upgrade_up_down, card._upgrade_length}) {
    Show(group, owned);
  }
  // The description stays active for ropes not owned too; its alpha from above still hides it away
  // from the centre.
  Show(card._big_container2, true);
}

void RopesDisplayScript::Update() {
  // Comes before the early return, so the hints are kept up even without a strip.
  CheckHandClick();
  RectTransform* ropes = Rect(rope_displays);
  if (!ropes) return;
  if (_is_dragging) {
    ropes->anchored_position = _destination_position;
  } else {
    // Each frame covers a fifth of what is left: 100 units become 80, then 64, then 51.2, a quick
    // start with a soft landing.
    ropes->anchored_position =
        ropes->anchored_position + (_destination_position - ropes->anchored_position) * 0.2f;
  }
  // The detail distance is a share of the screen's height, in the carousel's own units.
  float a =
      DETAIL_DISTANCE * static_cast<float>(app().renderer().screen_height()) * UnitsPerPixel();
  for (std::size_t i = 0; i < rope_displays->child_count(); ++i) {
    auto* card = rope_displays->child(i).GetComponent<RopeDisplayScript>();
    // The strip has moved by now, so size and detail match this frame's position. On a screen 2000
    // pixels high at 0.5 units per pixel `a` is 0.15 * 2000 * 0.5 = 150, and a card 75 units off
    // is drawn at scale 1.7.
    if (card) DrawCard(*card, std::fabs(CenterX() - CardX(*card)), a);
  }
}

// A card.

void RopeDisplayScript::Awake() {
  // Looked up once, as DrawCard uses these objects each frame.
  _small_container = game_object().Find("RopeDisplay/SmallContainer");
  _big_container = game_object().FindChild("BigContainer");
  _big_container2 = game_object().FindChild("BigContainer2");
  _upgrade_left_right = game_object().FindChild("UpgradeLeftRight");
  _upgrade_up_down = game_object().FindChild("UpgradeUpDown");
  _upgrade_length = game_object().FindChild("UpgradeLength");
}

// The button has to be a direct child of the card. Otherwise this is null, and the tap goes to the
// card nearest the finger.
RopeDisplayScript* RopeDisplayButtonScript::Card() const {
  GameObject* parent = game_object().parent();
  return parent ? parent->GetComponent<RopeDisplayScript>() : nullptr;
}

void RopeDisplayButtonScript::OnPointerClick(PointerEventData& e) {
  if (RopesDisplayScript* carousel = RopesDisplayScript::_ropes_display) {
    carousel->PointerClicked(e, Card());
  }
}

// Drags are passed on without the card, since the carousel works from the finger's position alone.
void RopeDisplayButtonScript::OnBeginDrag(PointerEventData& e) {
  if (RopesDisplayScript* carousel = RopesDisplayScript::_ropes_display) carousel->OnBeginDrag(e);
}

void RopeDisplayButtonScript::OnDrag(PointerEventData& e) {
  if (RopesDisplayScript* carousel = RopesDisplayScript::_ropes_display) carousel->OnDrag(e);
}

void RopeDisplayButtonScript::OnEndDrag(PointerEventData& e) {
  if (RopesDisplayScript* carousel = RopesDisplayScript::_ropes_display) carousel->OnEndDrag(e);
}

VANTREL_REGISTER_COMPONENT(RopesMenuScript, [](auto&) {});

// The strings are the registered names of the members; they are separate from the C++ identifiers
// and do not follow a rename.
VANTREL_REGISTER_COMPONENT(RopesDisplayScript, [](auto& t) {
  t.Field("RopesDisplayCenter", &RopesDisplayScript::RopesDisplayCenter)
      .Field("rope_displays", &RopesDisplayScript::rope_displays)
      .Method("HandleTutorialFirstBuy", &RopesDisplayScript::HandleTutorialFirstBuy);
});

VANTREL_REGISTER_COMPONENT(RopeDisplayScript, [](auto& t) {
  t.Field("rope_number", &RopeDisplayScript::rope_number);
});

VANTREL_REGISTER_COMPONENT(RopeDisplayButtonScript, [](auto&) {});

}  // namespace vantrel
