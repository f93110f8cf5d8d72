#pragma once

#include "economy/skin_data.h"
#include "menus/tab_panel.h"
#include "platform/component.h"
#include "platform/ui/ui_events.h"

namespace vantrel {

class GameObject;

// The skins tab ("SkinsPanel"): the list of character skins and of hands with their gem prices
// and league locks, and the stage where the player's character stands in the chosen skin with
// the chosen hands raised as on a rope. A new choice slides the new character in while the old
// one slides out and fades (0.5 s). Entries are "Content/Skins/Skin<n>" and
// "Content/Hands/Hand<n>"; the stage is "Stage" with "character_sprite" and
// "character_sprite_old", each holding its two hands.
class SkinsMenuScript : public Component, public ITabPanel {
 public:
  static SkinsMenuScript* _skins_panel;
  static constexpr float CROSS_FADE_SECONDS = 0.5f;

  GameObject* _world_panel = nullptr;  // "Stage"
  GameObject* _content = nullptr;      // parent of the list's entries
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
  void DressCharacter(GameObject* character, const SkinData& look);
  void DrawStage();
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
