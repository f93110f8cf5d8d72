/*
 * Opens a chest and turns its contents over group by group. OpenLootBox pays and saves the loot
 * first and holds the coins and gems back from the wallet display; Run resets the stage; each
 * Advance moves _current_loot_step on and RevealStep shows it, ending with the row of all cards
 * and then the arena panel. Timed parts are routines, and two flags tell Advance whether a tap
 * cuts one short or is ignored. Because the loot is already paid, leaving early costs nothing, but
 * the held amounts must be released.
 */
#include "menus/loot_menu_script.h"

#include <string>

#include "economy/money_script.h"
#include "economy/ropes_data.h"
#include "menus/main_menu_script.h"
#include "menus/menu_navigation.h"
#include "menus/token_bar_script.h"
#include "menus/token_card_script.h"
#include "platform/animation/animator.h"
#include "platform/app.h"
#include "platform/game_object.h"
#include "platform/input/input.h"
#include "platform/log.h"
#include "platform/preference_store.h"
#include "platform/reflection/component_registry.h"
#include "platform/scene.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/text.h"
#include "shell/game_audio_script.h"
#include "shell/game_data.h"

namespace vantrel {

LootMenuScript* LootMenuScript::_loot_panel = nullptr;

namespace {

using Step = LootMenuScript::LootStep;

// The small cards under this path are named "TokenCard0", "TokenCard1" and so on, in the order the
// groups are turned over.
constexpr const char* SMALL_CARDS = "LootBox/YouGot/TokenCards";
// One small card for each step that can hold something, from Coins to Legendary.
constexpr int MAX_CARDS = 6;

void Show(GameObject* o, bool show) {
  if (o && o->active_self() != show) o->SetActive(show);
}

void SetLabel(GameObject* o, const std::string& text) {
  if (Text* t = o ? o->GetComponent<Text>() : nullptr) t->text = text;
}

GameAudioScript* Sounds() {
  GameData* g = GameData::game_data;
  return g ? g->_audio_script : nullptr;
}

// Count and rope of a card group.
struct Group {
  // A count of 0 marks an empty group, which is skipped and not counted; rope stays -1 where no
  // rope belongs, as for coins and gems.
  int count = 0;
  int rope = -1;
};

// The single mapping from a step to what the chest holds for it. Choosing the next step, counting
// the groups and filling the cards all go through it, so they cannot disagree.
Group GroupOf(const LootBoxData& c, Step step) {
  switch (step) {
    case Step::Coins:
      return {c.coins, -1};
    case Step::Gems:
      return {c.gems, -1};
    case Step::Common1:
      return {c._common_cards1, c._common_cards1_type};
    case Step::Common2:
      return {c._common_cards2, c._common_cards2_type};
    case Step::Rare:
      return {c._rare_cards, c._rare_cards_type};
    case Step::Legendary:
      return {c._legendary_cards, c._legendary_cards_type};
    default:
      return {};
  }
}

}  // namespace

void LootMenuScript::Awake() {
  _loot_panel = this;
  _loot_box_data = LootBoxData();
  _new_card_animation = _open_amination_running = false;
}

void LootMenuScript::OnDestroy() {
  if (_loot_panel == this) _loot_panel = nullptr;
}

std::string_view LootMenuScript::StepName(LootStep step) {
  // Indexed by the enum's value, so the names must stay in the order of LootStep.
  static constexpr std::string_view names[] = {
      "Start", "Coins", "Gems", "Common1", "Common2", "Rare", "Legendary", "ShowAllCards", "End"};
  return names[static_cast<int>(step)];
}

// Passes over empty groups, relying on the enum order from Start to Legendary. A chest with 50
// coins and 3 cards in the second common group goes Start, Coins, Common2, ShowAllCards, End; an
// empty chest goes from Start straight to ShowAllCards. End leads to itself.
LootMenuScript::LootStep LootMenuScript::NextLootStep(LootStep step, const LootBoxData& contents) {
  if (step == Step::End) return Step::End;
  if (step == Step::ShowAllCards) return Step::End;
  for (int s = static_cast<int>(step) + 1; s <= static_cast<int>(Step::Legendary); ++s) {
    if (GroupOf(contents, static_cast<Step>(s)).count > 0) return static_cast<Step>(s);
  }
  return Step::ShowAllCards;
}

// Counts groups, not single cards: 50 coins and 3 cards of one rope make 2.
int LootMenuScript::CalculateNumberOfCards(const LootBoxData& contents) {
  int n = 0;
  for (int s = static_cast<int>(Step::Coins); s <= static_cast<int>(Step::Legendary); ++s)
    n += GroupOf(contents, static_cast<Step>(s)).count > 0 ? 1 : 0;
  return n;
}

GameObject* LootMenuScript::Stage(std::string_view path) const {
  // An empty path means the panel's own object.
  return path.empty() ? &game_object() : game_object().Find(path);
}

void LootMenuScript::Trigger(std::string_view path, std::string_view trigger) const {
  if (GameObject* o = Stage(path)) {
    if (auto* a = o->GetComponent<Animator>()) a->SetTrigger(trigger);
  }
}

void LootMenuScript::PlaceRow(float x, float y, float scale) {
  GameObject* row = Stage("LootBox/YouGot");
  if (!row) return;
  if (auto* rect = row->GetComponent<RectTransform>()) rect->anchored_position = {x, y};
  row->transform().local_scale = {scale, scale};
}

// Takes back what OpenLootBox put in flight by passing the same amounts negated, gems first and
// coins second. The fields are zeroed, so a second call passes only zeros and changes nothing.
void LootMenuScript::ReleaseHeld() {
  MoneyScript::StartFlight(-_held_gems, -_held_coins);
  _held_coins = _held_gems = 0;
}

bool LootMenuScript::PanelShown() const {
  MainMenuScript* menu = MainMenuScript::_main_menu;
  return menu && menu->_current_panel == &game_object();
}

void LootMenuScript::OpenLootBox(LootBoxData::LootBoxType loot_box_type, bool with_animation) {
  PreferenceStore& prefs = app().prefs();
  // A chest left unfinished shows all it held; a price just paid shows at once.
  ReleaseHeld();
  MoneyScript::UpdateMoney();
  OpenedLootBox opened = LootBoxData::OpenLootBox(prefs, loot_box_type);
  // The loot reaches the disk before anything is shown: a game closed mid-opening keeps it.
  prefs.Save();
  // A slot emptied or a free chest taken: the reminders follow.
  if (GameData* g = GameData::game_data) g->SendNotifications();
  // The wallet display takes the coins and gems when their cards send them flying.
  _held_coins = opened.contents.coins;
  _held_gems = opened.contents.gems;
  MoneyScript::StartFlight(_held_gems, _held_coins);
  _loot_box_type = loot_box_type;
  _loot_box_data = opened.contents;
  _new_common1 = opened.new_ropes.common1;
  _new_common2 = opened.new_ropes.common2;
  _new_rare = opened.new_ropes.rare;
  _new_legendary = opened.new_ropes.legendary;
  _current_loot_step = Step::Start;
  MainMenuScript* menu = MainMenuScript::_main_menu;
  if (with_animation && menu) {
    if (auto* s = Sounds()) s->LevelUp();
    // Selecting the tab refreshes it; an already selected tab is refreshed here.
    bool shown = PanelShown();
    // `shown` is read before this call, since afterwards the panel would count as shown either way
    // and Run would follow a second time.
    menu->SelectTab("LootButton", false);
    if (shown) Run();
    return;
  }
  Run();
}

void LootMenuScript::ShowChestModel() {
  // Wood and any type not listed below use this model. The names must match the children of
  // "LootBox/Models", as the loop there shows the child with this name and hides the others.
  const char* model = "wooden";
  switch (_loot_box_type) {
    case LootBoxData::LootBoxType::Silver:
      model = "silver";
      break;
    case LootBoxData::LootBoxType::Gold:
      model = "golden";
      break;
    case LootBoxData::LootBoxType::Magic:
      model = "magical";
      break;
    default:
      break;
  }
  if (GameObject* box = Stage("LootBox/Models")) {
    for (std::size_t i = 0; i < box->child_count(); ++i)
      Show(&box->child(i), box->child(i).name() == model);
  }
}

void LootMenuScript::Run() {
  // Routines left from an earlier chest must stop before the reset, or one could wake later and
  // show its cards on the new stage.
  StopAllRoutines();
  _next_show_all_cards_card_index = 0;
  _new_card_animation = _open_amination_running = false;
  _bar_rope = -1;
  Show(Stage("TokenCard"), false);
  Show(Stage("NewCardAnimation"), false);
  Show(Stage("GlowDot"), false);
  ShowChestModel();
  SetLabel(Stage("ChestName"), std::string(LootBoxData::ChestName(_loot_box_type)));
  // The small cards are all hidden here, and RevealStep shows them again one by one as their
  // groups are turned over.
  if (GameObject* cards = Stage(SMALL_CARDS)) {
    for (std::size_t i = 0; i < cards->child_count(); ++i)
      Show(&cards->child(i), false);
  }
  // The small cards gather beside the chest.
  PlaceRow(ROW_WAITING_X, 0.0f, ROW_WAITING_SCALE);
  _number_of_cards = CalculateNumberOfCards(_loot_box_data);
  SetLabel(Stage("CardsLeft/Canvas/Text"), std::to_string(_number_of_cards));
  Show(Stage("CardsLeft"), false);
  // The tab can also be opened with no chest under way; the step is then End, and neither the hint
  // nor the counter appears.
  Show(Stage("TapText"), _current_loot_step != Step::End);
  SetLabel(Stage("TapText"), "Tap to open");
  if (_current_loot_step != Step::End) StartRoutine(ShowCardsLeft(), "ShowCardsLeft");
}

Routine LootMenuScript::ShowCardsLeft() {
  co_await WaitUnscaledSeconds(CARDS_LEFT_DELAY);
  Show(Stage("CardsLeft"), _current_loot_step != Step::ShowAllCards);
  Trigger("CardsLeft", "Pop");
}

void LootMenuScript::OnPointerClick(PointerEventData&) {
  Advance();
}

void LootMenuScript::Advance() {
  if (_current_loot_step == Step::End) return;
  // A new rope is being announced: the player sees it to its end.
  if (_new_card_animation) return;
  // Stops the timer of the animation that may be running, so its own EndOpenAnimation does not
  // follow the one called below.
  StopAllRoutines();
  // A tap during the opening only finishes it and shows the big card; it takes another tap to
  // reach the next group.
  if (_open_amination_running) {
    EndOpenAnimation();
    return;
  }
  if (auto* s = Sounds()) s->Popup();
  SetLabel(Stage("TapText"), "Tap to continue");
  // The step moves before RevealStep runs, because RevealStep and the routines it starts read it
  // from the field.
  _current_loot_step = NextLootStep(_current_loot_step, _loot_box_data);
  Log::Line("LootStep " + std::string(StepName(_current_loot_step)));
  RevealStep();
}

// The flags come from the draw made in OpenLootBox. Coins, gems and the steps without a group are
// never new.
bool LootMenuScript::IsNewRope(LootStep step) const {
  switch (step) {
    case Step::Common1:
      return _new_common1;
    case Step::Common2:
      return _new_common2;
    case Step::Rare:
      return _new_rare;
    case Step::Legendary:
      return _new_legendary;
    default:
      return false;
  }
}

void LootMenuScript::ShowCard(GameObject* card, LootStep step) {
  auto* view = card ? card->GetComponent<TokenCardScript>() : nullptr;
  if (!view) return;
  Group group = GroupOf(_loot_box_data, step);
  TokenCardScript::TokenType type = step == Step::Coins  ? TokenCardScript::TokenType::Coins
                                    : step == Step::Gems ? TokenCardScript::TokenType::Gems
                                                         : TokenCardScript::TokenType::Rope;
  // Coins and gems pass rope -1 here, so the card type is what tells the view how to treat them.
  view->InitCard(type, group.rope, group.count);
}

void LootMenuScript::RevealStep() {
  MainMenuScript* menu = MainMenuScript::_main_menu;
  switch (_current_loot_step) {
    case Step::End:
      Show(Stage("TapText"), false);
      // Releasing comes before the wallet update, so the refreshed display no longer leaves out
      // anything of this chest.
      ReleaseHeld();
      MoneyScript::UpdateMoney();
      MainMenuScript::OpenArenaPanel();
      return;
    case Step::ShowAllCards:
      Show(Stage("TokenCard"), false);
      Show(Stage("CardsLeft"), false);
      StartRoutine(ShowAllCards(), "ShowAllCards");
      return;
    // NextLootStep never returns Start, so Advance does not lead here.
    case Step::Start:
      return;
    default:
      break;
  }
  Group group = GroupOf(_loot_box_data, _current_loot_step);
  GameObject* big = Stage("TokenCard");
  ShowCard(big, _current_loot_step);
  // The big card is filled now but kept hidden; EndOpenAnimation shows it when the opening or the
  // announcement is over.
  Show(big, false);
  GameObject* small = Stage(std::string(SMALL_CARDS) + "/TokenCard" +
                            std::to_string(_next_show_all_cards_card_index));
  if (small && _next_show_all_cards_card_index < MAX_CARDS) {
    ShowCard(small, _current_loot_step);
    if (auto* rect = small->GetComponent<RectTransform>()) {
      // Spaced for the final number of groups from the start, so cards already lying in the row
      // need not move when the next one joins.
      rect->anchored_position = {RowX(_next_show_all_cards_card_index, _number_of_cards), 0.0f};
    }
    Show(small, true);
    // Counts the groups placed so far, which makes it both the next free small card and the basis
    // of the cards left counter.
    ++_next_show_all_cards_card_index;
  }
  // The rope's bar on the big card fills from what it held before this chest.
  _bar_rope = group.rope;
  GameObject* bar = Stage("TokenCard/TokenBar");
  Show(bar, group.rope >= 0);
  if (group.rope >= 0) {
    PreferenceStore& prefs = app().prefs();
    // The tokens were credited when the chest was opened, so the amount from before is found by
    // subtracting: 12 tokens now with 5 from this group start the bar at 7. EndOpenAnimation then
    // sets it to 12.
    _bar_tokens_before = RopesData::RopeTokens(prefs, group.rope) - group.count;
    if (auto* tokens = bar ? bar->GetComponent<TokenBarScript>() : nullptr) {
      tokens->UpdateTokenBar(
          _bar_tokens_before,
          RopesData::RopeTokensNextLevel(group.rope, RopesData::RopeLevel(prefs, group.rope)));
    }
  }
  // Coins and gems burst out of the chest towards the wallet.
  if (menu && (_current_loot_step == Step::Coins || _current_loot_step == Step::Gems)) {
    GameObject* chest = Stage("LootBox");
    auto* rect = chest ? chest->GetComponent<RectTransform>() : nullptr;
    Vec2 from = rect ? rect->ScreenCenter() : Vec2{};
    // The icons carry what the display held back.
    if (_current_loot_step == Step::Coins) {
      MoneyScript::StartFlight(0, -_held_coins);
      // Zeroed because this amount has been given back; otherwise ReleaseHeld would give it back
      // again at the end.
      _held_coins = 0;
      menu->FlyCoins(from, group.count);
    } else {
      MoneyScript::StartFlight(-_held_gems, 0);
      _held_gems = 0;
      menu->FlyGems(from, group.count);
    }
  }
  // Read after the index went up: with 4 groups and the second just turned over, 4 - 2 leaves 2.
  SetLabel(Stage("CardsLeft/Canvas/Text"),
           std::to_string(_number_of_cards - _next_show_all_cards_card_index));
  // A new rope is announced first and takes the place of the glow. Both routines finish in
  // EndOpenAnimation, so the big card appears either way.
  if (IsNewRope(_current_loot_step)) {
    _animation_routine = StartRoutine(NewCardAnimation(), "NewCardAnimation");
    return;
  }
  _animation_routine = StartRoutine(OpenAnimation(), "OpenAnimation");
}

Routine LootMenuScript::OpenAnimation() {
  // Set ahead of the wait, so that a tap in the meantime makes Advance finish the opening instead
  // of moving on.
  _open_amination_running = true;
  Show(Stage("GlowDot"), true);
  Trigger("GlowDot", "Pop");
  Trigger("LootBox/Models", "Wobble");
  Trigger("CardsLeft", "Pop");
  if (auto* s = Sounds()) s->HitSound();
  co_await WaitUnscaledSeconds(OPEN_ANIMATION_SECONDS);
  // Reached only when no tap came first; otherwise Advance has stopped this routine and made the
  // same call itself.
  EndOpenAnimation();
}

// The common end of the opening, whether its time ran out, a tap cut it short or an announcement
// went before it. It shows the big card that RevealStep prepared.
void LootMenuScript::EndOpenAnimation() {
  _open_amination_running = false;
  Show(Stage("GlowDot"), false);
  Show(Stage("TokenCard"), true);
  Trigger("TokenCard", "Pop");
  // Coins and gems have no rope, so there is no bar to fill.
  if (_bar_rope < 0) return;
  // The tokens land on the rope's bar.
  PreferenceStore& prefs = app().prefs();
  GameObject* bar = Stage("TokenCard/TokenBar");
  if (auto* tokens = bar ? bar->GetComponent<TokenBarScript>() : nullptr) {
    tokens->UpdateTokenBar(
        RopesData::RopeTokens(prefs, _bar_rope),
        RopesData::RopeTokensNextLevel(_bar_rope, RopesData::RopeLevel(prefs, _bar_rope)));
  }
  Trigger("TokenCard/TokenBar", "PopAndBack");
}

Routine LootMenuScript::NewCardAnimation() {
  // While this is set, Advance returns before it stops the routines, so taps cannot cut the
  // announcement short.
  _new_card_animation = true;
  GameObject* announcement = Stage("NewCardAnimation");
  Show(announcement, true);
  // RevealStep sets _bar_rope before it starts this routine, so the name belongs to the group just
  // turned over.
  SetLabel(Stage("NewCardAnimation/Canvas/Text"), RopesData::RopeName(_bar_rope));
  ShowCard(Stage("NewCardAnimation/NewCard"), _current_loot_step);
  Trigger("NewCardAnimation", "Pop");
  // NewRopeSound.
  if (auto* s = Sounds()) s->LevelUp();
  co_await WaitUnscaledSeconds(NEW_CARD_SECONDS);
  EndNewCardAnimation();
}

void LootMenuScript::EndNewCardAnimation() {
  _new_card_animation = false;
  Show(Stage("NewCardAnimation"), false);
  // Goes on to the big card and its bar, just as an ordinary opening would.
  EndOpenAnimation();
}

// Lays out the closing row in two passes: the first hides and places every card, the second brings
// them back one at a time. A tap stops it wherever it is, as Advance ends the routines before
// moving on to End.
Routine LootMenuScript::ShowAllCards() {
  GameObject* cards = Stage(SMALL_CARDS);
  int count = _next_show_all_cards_card_index;
  for (int i = 0; i < count && cards; ++i) {
    GameObject* card = cards->FindChild("TokenCard" + std::to_string(i));
    if (!card) continue;
    // Hidden before the row is moved and enlarged, so the cards are not seen jumping to their new
    // place.
    Show(card, false);
    if (auto* rect = card->GetComponent<RectTransform>())
      rect->anchored_position = {RowX(i, count), 0};
  }
  // The row comes down over the chest at full size.
  PlaceRow(0.0f, ROW_SHOWN_Y, 1.0f);
  co_await WaitUnscaledSeconds(SHOW_ALL_DELAY);
  // CardHitSound.
  if (auto* s = Sounds()) s->HitSound();
  for (int i = 0; i < count && cards; ++i) {
    if (GameObject* card = cards->FindChild("TokenCard" + std::to_string(i))) {
      Show(card, true);
      if (auto* a = card->GetComponent<Animator>()) a->SetTrigger("Pop");
    }
    // The wait inside the loop makes the cards pop one after another; with 4 cards the last
    // appears three staggers after the first.
    co_await WaitUnscaledSeconds(SHOW_ALL_STAGGER);
  }
}

void LootMenuScript::Update() {
  // With no chest under way there is nothing to release and no card for a key to turn.
  if (_current_loot_step == Step::End) return;
  if (!PanelShown()) {
    // Left before the last card: the loot is already paid, the wallet shows all of it.
    _current_loot_step = Step::End;
    _new_card_animation = _open_amination_running = false;
    ReleaseHeld();
    MoneyScript::UpdateMoney();
    return;
  }
  // Not null here, because PanelShown has just returned true and needs the menu for that.
  MainMenuScript* menu = MainMenuScript::_main_menu;
  // A popup lies over the cards, so its key presses must not turn them as well.
  if (menu->AnyPopupOpen()) return;
  // Keys turn the cards too, unless the menu's highlight is on a button (it presses that).
  Input& input = app().input();
  if (!input.GetKeyDown(Key::Return) && !input.GetKeyDown(Key::Space)) return;
  GameObject* nav_object = app().scenes().active_scene().Find("Navigation");
  auto* nav = nav_object ? nav_object->GetComponent<MenuNavigation>() : nullptr;
  // The highlight counts only while its button is active; one left on a hidden button does not
  // take the key away from the cards.
  if (nav && nav->highlighting() && nav->selected()->ActiveInHierarchy()) return;
  Advance();
}

VANTREL_REGISTER_COMPONENT(LootMenuScript, [](auto& t) {
  t.Method("Run", &LootMenuScript::Run)
      .Method("EndOpenAnimation", &LootMenuScript::EndOpenAnimation)
      .Method("EndNewCardAnimation", &LootMenuScript::EndNewCardAnimation);
});

}  // namespace vantrel
