// The bonus run: a coin hunt against the clock. No finish, ghosts or podium; when the time is up
// the screen flashes, the controls let go and a board counts up the coins and gems taken.
#include <algorithm>
#include <cmath>
#include <string>

#include "economy/gameplay_data.h"
#include "platform/app.h"
#include "platform/game_object.h"
#include "platform/time.h"
#include "platform/ui/graphic.h"
#include "platform/ui/text.h"
#include "race/blocks_script.h"
#include "race/game_script.h"
#include "race/level_decorations.h"
#include "race/race_choice.h"
#include "shell/game_data.h"

namespace vantrel {

namespace {

void SetChildText(GameObject* parent, const char* name, const std::string& text) {
  GameObject* child = parent ? parent->Find(name) : nullptr;
  if (auto* label = child ? child->GetComponent<Text>() : nullptr) label->text = text;
}

}  // namespace

// *Bonus set-up*, at every race start.
void GameScript::InitBonusMode() {
  _bonus_run = CanvasChild("BonusRun");
  _bonus_time_bar = CanvasChild("BonusRun/TimeBar/BarMask2");
  _bonus_finish_board = CanvasChild("BonusRun/FinishBonusBoard");
  _infinity_time_bar = CanvasChild("InfinityRun/BarMask2");
  bool bonus = CurrentMode() == GameData::GameMode::Bonus;
  _bonus_frame_timeout =
      bonus ? static_cast<float>(GameplayData::BonusRunSeconds(CurrentLevel())) / DeltaTime()
            : 0.0f;
  _bonus_time_up = false;
  if (_bonus_run) _bonus_run->SetActive(bonus);
  if (_bonus_finish_board) _bonus_finish_board->SetActive(false);
  if (bonus) UpdateTimeBar(0.0f);
}

bool GameScript::BonusTimeUp() const {
  return _bonus_frame_timeout != 0.0f &&
         static_cast<float>(clock()._frame_count) / _bonus_frame_timeout >= 1.0f;
}

float GameScript::BonusTimeLeft() const {
  if (_bonus_frame_timeout == 0.0f) return 0.0f;
  float steps = std::max(0.0f, _bonus_frame_timeout - static_cast<float>(clock()._frame_count));
  return steps * DeltaTime();
}

// *Time limit*, each fixed step of a running bonus run.
void GameScript::HandleBonusTimeLimit() {
  if (CurrentMode() != GameData::GameMode::Bonus) return;
  if (!BonusTimeUp()) {
    _override_keys = false;
    return;
  }
  if (!_override_keys) {
    _bonus_time_up = true;
    GameObject* flash = CanvasChild("Flash");
    if (auto* script = flash ? flash->GetComponent<FlashScript>() : nullptr) script->Flash();
    if (GameData::game_data) GameData::game_data->Vibrate(1000);
    ShowCanvasChild("Pause", false);
  }
  // The controls stop acting; a hanging character lets go once (the rope flag is a new press
  // unless the button was already held) and then falls freely.
  _override_keys = true;
  _override_up = _override_down = _override_left = _override_right = false;
  _override_rope = state() == State::Rope;
}

// *Time bar*, each drawn frame.
void GameScript::HandleBonusModeUpdate() {
  if (CurrentMode() != GameData::GameMode::Bonus) return;
  // The whole seconds left on the bar, so the player need not guess from its length.
  int seconds = static_cast<int>(std::ceil(BonusTimeLeft()));
  SetChildText(_bonus_run, "TimeBar/Label", seconds > 0 ? std::to_string(seconds) : "Time's up");
  UpdateTimeBar(_bonus_frame_timeout != 0.0f
                    ? static_cast<float>(clock()._frame_count) / _bonus_frame_timeout
                    : 0.0f);
}

void GameScript::UpdateTimeBar(float ratio) {
  GameData::GameMode mode = CurrentMode();
  GameObject* bar = mode == GameData::GameMode::Bonus         ? _bonus_time_bar
                    : mode == GameData::GameMode::InfinityRun ? _infinity_time_bar
                                                              : nullptr;
  if (auto* picture = bar ? bar->GetComponent<UIImage>() : nullptr) {
    picture->fill_amount = 0.96f - 0.87f * std::clamp(ratio, 0.0f, 1.0f);
  }
}

// *End board*: the time-out flash has begun. Each board's preview loops the run's last seconds
// from their oldest picture.
void GameScript::FlashAnimationStarted() {
  if (!_override_keys) return;
  if (CurrentMode() == GameData::GameMode::Bonus) {
    if (_bonus_finish_board && !_bonus_finish_board->active_self()) {
      _bonus_finish_board->SetActive(true);
      StartRoutine(UpdateBonusBoard(), "UpdateBonusBoard");
      InitPreviewGif();
    }
  } else if (CurrentMode() == GameData::GameMode::InfinityRun) {
    if (_infinity_retry_board && !_infinity_retry_board->active_self()) {
      _infinity_retry_board->SetActive(true);
      if (_blocks_script) _blocks_script->UpdateRetryBoard();
      InitPreviewGif();
    }
  } else {
    return;
  }
  ShowCanvasChild("JoyStick", false);
  ShowCanvasChild("JoyStick/Handle", false);
  ShowCanvasChild("JoyButton", false);
}

std::string GameScript::BonusCoinsText(float seconds, int coins) {
  float part = std::min(seconds / BONUS_COINS_COUNT_UP_SECONDS, 1.0f) * static_cast<float>(coins);
  return "+" + GameData::IntToString(static_cast<int>(part), true);
}

std::string GameScript::BonusGemsText(float seconds, int gems) {
  float part = std::min(seconds / BONUS_GEMS_COUNT_UP_SECONDS, 1.0f) * static_cast<float>(gems);
  return "+" + std::to_string(static_cast<int>(part));
}

// *Bonus board count-up*, each drawn frame until the scene ends.
Routine GameScript::UpdateBonusBoard() {
  float t = 0.0f;
  while (true) {
    SetChildText(_bonus_finish_board, "CoinsInput", BonusCoinsText(t, _total_coins_collected));
    SetChildText(_bonus_finish_board, "GemsInput", BonusGemsText(t, _total_gems_collected));
    co_await NextFrame();
    t += static_cast<float>(app().time().delta_time);
  }
}

}  // namespace vantrel
