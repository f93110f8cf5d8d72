#pragma once

#include <random>

#include "economy/skin_data.h"
#include "menus/tab_panel.h"
#include "platform/component.h"
#include "platform/ui/ui_events.h"

namespace vantrel {

class DynamicHand;
class GameObject;
class MenuStageScript;

// The skins tab ("SkinsPanel"): the list of character skins and of hands with their gem prices
// and league locks, and the stage where the player's racer stands in world space in the chosen
// skin, its two arms (rope physics) in the chosen hands reaching for the finger. A new choice
// slides the new racer in, its arms flung up and out, while the old one slides out and fades
// (0.5 s). Entries are "Content/Skins/Skin<n>" and "Content/Hands/Hand<n>"; the stage's view is
// "Stage/View" (a MenuStageScript), its world "SkinsWorld" with "character_sprite" (arms
// "DynamicHand1" and 2) and "character_sprite_old" (3 and 4).
class SkinsMenuScript : public Component, public ITabPanel {
 public:
  static SkinsMenuScript* _skins_panel;
  static constexpr float CROSS_FADE_SECONDS = 0.5f;

  GameObject* _world_panel = nullptr;  // the stage's world
  MenuStageScript* _stage = nullptr;
  GameObject* _character_animation = nullptr;
  DynamicHand* _hand1 = nullptr;
  DynamicHand* _hand2 = nullptr;
  DynamicHand* _hand3 = nullptr;
  DynamicHand* _hand4 = nullptr;
  // Where a shown racer stands and where the hidden one waits, in the stage's units.
  static constexpr float SKIN_BASE_Y = -0.45f;
  static constexpr float SKIN_END_Y = -3.2f;
  GameObject* _content = nullptr;  // parent of the list's entries
  GameObject* _new_skin_transform = nullptr;
  GameObject* _old_skin_transform = nullptr;
  float _skin_base_y = 0.0f;
  float _skin_end_y = 0.0f;
  float _new_skin_alpha = 1.0f;
  float _old_skin_alpha = 0.0f;
  SkinData::SkinType _buy_skin_type = SkinData::SkinType::Skin;
  int _buy_skin_number = 0;

  void Run() override;
  void UpdateSkins();
  void UpdateCurrentSkin(const SkinData& skin_data, bool first_update);
  static void ConfirmBuySkin(SkinData::SkinType skin_type, int skin_number);
  static void SkinBought2();
  // The list's two pages: 0 skins, 1 hands.
  void ShowKind(int kind);

 protected:
  void Awake() override;
  void Start() override;
  void Update() override;
  void OnDestroy() override;

 private:
  void ConfirmBuy(SkinData::SkinType skin_type, int skin_number);
  void Bought();
  // The stage's two racers, made on first use.
  bool EnsureStage();
  void DressCharacter(int racer, const SkinData& look);
  // The incoming racer's arms flung up and outward, each a little differently.
  void FlingArms();
  void DrawStage();
  std::minstd_rand _random{0x5c1au};
  SkinData _shown;
  bool _fading = false;
  float _fade_elapsed = 0.0f;
};

// One entry of the skins list: a tap chooses or offers it; a drag never does.
class SkinScript : public Component,
                   public IPointerClickHandler,
                   public IBeginDragHandler,
                   public IDragHandler,
                   public IEndDragHandler {
 public:
  SkinData::SkinType _skin_type = SkinData::SkinType::Skin;
  int _skin_number = 0;

  void OnPointerClick(PointerEventData& e) override;
  void OnBeginDrag(PointerEventData&) override {}
  void OnDrag(PointerEventData&) override {}
  void OnEndDrag(PointerEventData&) override {}
};

}  // namespace vantrel
