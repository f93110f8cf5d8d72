#pragma once

#include <string>
#include <vector>

#include "platform/component.h"

namespace vantrel {

class GameObject;
class ReplayGhost;

// The race scene's ghost slots and the local replay folder. The component sits on the object
// whose children "Replay0", "Replay1", ... are the ghost slots, each carrying a ReplayGhost.
// One per race scene, reached through Replays::_replays while it exists.
class Replays : public Component {
 public:
  static Replays* _replays;

  // Per slot: the ghost object once a run was attached to it, and its playback component.
  std::vector<GameObject*> _replay_objects;
  std::vector<ReplayGhost*> _replay_objects_scripts;

  // The local files, under the game's persistent data folder ("Files" of the running app, or
  // the default data folder when no game runs).
  static std::string ReplaysDirPath();
  // The player's best run on a level with a rope: "BestV2" + level + "_" + rope + ".dat".
  static std::string BestReplayPath(int level, int rope);
  // The latest run, written for upload.
  static std::string TempPath();
  // The downloaded opponent run for ghost slot i.
  static std::string OpponentPath(int i);

  static constexpr int MAX_TIME_TRIAL_GHOSTS = 5;
  // The ropes whose best runs a time trial on this level races: of the owned ropes with a
  // stored best run, MAX_TIME_TRIAL_GHOSTS at most, in random order. Slot i takes entry i.
  static std::vector<int> TimeTrialGhostRopes(int level);

  // A routine: attaches the run in path to slot replay_index and waits until its ghost has
  // loaded it. No file: the slot stays as it was.
  Routine AddReplay(std::string path, int replay_index, bool looped_replay);
  // Deactivates every slot that was given a run.
  void Reset();
  // The player's place right now, 1-based: one more than the number of ghosts that are nearer
  // the finish, or level with the player within 0.01.
  int CheckPlace(float player_distance) const;
  // Whether any ghost races: a player alone has no place to be told.
  bool AnyGhost() const;

  int slot_count() const { return static_cast<int>(_replay_objects.size()); }

 protected:
  void Awake() override;
  void OnDestroy() override;
};

// The place of a player at player_distance among ghosts at these remaining distances.
int PlaceAmong(float player_distance, const std::vector<float>& ghost_distances);

}  // namespace vantrel
