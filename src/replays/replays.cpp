/*
 * Names the run files in the local folder and runs the race scene's ghost slots. Awake sizes two
 * parallel arrays by the number of slot children, and AddReplay fills one entry in both, activates
 * the slot and waits for its ghost to load. CheckPlace and AnyGhost then look only at filled slots
 * that are active, so Reset takes ghosts out of the race by deactivating them, without clearing
 * the arrays.
 */
#include "replays/replays.h"

#include <filesystem>

#include "platform/app.h"
#include "platform/files.h"
#include "platform/game_object.h"
#include "platform/log.h"
#include "replays/replay_data.h"
#include "replays/replay_ghost.h"
#include "shell/game_data.h"

namespace vantrel {

Replays* Replays::_replays = nullptr;

namespace {

std::string InReplaysDir(const std::string& file_name) {
  return (std::filesystem::path(Replays::ReplaysDirPath()) / file_name).string();
}

std::string SlotName(int i) {
  return "Replay" + std::to_string(i);
}

}  // namespace

std::string Replays::ReplaysDirPath() {
  std::filesystem::path data = GameData::game_data
                                   ? GameData::game_data->app().files().persistent_data_path()
                                   : Files::DefaultDataPath();
  return (data / "replays").string();
}

std::string Replays::BestReplayPath(int level, int rope) {
  return InReplaysDir("BestV2" + std::to_string(level) + "_" + std::to_string(rope) + ".dat");
}

std::string Replays::TempPath() {
  return InReplaysDir("ReplayTmp.dat");
}

std::string Replays::OpponentPath(int i) {
  return InReplaysDir("Opponent" + std::to_string(i) + ".dat");
}

std::vector<int> Replays::TimeTrialGhostRopes(int level) {
  std::vector<int> ropes = ReplayData::RopesWithBestTime(level);
  // Shuffling comes before the cut, so with eight ropes any five may race, not just the first five
  // of the list.
  GameData::ShuffleArray(ropes, static_cast<int>(ropes.size()));
  if (ropes.size() > MAX_TIME_TRIAL_GHOSTS) ropes.resize(MAX_TIME_TRIAL_GHOSTS);
  return ropes;
}

// Slots are counted by name prefix but looked up by number, so the children must be numbered from
// 0 without gaps: with Replay0, Replay1 and Replay3 there are three slots, and index 3 is refused.
void Replays::Awake() {
  _replays = this;
  std::size_t slots = 0;
  for (std::size_t i = 0; i < game_object().child_count(); ++i) {
    if (game_object().child(i).name().starts_with("Replay")) ++slots;
  }
  _replay_objects.assign(slots, nullptr);
  _replay_objects_scripts.assign(slots, nullptr);
}

void Replays::OnDestroy() {
  // Another instance may have taken the pointer in its own Awake; it must not be cleared then.
  if (_replays == this) _replays = nullptr;
}

Routine Replays::AddReplay(std::string path, int replay_index, bool looped_replay) {
  if (!Files::Exists(path)) co_return;
  GameObject* slot = game_object().FindChild(SlotName(replay_index));
  if (!slot || replay_index < 0 || replay_index >= slot_count()) {
    Log::Error("No ghost slot {}", SlotName(replay_index));
    co_return;
  }
  const auto index = static_cast<std::size_t>(replay_index);
  _replay_objects[index] = slot;
  slot->SetActive(true);
  ReplayGhost* ghost = slot->GetComponent<ReplayGhost>();
  _replay_objects_scripts[index] = ghost;
  if (!ghost) {
    Log::Error("No ghost on {}", SlotName(replay_index));
    co_return;
  }
  // The load runs on the ghost, so it stops with the ghost's slot (Reset).
  std::uint64_t load =
      ghost->StartRoutine(ghost->LoadFile(std::move(path), looped_replay), "LoadFile");
  // The wait ends when the load stops running, whether it finished or was stopped with its slot.
  if (load != 0) co_await WaitUntil([ghost, load] { return !ghost->IsRoutineRunning(load); });
}

void Replays::Reset() {
  for (GameObject* slot : _replay_objects) {
    if (slot) slot->SetActive(false);
  }
}

int Replays::CheckPlace(float player_distance) const {
  std::vector<float> distances;
  for (std::size_t i = 0; i < _replay_objects.size(); ++i) {
    GameObject* slot = _replay_objects[i];
    ReplayGhost* ghost = _replay_objects_scripts[i];
    if (slot && ghost && slot->ActiveInHierarchy()) distances.push_back(ghost->GetDistance());
  }
  return PlaceAmong(player_distance, distances);
}

bool Replays::AnyGhost() const {
  for (std::size_t i = 0; i < _replay_objects.size(); ++i) {
    if (_replay_objects[i] && _replay_objects_scripts[i] && _replay_objects[i]->ActiveInHierarchy())
      return true;
  }
  return false;
}

int PlaceAmong(float player_distance, const std::vector<float>& ghost_distances) {
  int place = 1;
  for (float d : ghost_distances) {
    // The margin gives a tie to the ghost. With the player at 10, ghosts at 9.5, 10.005 and 12
    // give place 3, since the first two lie below 10.01.
    if (d < player_distance + 0.01f) ++place;
  }
  return place;
}

}  // namespace vantrel
