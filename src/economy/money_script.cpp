/*
 * Shows the stored coins and gems as numbers that move towards a target. Awake publishes the
 * instance through static pointers, which the static functions use to reach it from anywhere. A
 * reward is stored first, then StartFlight holds its amount back from the target, and
 * AddDestinationCoinsGems releases it as icons land. Update moves the shown numbers and redraws
 * the texts.
 */
#include "economy/money_script.h"

#include <algorithm>

#include "economy/wallet_display.h"
#include "platform/animation/animator.h"
#include "platform/app.h"
#include "platform/game_object.h"
#include "platform/reflection/component_registry.h"
#include "platform/ui/text.h"
#include "shell/game_audio_script.h"
#include "shell/game_data.h"
#include "shell/preference_keys.h"

namespace vantrel {

GameObject* MoneyScript::_money_object = nullptr;
Text* MoneyScript::_money_text = nullptr;
Text* MoneyScript::_diamonds_text = nullptr;
MoneyScript* MoneyScript::_money_script = nullptr;

void MoneyScript::Awake() {
  _money_script = this;
  _money_object = &game_object();
  GameObject* coin_text = game_object().FindChild("coin_text");
  GameObject* diamonds_text = game_object().FindChild("diamonds_text");
  _money_text = coin_text ? coin_text->GetComponent<Text>() : nullptr;
  _diamonds_text = diamonds_text ? diamonds_text->GetComponent<Text>() : nullptr;
  PreferenceStore& prefs = app().prefs();
  // Shown and target values start equal, so a new display neither counts up from zero nor plays
  // the received animation.
  _money_to = _money_now = prefs.GetInt(PrefKeys::MONEY, 0);
  _gems_to = _gems_now = prefs.GetInt(PrefKeys::GEMS, 0);
  ShowTexts();
  if (GameData* game_data = GameData::game_data) game_data->_update_money = [] { UpdateMoney(); };
  UpdateMoney();
}

void MoneyScript::OnDestroy() {
  // If a newer display has already taken over the shared pointers, the old one must leave them and
  // the refresh hook alone.
  if (_money_script != this) return;
  _money_script = nullptr;
  _money_object = nullptr;
  _money_text = _diamonds_text = nullptr;
  if (GameData* game_data = GameData::game_data) game_data->_update_money = nullptr;
}

void MoneyScript::ShowTexts() {
  if (_money_text) _money_text->text = GameData::IntToString(_money_now, false);
  if (_diamonds_text) _diamonds_text->text = std::to_string(_gems_now);
}

// Triggers both texts, whichever amount rose.
void MoneyScript::Received() {
  for (Text* text : {_money_text, _diamonds_text}) {
    if (!text) continue;
    if (auto* animator = text->GetComponent<Animator>()) animator->SetTrigger("MoneyReceived");
  }
}

void MoneyScript::UpdateMoney() {
  MoneyScript* m = _money_script;
  if (!m) return;
  PreferenceStore& prefs = m->app().prefs();
  // With 500 stored and 100 in flight the target is 400.
  m->_money_to = prefs.GetInt(PrefKeys::MONEY, 0) - m->_coins_in_flight;
  m->_gems_to = prefs.GetInt(PrefKeys::GEMS, 0) - m->_gems_in_flight;
  if (m->_money_to > m->_money_now || m->_gems_to > m->_gems_now) m->Received();
}

// Call it before the refresh that follows storing the reward; otherwise the target already
// includes the amount and the landing adds it again until the next refresh.
void MoneyScript::StartFlight(int gems_add, int coins_add) {
  if (MoneyScript* m = _money_script) {
    m->_coins_in_flight = std::max(m->_coins_in_flight + coins_add, 0);
    m->_gems_in_flight = std::max(m->_gems_in_flight + gems_add, 0);
  }
}

void MoneyScript::AddDestinationCoinsGems(int gems_add, int coins_add, bool sound) {
  MoneyScript* m = _money_script;
  // Comes before the display check, so the sound plays even without a display.
  if (sound && GameData::game_data && GameData::game_data->_audio_script) {
    GameData::game_data->_audio_script->CoinCollectedSound();
  }
  if (!m) return;
  // Target and in-flight amount move by the same number, so a refresh agrees: with 500 stored and
  // 100 flying, 40 landing gives 440, and 500 - 60 is 440 too.
  m->_gems_to += gems_add;
  m->_money_to += coins_add;
  // Never below nothing: an icon launched before this display existed lands here too.
  m->_coins_in_flight = std::max(m->_coins_in_flight - coins_add, 0);
  m->_gems_in_flight = std::max(m->_gems_in_flight - gems_add, 0);
  if (m->_money_to > m->_money_now || m->_gems_to > m->_gems_now) m->Received();
}

void MoneyScript::Update() {
  float frame_time = static_cast<float>(app().time().unscaled_delta_time);
  int money = WalletDisplayStep(_money_now, _money_to, frame_time);
  int gems = WalletDisplayStep(_gems_now, _gems_to, frame_time);
  // Skips rebuilding the texts while nothing moves.
  if (money == _money_now && gems == _gems_now) return;
  _money_now = money;
  _gems_now = gems;
  ShowTexts();
}

VANTREL_REGISTER_COMPONENT(MoneyScript, [](auto&) {});

}  // namespace vantrel
