#pragma once

#include <string>

#include "menus/tab_panel.h"
#include "platform/component.h"
#include "platform/ui/ui_events.h"
#include "platform/vec2.h"

namespace vantrel {

class GameObject;
class RopeDisplayScript;

// The rope selection tab ("RopesPanel"): the carousel of the twelve ropes, the Race button
// before a race, Back. Reached from the play tab's PLAY (tab "RopesButtonO": the race waits) and
// from the tab bar (tab "RopesButton": browsing and upgrading, no race).
class RopesMenuScript : public Component, public ITabPanel {
 public:
  static RopesMenuScript* _ropes_menu;

  // The tab refresh: the carousel, and the Race button shown only on the way to a race.
  void Run() override;
  static void RunRopes();
  // The tab the player came to the ropes by, so the celebration of an upgrade returns there.
  static std::string _ropes_tab;

 protected:
  void Awake() override;
  void OnDestroy() override;
};

// The carousel ("RopesPanel/RopesDisplay"): cards side by side under "Ropes", the one nearest
// the centre is the selected rope; dragging scrolls (a flick carries one card further), a tap
// centres a card, and a tap on the centred card of an owned rope opens its upgrade dialog. An
// owned rope becomes "CurrentRope" as soon as it is selected.
class RopesDisplayScript : public Component,
                           public IPointerClickHandler,
                           public IBeginDragHandler,
                           public IDragHandler,
                           public IEndDragHandler {
 public:
  static RopesDisplayScript* _ropes_display;
  // A card at most this share of the screen's height from the centre grows and shows its details.
  static constexpr float DETAIL_DISTANCE = 0.15f;

  GameObject* RopesDisplayCenter = nullptr;
  GameObject* rope_displays = nullptr;  // parent of the cards
  RopeDisplayScript* _selected_rope = nullptr;
  RopeDisplayScript* _last_drag_selected_rope = nullptr;
  bool _changed_selected_rope = false;
  bool _is_dragging = false;
  Vec2 _drag_start_mouse_position;
  Vec2 _drag_start_position;
  Vec2 _destination_position;

  void Run();
  void UpdateRopeNumber();
  // Selects the card nearest to `position_x` (units of the carousel's parent).
  void UpdateSelectedRope(float position_x);
  void PointerClicked(PointerEventData& e, RopeDisplayScript* clicked_rope);
  void CheckHandClick();
  void HandleTutorialFirstBuy();
  void CloseRopeUpgradeMenu();

  void OnPointerClick(PointerEventData& e) override { PointerClicked(e, nullptr); }
  void OnBeginDrag(PointerEventData& e) override;
  void OnDrag(PointerEventData& e) override;
  void OnEndDrag(PointerEventData& e) override;

 protected:
  void Awake() override;
  void Update() override;
  void OnDestroy() override;

 private:
  RopeDisplayScript* Nearest(float x) const;
  float CardX(const RopeDisplayScript& card) const;  // the card's x in the carousel's parent
  float CenterX() const;
  float LocalX(Vec2 screen) const;
  float UnitsPerPixel() const;
  void SnapTo(const RopeDisplayScript& card);
  void Select(RopeDisplayScript* card);
  void DrawCard(RopeDisplayScript& card, float d, float a);
  float _last_drag_delta = 0.0f;
};

// One rope's card in the carousel.
class RopeDisplayScript : public Component {
 public:
  int rope_number = 0;
  GameObject* _small_container = nullptr;
  GameObject* _big_container = nullptr;
  GameObject* _big_container2 = nullptr;
  GameObject* _upgrade_left_right = nullptr;
  GameObject* _upgrade_up_down = nullptr;
  GameObject* _upgrade_length = nullptr;

 protected:
  void Awake() override;
};

// The card's button: passes its drags to the carousel, and its taps as taps on this card.
class RopeDisplayButtonScript : public Component,
                                public IPointerClickHandler,
                                public IBeginDragHandler,
                                public IDragHandler,
                                public IEndDragHandler {
 public:
  void OnPointerClick(PointerEventData& e) override;
  void OnBeginDrag(PointerEventData& e) override;
  void OnDrag(PointerEventData& e) override;
  void OnEndDrag(PointerEventData& e) override;

 private:
  RopeDisplayScript* Card() const;
};

}  // namespace vantrel
