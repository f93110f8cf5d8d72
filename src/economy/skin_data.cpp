/*
 * Decides which skins and hands the player may wear, what a tap on one leads to, and which pair is
 * stored as the selection. Ownership is a non-zero key per entry, apart from the free ones.
 * ChooseSkin tells the caller whether to apply, refuse or offer an entry; Buy records the
 * purchase, and UpdateCurrentSkin checks ownership again before it stores a pair.
 */
#include "economy/skin_data.h"

#include "economy/gameplay_data.h"
#include "platform/preference_store.h"
#include "shell/game_data.h"
#include "shell/preference_keys.h"

namespace vantrel {

SkinData SkinData::GetSkinData(const PreferenceStore& prefs) {
  return SkinData(prefs.GetInt(PrefKeys::CURRENT_SKIN, 0),
                  prefs.GetInt(PrefKeys::CURRENT_HAND, PrefDefaults::CURRENT_HAND));
}

bool SkinData::HasSkin(const PreferenceStore& prefs, SkinType skin_type, int skin_number) {
  switch (skin_type) {
    case SkinType::Skin:
      return skin_number == 0 || prefs.GetInt(PrefKeys::Skin(skin_number), 0) != 0;
    case SkinType::Hand:
      return skin_number < 2 || skin_number == 4 ||
             prefs.GetInt(PrefKeys::Hand(skin_number), 0) != 0;
  }
  return false;
}

int SkinData::Cost(SkinType skin_type, int skin_number) {
  switch (skin_type) {
    case SkinType::Skin:
      return GameplayData::At(GameplayData::SkinCost, skin_number, 0);
    case SkinType::Hand:
      return GameplayData::At(GameplayData::HandCost, skin_number, 0);
  }
  return 0;
}

void SkinData::Set(SkinType skin_type, int skin_number) {
  if (skin_type == SkinType::Skin) skin = skin_number;
  if (skin_type == SkinType::Hand) hand = skin_number;
}

SkinData::Choice SkinData::ChooseSkin(const PreferenceStore& prefs, SkinType skin_type,
                                      int skin_number) {
  // Ownership is tested before the league, so an owned entry can be worn even when the player's
  // league is below its requirement.
  if (HasSkin(prefs, skin_type, skin_number)) return Choice::Apply;
  if (prefs.GetInt(PrefKeys::LEAGUE, PrefDefaults::LEAGUE) <
      GameData::SkinLeagueRequired(skin_type, skin_number)) {
    return Choice::LeagueTooLow;
  }
  return Choice::Purchase;
}

void SkinData::Buy(PreferenceStore& prefs, SkinType skin_type, int skin_number) {
  // Neither the price nor the league is looked at here; ChooseSkin and the purchase have to come
  // first.
  if (skin_type == SkinType::Skin) prefs.SetInt(PrefKeys::Skin(skin_number), 1);
  if (skin_type == SkinType::Hand) prefs.SetInt(PrefKeys::Hand(skin_number), 1);
}

SkinData::ApplyResult SkinData::UpdateCurrentSkin(PreferenceStore& prefs,
                                                  const SkinData& skin_data) {
  // Both halves are checked before either is written, so a refused pair leaves the earlier
  // selection whole.
  if (!HasSkin(prefs, SkinType::Skin, skin_data.skin) ||
      !HasSkin(prefs, SkinType::Hand, skin_data.hand)) {
    return ApplyResult::NotOwned;
  }
  // Has to be compared before the writes: afterwards the store would hold the new pair and the
  // result would come out as Unchanged.
  bool changed = !GetSkinData(prefs).Equal(skin_data);
  prefs.SetInt(PrefKeys::CURRENT_SKIN, skin_data.skin);
  prefs.SetInt(PrefKeys::CURRENT_HAND, skin_data.hand);
  return changed ? ApplyResult::Changed : ApplyResult::Unchanged;
}

std::string SkinData::CharacterPicture(int skin_number) {
  return "character" + std::to_string(skin_number) + "/idle/animation1";
}

std::string SkinData::CharacterAnimation(int skin_number) {
  std::string n = std::to_string(skin_number);
  return "character" + n + "/character" + n + "_override_controller";
}

std::string SkinData::HandPicture(int hand_number) {
  return "Hands/hands" + std::to_string(HandPictureNumber(hand_number));
}

int SkinData::HandPictureNumber(int hand_number) {
  // Hands 2 to 6 keep their own number, so 3 gives 3, while 1 and 7 both give 4.
  return hand_number < 2 || hand_number > 6 ? 4 : hand_number;
}

}  // namespace vantrel
