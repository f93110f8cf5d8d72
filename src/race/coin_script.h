#pragma once

#include <string>

#include "platform/component.h"

namespace vantrel {

class SpriteRenderer;

// A coin or gem of a level's "Coins" or "BonusCoins" group. Taken once per race. Its picture
// (the race names it in _sprite; empty once taken) shows on the object's sprite renderer, and
// a coin turns slowly about its upright axis as it waits.
class CoinScript : public Component {
 public:
  int _coin_number = 0;  // tier 0..5
  bool _is_coin = true;  // false: a gem
  int _value = 0;
  bool _collected = false;
  std::string _loaded_sprite;  // the picture the race gave it
  std::string _sprite;         // the picture shown now; empty once taken
  SpriteRenderer* _sprite_renderer = nullptr;

  void Collect();
  void Reset();
  void DestroySelf() { _sprite.clear(); }

 protected:
  void Awake() override;
  void Update() override;

 private:
  std::string _shown;
};

}  // namespace vantrel
