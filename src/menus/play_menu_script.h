#pragma once

#include <string>

#include "platform/component.h"
#include "platform/ui/ui_events.h"
#include "platform/vec2.h"
#include "shell/game_data.h"

namespace vantrel {

class DynamicHand;
class GameObject;
class MenuStageScript;

// The Arena tab ("PlayPanel"): the next level's card with its play button, the league badge,
// name and rating, the four chest slots, the selected rope, the player's racer in world space on
// that rope (its skin and hands, the arms reaching for the finger while this tab is shown and no
// popup is open), and the time-trial and bonus entries. Each time the tab opens it chooses the next
// level; the first time after the scene loads it also starts the league animation and the opponent
// search, so the race's wait for its field is short.
class PlayMenuScript : public Component {
 public:
  static PlayMenuScript* _play_panel;
  // The first level there is a file for, raced while the catalogue's chosen level has none.
  static constexpr int FIRST_SHIPPED_LEVEL = 2;

  bool _first_run = true;
  // The racer's stage ("NextLevel/PlayLevel/Racer", a MenuStageScript) and what stands on it.
  MenuStageScript* _stage = nullptr;
  GameObject* _world_panel = nullptr;
  GameObject* _character_sprite = nullptr;
  GameObject* _character_animation = nullptr;
  DynamicHand* _hand1 = nullptr;
  DynamicHand* _hand2 = nullptr;
  // How far above the racer its rope is tied.
  static constexpr float RACER_ROPE_LENGTH = 3.0f;

  void Run();
  // Each slot view takes its stored state; the slot `except` shows Empty (a chest on its way).
  void UpdateAllLootboxStates(int except = -1);
  void UpdateLootboxView(int slot);
  void ShowEmptySlot(int slot);
  // A tap on a slot: a ready chest opens, a waiting one shows its dialog.
  void ChestClicked(int slot);
  void UnlockedButtonClicked(int slot);
  void UpdatePreviousLevel(int previous_level);
  void PlayOnlineButtonClicked();
  void ChestSlotsFullYesClicked();
  void ChestSlotsFullClose();

  // The picture a level's card shows: its preview when there is one, else the neutral card.
  std::string PreviewSprite(int level) const;
  // "Boss Level" for a boss race, else the level's name.
  static std::string LevelCardName(int level, bool boss_level);

 protected:
  void Awake() override;
  void Update() override;
  void OnDestroy() override;

 private:
  void HandleMenuTutorial();
  // Each frame: a timer that ran out on the server's clock readies its chest.
  void UpdateUnlockingSlots();
  void ShowHand(const char* path, bool show);
  // The racer, made on first use, and dressed again whenever the player's look or rope changed
  // (in the skins or the ropes tab, or by a purchase).
  void UpdateRacer();
  int _shown_skin = -1;
  int _shown_hand = -1;
  int _shown_rope = -1;
};

// A level button on a level list (time trials, endless maps): a tap checks the league (or the
// map's purchase) and opens the rope selection with this mode and level; a drag that moves more
// than 5% of the screen height is handed to the list holding the button and never starts it.
class PlayGameButtonScript : public Component,
                             public IPointerClickHandler,
                             public IPointerDownHandler,
                             public IBeginDragHandler,
                             public IDragHandler,
                             public IEndDragHandler {
 public:
  GameData::GameMode _game_mode = GameData::GameMode::TimeTrial;
  int _level = 2;
  bool _start_drag = false;
  bool _disable_click = false;
  Vec2 _start_drag_position;

  void OnPointerClick(PointerEventData& e) override;
  void OnPointerDown(PointerEventData& e) override;
  void OnBeginDrag(PointerEventData& e) override;
  void OnDrag(PointerEventData& e) override;
  void OnEndDrag(PointerEventData& e) override;

 private:
  GameObject* List() const;
};

}  // namespace vantrel
