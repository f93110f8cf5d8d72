// The race clock: the running time at the top of the screen, and in a time trial how far ahead
// of the player's best run (or behind it) they are at the same place on the route.
#include <cmath>
#include <limits>
#include <memory>
#include <string>

#include <fmt/format.h>

#include "platform/game_object.h"
#include "platform/ui/text.h"
#include "race/game_script.h"
#include "race/race_route_script.h"
#include "replays/replay_data.h"
#include "replays/replays.h"
#include "shell/game_data.h"

namespace vantrel {

namespace {

using Mode = GameData::GameMode;

constexpr Color AHEAD{0.45f, 1.0f, 0.45f, 1.0f};
constexpr Color BEHIND{1.0f, 0.45f, 0.4f, 1.0f};

Mode RaceMode() {
  return GameData::game_data ? GameData::game_data->_game_mode : Mode::TimeTrial;
}

}  // namespace

void GameScript::LoadBestRunPace(int level) {
  _best_run_pace = {};
  int best_rope = -1;
  float best = std::numeric_limits<float>::max();
  for (int rope : ReplayData::RopesWithBestTime(level)) {
    float t = ReplayData::GetRopeBestTime(level, rope);
    if (t > 0.0f && t < best) {
      best = t;
      best_rope = rope;
    }
  }
  if (best_rope < 0) return;
  StartRoutine(ReplayData::Load(Replays::BestReplayPath(level, best_rope),
                                [this](std::unique_ptr<ReplayData> run) {
                                  if (run && _route_script) {
                                    _best_run_pace.Measure(*run, *_route_script);
                                  }
                                }),
               "LoadBestRunPace");
}

void GameScript::UpdateRaceClock() {
  GameObject* clock_text = CanvasChild("RaceClock");
  if (!clock_text) return;
  Mode mode = RaceMode();
  // The bonus and endless runs have their own time bars; the podium shows the final time.
  bool shown = _race_started && clock()._race_time_frames > 0 && !_reached_podium &&
               mode != Mode::Bonus && mode != Mode::InfinityRun;
  if (clock_text->active_self() != shown) clock_text->SetActive(shown);
  if (!shown) return;
  if (Text* t = clock_text->GetComponent<Text>())
    t->text = GameData::TimeToText(clock()._race_time);
  GameObject* gap_object = clock_text->FindChild("Gap");
  Text* gap_text = gap_object ? gap_object->GetComponent<Text>() : nullptr;
  if (!gap_text) return;
  float then = mode == Mode::TimeTrial && _route_script && !_best_run_pace.empty()
                   ? _best_run_pace.TimeAt(_player_distance)
                   : -1.0f;
  if (then < 0.0f) {
    gap_text->text.clear();
    return;
  }
  float gap = clock()._race_time - then;
  // Hundredths, as the times are shown; a tie reads as ahead.
  float shown_gap = std::round(std::fabs(gap) * 100.0f) / 100.0f;
  bool behind = gap >= 0.005f;
  gap_text->text = fmt::format("{}{:.2f}", behind ? "+" : "\xE2\x88\x92", shown_gap);
  gap_text->color = behind ? BEHIND : AHEAD;
}

}  // namespace vantrel
