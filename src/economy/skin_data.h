#pragma once

#include <string>

#include "shell/skin_type.h"

namespace vantrel {

class PreferenceStore;

// The player's look: a character skin and a hand skin, chosen independently. A plain value; the
// ownership and selection rules read and write the preference store.
class SkinData {
 public:
  using SkinType = vantrel::SkinType;

  // The look every new player starts in, given at every start.
  static constexpr int STARTING_SKIN = 10;

  int skin = 0;
  int hand = 0;

  SkinData() = default;
  SkinData(int skin_number, int hand_number) : skin(skin_number), hand(hand_number) {}

  // The selected pair: "CurrentSkin" (default 0) and "CurrentHand" (default 1).
  static SkinData GetSkinData(const PreferenceStore& prefs);
  // Skin 0 is owned without a key; hands 0, 1 and 4 likewise.
  static bool HasSkin(const PreferenceStore& prefs, SkinType skin_type, int skin_number);
  // Gem price of an entry; 0 outside the catalogue.
  static int Cost(SkinType skin_type, int skin_number);

  void Set(SkinType skin_type, int skin_number);
  bool Equal(const SkinData& other) const { return skin == other.skin && hand == other.hand; }

  // What a tap on an entry of the skins screen leads to.
  enum class Choice {
    Apply,         // owned: wear it
    LeagueTooLow,  // not owned and the league is below the entry's requirement
    Purchase       // not owned: offer it for Cost gems
  };
  static Choice ChooseSkin(const PreferenceStore& prefs, SkinType skin_type, int skin_number);
  // Marks an entry as owned (the purchase action; the dialog takes the gems).
  static void Buy(PreferenceStore& prefs, SkinType skin_type, int skin_number);

  enum class ApplyResult {
    NotOwned,   // one of the pair is not owned; nothing was stored
    Unchanged,  // stored again, but it was already the selection
    Changed     // a new selection: the profile must be pushed
  };
  // Stores the pair as the selection when both of it are owned.
  static ApplyResult UpdateCurrentSkin(PreferenceStore& prefs, const SkinData& skin_data);

  // Resource names.
  static std::string CharacterPicture(int skin_number);    // still picture
  static std::string CharacterAnimation(int skin_number);  // animation set
  static std::string HandPicture(int hand_number);
  // The hand picture a hand is drawn with: hands without a picture of their own (0, 1 and 7 on)
  // wear the plain glove of hand 4.
  static int HandPictureNumber(int hand_number);
};

}  // namespace vantrel
