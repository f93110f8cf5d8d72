// The wallet operations of the game-wide state.
#include "platform/app.h"
#include "shell/game_data.h"
#include "shell/preference_keys.h"

namespace vantrel {

namespace {

// Takes `price` from the balance under `key`; nothing changes when it is short.
bool Pay(PreferenceStore& prefs, std::string_view key, int price) {
  if (price < 0) return false;
  int balance = prefs.GetInt(key, 0);
  if (balance < price) return false;
  prefs.SetInt(key, balance - price);
  return true;
}

}  // namespace

bool GameData::BuyWithCoins(PreferenceStore& prefs, int price) {
  return Pay(prefs, PrefKeys::MONEY, price);
}

bool GameData::BuyWithDiamonds(PreferenceStore& prefs, int price) {
  if (!Pay(prefs, PrefKeys::GEMS, price)) return false;
  // Written at once, so a crash right after a purchase cannot hand the gems back.
  prefs.Save();
  return true;
}

bool GameData::BuyWithCoins(int price) {
  if (!BuyWithCoins(app().prefs(), price)) return false;
  if (_update_money) _update_money();
  return true;
}

bool GameData::BuyWithDiamonds(int price) {
  if (!BuyWithDiamonds(app().prefs(), price)) return false;
  if (_update_money) _update_money();
  return true;
}

}  // namespace vantrel
