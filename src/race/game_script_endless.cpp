// The race controller's side of the endless run: building its course, the retry board's
// buttons and the retry.
#include <random>

#include "platform/app.h"
#include "platform/game_object.h"
#include "platform/log.h"
#include "race/block_file.h"
#include "race/blocks_level.h"
#include "race/blocks_script.h"
#include "race/game_script.h"
#include "race/race_automation.h"
#include "race/race_choice.h"
#include "shell/game_data.h"

namespace vantrel {

bool GameScript::LoadEndlessLevel() {
  std::string error;
  std::optional<BlockSet> set = BlockSet::Load(app().asset_roots(), &error);
  if (!set) {
    FailLevel("The endless run cannot be built: " + error);
    return false;
  }
  GameObject* chosen = _levels->FindChild("Blocks");
  if (!chosen) {
    chosen = &BuildBlocksLevel(*set, *_levels, _canvas, CurrentLevel(), app().resources());
  }
  for (std::size_t i = 0; i < _levels->child_count(); ++i) {
    GameObject& child = _levels->child(i);
    if (&child != chosen) child.SetActive(false);
  }
  chosen->SetActive(true);
  _level_object = chosen;
  _blocks_script = chosen->GetComponent<BlocksScript>();
  // A course of its own each run, unless the automation names one.
  RaceAutomation* automation = RaceAutomation::Active();
  if (_blocks_script) {
    if (automation && automation->options().seed) {
      _blocks_script->_seed = *automation->options().seed;
    } else {
      _blocks_script->_seed = std::random_device{}();
    }
  }
  return true;
}

bool GameScript::InfinityRetryBoardShown() const {
  return CurrentMode() == GameData::GameMode::InfinityRun && _infinity_retry_board &&
         _infinity_retry_board->active_self();
}

void GameScript::InfinityExitButton() {
  PopupSound();
  ExitToMenu();
}

void GameScript::InfinityRetryButton() {
  if (_infinity_retry_board) _infinity_retry_board->SetActive(false);
  RetryEndlessRun();
}

void GameScript::InfinityShareButton() {
  Log::Line("InfinityShareButton");
  // The run's last seconds, as the other boards share them.
  ShareGif();
}

void GameScript::RetryEndlessRun() {
  if (!_blocks_script || !_blocks_script->_initialized || _left_for_menu) return;
  // The scene stays, and so does its count of steps played, which the way out adds up.
  ShowCanvasChild("JoyStick", false);
  ShowCanvasChild("JoyStick/Handle", false);
  ShowCanvasChild("JoyButton", false);
  ShowCanvasChild("Pause", false);
  _blocks_script->Retry();
}

}  // namespace vantrel
