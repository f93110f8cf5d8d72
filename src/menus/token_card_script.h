#pragma once

#include "platform/component.h"

namespace vantrel {

// One card of a chest's loot: coins, gems or a rope's tokens. A coin or gem card shows
// "GemsCoinsCard" with its "Coins" or "Gems" picture and the amount; a rope card shows
// "RopeCard" framed by the rope's class ("CardCommon", "CardRare", "CardLegendary"), the rope's
// picture and "x" + the count (empty for none).
class TokenCardScript : public Component {
 public:
  enum class TokenType { Coins = 0, Gems = 1, Rope = 2 };

  // token_subtype is the rope's number for a rope card.
  void InitCard(TokenType token_type, int token_subtype, int token_count);

  // The frame a rope card takes: "CardCommon", "CardRare" or "CardLegendary".
  static const char* RopeFrame(int rope_number);
};

}  // namespace vantrel
