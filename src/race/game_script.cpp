// The race controller's spine: creation, set-up, the start, and the order of work on each fixed
// step, drawn frame and after the frame.
#include "race/game_script.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <utility>

#include "capture/gif_export.h"
#include "capture/gif_ring.h"
#include "character/character_look.h"
#include "character/dynamic_hand.h"
#include "character/rope_thread_script.h"
#include "economy/loot_box_data.h"
#include "economy/skin_data.h"
#include "maps/level_map.h"
#include "menus/menu_navigation.h"
#include "platform/ads/ad_service.h"
#include "platform/animation/animator.h"
#include "platform/app.h"
#include "platform/game_object.h"
#include "platform/input/input.h"
#include "platform/invariant.h"
#include "platform/log.h"
#include "platform/physics/box_collider.h"
#include "platform/physics/circle_collider.h"
#include "platform/physics/physics_world.h"
#include "platform/physics/rigid_body.h"
#include "platform/reflection/component_registry.h"
#include "platform/render/camera.h"
#include "platform/render/material.h"
#include "platform/render/texture.h"
#include "platform/render/trail_renderer.h"
#include "platform/resources/resources.h"
#include "platform/scene_manager.h"
#include "platform/time.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/text.h"
#include "platform/ui/ui_system.h"
#include "platform/window.h"
#include "race/blocks_level.h"
#include "race/blocks_script.h"
#include "race/camera_script.h"
#include "race/draw_orders.h"
#include "race/fixed_joystick.h"
#include "race/joy_button_script.h"
#include "race/level_loader.h"
#include "race/level_look.h"
#include "race/player_audio_script.h"
#include "race/popup_text_script.h"
#include "race/race_automation.h"
#include "race/race_choice.h"
#include "race/race_rope_surroundings.h"
#include "race/race_route_script.h"
#include "race/race_share_boards.h"
#include "race/start_race_script.h"
#include "race/user_level.h"
#include "replays/replay_recorder.h"
#include "replays/replays.h"
#include "shell/audio_track_script.h"
#include "shell/game_data.h"
#include "shell/preference_keys.h"

namespace vantrel {

// Awake points this at the newest controller. The destructor and OnDestroy clear it after checking
// that it still names the object going away, so a controller that leaves after its successor has
// woken does not wipe the successor's pointer.
GameScript* GameScript::_game_script = nullptr;
int GameScript::_next_place = 1;

namespace {

using Mode = GameData::GameMode;

}  // namespace

GameScript::GameScript() = default;

GameScript::~GameScript() {
  if (_game_script == this) _game_script = nullptr;
}

// The step length is a constant, not the frame's measured time. RaceFixedStep passes it to
// EndRaceStep, so the race clock advances by the same amount per step whatever the display rate.
float GameScript::DeltaTime() const {
  return Time::FIXED_DELTA_TIME;
}

// Takes a slash-separated path below the canvas, such as "PauseBoard/PauseMenu", and gives null
// when the scene wired no canvas. The callers here test the result before using it, so a scene may
// leave out an interface piece and the race still runs.
GameObject* GameScript::CanvasChild(const char* path) const {
  return _canvas ? _canvas->Find(path) : nullptr;
}

void GameScript::ShowCanvasChild(const char* path, bool shown) const {
  if (GameObject* o = CanvasChild(path)) o->SetActive(shown);
}

// *When the controller is created.*
void GameScript::Awake() {
  // Awake sets values that need no level. The level, the character's components and the interface
  // parts are looked up later, in Start, so code added here must not use _level_object or
  // rigid_body.
  _game_script = this;
  if (RaceAutomation* automation = RaceAutomation::Active(); automation && GameData::game_data) {
    automation->RaceCreated(*GameData::game_data);
  }
  _race_finish_happy_cheer = true;
  _coins_bonus = 0;
  _disable_broken_line = _first_time_playing_level = _tutorial_mentor_spoke = false;
  _tutorial = _finished_race = _reached_podium = false;
  _loop_state = 0;
  _replays_layer = draw_orders::FIRST_GHOST_BLOCK;
  // The world is not stepped before the start signal.
  _race_started = false;
  // With stepping off, FixedUpdate does not take its racing branch. GoFinished turns stepping on
  // together with _race_started, and that branch needs both.
  World().set_stepping(false);
  // The rope starts with no points.
  _core._rope._rope_points.assign(MAX_ROPE_POINTS, Vec2{});
  // There is one side flag for each gap between neighbouring points, hence one entry fewer. Both
  // buffers get their full size here and _rope_points_count tells how many points are in use: with
  // a count of 3, entries 0 to 2 hold the rope and the rest are leftovers that must not be read.
  _core._rope._rope_points_side.assign(MAX_ROPE_POINTS - 1, false);
  _core._rope._rope_points_count = 0;
  // Clocks, counters and results start at zero.
  _core._clock = {};
  _core._rope._last_hit_frame = _opponents = _opponents_elo = 0;
  _rating_removed = _elo_rating_removed = 0;
  _best_time = _rope_best_time = 0.0f;
  _game_ended = false;
  _preview_map = true;
  _controls_pro_roper = false;
  _override_keys = _override_up = _override_down = _override_left = _override_right =
      _override_rope = false;
  // The rope's segments, made once.
  if (GameObject* segments_parent = _character_physics ? _character_physics->parent() : nullptr) {
    // The segments are made under the parent of the physics body, so they do not move with the
    // body's own transform. A chain of MAX_ROPE_POINTS points has one segment fewer than points.
    // OnDestroy hands the same two lists to DestroyRopeSegments.
    character_look::BuildRopeSegments(*segments_parent, MAX_ROPE_POINTS - 1, _segment_objects,
                                      _rope_threads_script, &RaceRopeSurroundings::Instance());
  }
}

// Ends a race that cannot be set up. Clearing _level_object and setting _automation_stopped makes
// FixedUpdate, Update and LateUpdate return at once, so the half-built scene stays idle until it
// is left. An automated run gets the message itself, while a player gets a dialog and goes back to
// the main menu.
void GameScript::FailLevel(const std::string& message) {
  Log::Error("{}", message);
  _level_object = nullptr;
  _automation_stopped = true;
  if (RaceAutomation* automation = RaceAutomation::Active()) {
    automation->Fail(message);
    return;
  }
  if (GameData* game_data = GameData::game_data) {
    game_data->OpenDialogBox(message, true);
    game_data->LoadScene("MainMenuScene");
  }
}

// Chooses the level object in a fixed order: a child of _levels with the right name, then a
// player-made map built on the spot, then a level file. For level 7 it looks for "Level7" first
// and reads a file if the scene has no such child. The failures handled here go through FailLevel
// before false is returned, so the caller has nothing left to report.
bool GameScript::LoadLevel() {
  if (!_levels) {
    FailLevel("The race scene has no levels");
    return false;
  }
  if (CurrentMode() == Mode::InfinityRun) return LoadEndlessLevel();
  int level = CurrentLevel();
  bool user_map = GameData::game_data && GameData::game_data->_user_map;
  std::string name = user_map ? "LevelUser" : "Level" + std::to_string(level);
  GameObject* chosen = _levels->FindChild(name);
  // A level already present in the scene under this name is used as it stands. Building is the
  // fallback, and a player-made map never falls through to the numbered level files.
  if (!chosen && user_map) {
    std::string error;
    chosen = BuildUserLevel(*_levels, &error);
    if (!chosen) {
      FailLevel("This map cannot be raced: " + error + ".");
      return false;
    }
  } else if (!chosen) {
    std::filesystem::path file;
    RaceAutomation* automation = RaceAutomation::Active();
    // A file named in the automation's options wins over the asset roots, so an automated run can
    // race a map that has no place among the numbered levels. The level number still decides the
    // object's name and its look.
    if (automation && !automation->options().level_file.empty()) {
      file = automation->options().level_file;
    } else if (auto found = FindLevelFile(app().asset_roots(), level)) {
      file = *found;
    } else {
      FailLevel("There is no level " + std::to_string(level));
      return false;
    }
    std::string error;
    std::optional<LevelMap> map = LevelMap::Load(file, &error);
    if (!map) {
      FailLevel("Level " + std::to_string(level) + " cannot be loaded: " + error);
      return false;
    }
    // The object is built under _levels with the same name the search above used, and the loop
    // below then treats it like a level that came with the scene. The look is added in this branch
    // and not for levels found ready in the scene.
    chosen = &BuildLevelObjects(*map, *_levels, name);
    BuildLevelLook(*map, *chosen, level, app().resources());
  }
  // Every other level goes.
  for (std::size_t i = 0; i < _levels->child_count(); ++i) {
    // The other levels are switched off, not destroyed, so the child count stays fixed while the
    // loop runs. The chosen one is switched on afterwards, because it may have been saved
    // inactive.
    GameObject& child = _levels->child(i);
    if (&child != chosen) child.SetActive(false);
  }
  chosen->SetActive(true);
  // Set once the level is ready. The frame and step methods take a null here to mean that there is
  // no race to run.
  _level_object = chosen;
  return true;
}

// *Before the first frame.*
void GameScript::Start() {
  GameData* game_data = GameData::game_data;
  FindInterfaceParts();
  InitBannerAds();
  if (game_data) game_data->UpdateSound();
  // A rated race may end with the offer of a rewarded video: it loads meanwhile.
  if (game_data && game_data->_game_mode == Mode::Multiplayer) game_data->LoadRewardAd();
  // Only the time trial races a player-made map.
  if (game_data && game_data->_game_mode != Mode::TimeTrial) game_data->_user_map = false;
  // Must follow the clearing of _user_map above, since that flag decides whether "LevelUser" is
  // loaded. Start stops here on failure because the calls below, such as InitRoute and
  // FindLevelParts, use _level_object without testing it.
  if (!LoadLevel()) return;
  ApplyLevelLook();
  InitCoins();
  InitRoute();
  if (!FindCharacterParts()) {
    FailLevel("The race scene has no player character");
    return;
  }
  // The order from here on matters: the controls, the collider radius and the recorder must be in
  // place before StartGame, which already runs one full race step.
  ConnectControls();
  FindLevelParts();
  SetUpMissionStar();
  if (game_data) {
    game_data->_player_name = app().prefs().GetString(PrefKeys::PLAYER_NAME, "");
  }
  _total_coins_collected = _total_gems_collected = 0;
  _core._rope._throwing_rope = false;
  // The rope key starts out marked as pressed, so a key still held from the menu does not count as
  // a fresh press. HandleBoardKeys uses the same flag for the same purpose.
  _core._rope._space_pressed = true;
  Mode mode = CurrentMode();
  LayOutPauseMenu(mode == Mode::TimeTrial || mode == Mode::InfinityRun);
  UpdateSoundButtons();
  // Reads the collider without a test, which holds because FindCharacterParts has returned true by
  // now.
  _core._character._character_radius = _circle_collider->radius();
  _wall_mask = LayerBit(World().layers().NameToLayer("Walls"));
  StartRecorder();
  RaceAutomation* automation = RaceAutomation::Active();
  // Live keys need a window and a run that is not scripted. Otherwise Update would overwrite, on
  // every drawn frame, the keys that the script supplied for the steps.
  _read_live_keyboard = app().window() != nullptr && !(automation && automation->scripted());
  _poll_touches = _read_live_keyboard;
  SetRopeProperties();
  InitBrokenLine();
  InitGravity();
  // The endless run's course is laid from the start room before the character is placed.
  ShowCanvasChild("InfinityRun", mode == Mode::InfinityRun);
  _infinity_retry_board = CanvasChild("InfinityRun/RetryBoard");
  if (_blocks_script) _blocks_script->Init();
  InitGifCapture();
  if (GameObject* pause_board = CanvasChild("PauseBoard")) {
    // Comes after InitGifCapture because the board's layout depends on whether a capture ring
    // exists.
    LayOutPauseBoard(*pause_board, _gif_ring != nullptr);
  }
  StartGame(false);
  InitPreviewCamera();
  // The gem counter belongs to the bonus run.
  for (const char* path :
       {"MoneyBar/diamonds_container", "MoneyBar/diamonds", "MoneyBar/diamonds_text"}) {
    ShowCanvasChild(path, mode == Mode::Bonus);
  }
}

// The interface pieces the scene wired by name: the rope's thread, the place pop-ups, the camera.
void GameScript::FindInterfaceParts() {
  _rope_thread_script = _rope_thread ? _rope_thread->GetComponent<RopeThreadScript>() : nullptr;
  _popup_texts.clear();
  // The names count from Text1, while the list is filled from index 0. Lines that are missing or
  // have no pop-up component are skipped, so without Text2 the third line would sit at index 1.
  for (int i = 1; i <= POPUP_TEXTS; ++i) {
    GameObject* line = CanvasChild(("PopupPlace/Text" + std::to_string(i)).c_str());
    if (auto* popup = line ? line->GetComponent<PopupTextScript>() : nullptr) {
      _popup_texts.push_back(popup);
    }
  }
  _camera_script = _main_camera ? _main_camera->GetComponent<CameraScript>() : nullptr;
  if (_camera_script) _camera_script->_game_script = this;
}

// The race route gives the live places.
void GameScript::InitRoute() {
  _route_script = nullptr;
  if (GameObject* route = _level_object->FindChild("Route1")) {
    _route_script = route->GetComponent<RaceRouteScript>();
    // The route has to be initialised before the first race step. Levels without "Route1", or
    // whose route lacks the component, leave _route_script null.
    if (_route_script) _route_script->Init();
    _current_route_index = 1;
  }
}

// The player's body and its drawn pivots; false when the scene has no character to race.
bool GameScript::FindCharacterParts() {
  rigid_body = _character_physics ? _character_physics->GetComponent<RigidBody>() : nullptr;
  _circle_collider =
      _character_physics ? _character_physics->GetComponent<CircleCollider>() : nullptr;
  // The body, its circle collider and the sprite are the parts a race cannot do without. The
  // audio, the pivots and the trail may be missing and are left null.
  if (!rigid_body || !_circle_collider || !_character_sprite) return false;
  if (_player_audio) _player_audio_script = _player_audio->GetComponent<PlayerAudioScript>();
  _character_rotate1_object = _character_sprite->Find("rotate1");
  _character_rotate2_object = _character_sprite->Find("rotate1/rotate2");
  _character_rotate3_object = _character_sprite->Find("rotate1/rotate2/rotate3");
  _character_animation_object =
      _character_sprite->Find("rotate1/rotate2/rotate3/character_animation");
  // The trail stays off until the first drawn frame of the race.
  _trail = _player ? _player->FindChild("TrailRenderer") : nullptr;
  if (_trail) _trail->SetActive(false);
  return true;
}

// The touch stick and button share the race's keys; the tutorial's hands point at them.
void GameScript::ConnectControls() {
  GameObject* joystick = CanvasChild("JoyStick");
  _joystick = joystick ? joystick->GetComponent<FixedJoystick>() : nullptr;
  GameObject* button = CanvasChild("JoyButton");
  _joy_button = button ? button->GetComponent<JoyButtonScript>() : nullptr;
  if (_joystick) {
    _joystick->_game_script = this;
    // The stick gets the address of the controller's own key state, so it writes into the same
    // _keys that the race step reads. The pointer holds only as long as this controller lives.
    _joystick->_keys = &_keys;
  }
  if (_joy_button) {
    _joy_button->_game_script = this;
    _joy_button->_keys = &_keys;
  }
  static constexpr std::array<const char*, 5> hand_clicks{
      "JoyStick/TutorialHandClick/HandClick1", "JoyStick/TutorialHandClick/HandClick2",
      "JoyStick/TutorialHandClick/HandClick3", "JoyStick/TutorialHandClick/HandClick4",
      "JoyButton/HandClick5"};
  // The position in the list is the index in _tutorial_handclick: 0 to 3 are the hands at the
  // stick and 4 is the one at the button. Reordering the paths would make the tutorial point at
  // the wrong control.
  for (std::size_t i = 0; i < hand_clicks.size(); ++i) {
    _tutorial_handclick[i] = CanvasChild(hand_clicks[i]);
  }
  GameObject* start_race = CanvasChild("StartRace");
  _start_race_script = start_race ? start_race->GetComponent<StartRaceScript>() : nullptr;
}

// The level's podium and finish; the bonus run has no podium and nothing to finish.
void GameScript::FindLevelParts() {
  _podium = _level_object->FindChild("Podium");
  // Cleared first, so a level without "EndLevel", or with one that has no box collider, leaves
  // null here and not a collider from elsewhere.
  _end_level_collider = nullptr;
  if (GameObject* end = _level_object->FindChild("EndLevel")) {
    _end_level_collider = end->GetComponent<BoxCollider>();
  }
  if (CurrentMode() == Mode::Bonus) {
    if (GameObject* podium = _level_object->FindChild("Podium")) podium->SetActive(false);
    if (GameObject* line = _level_object->FindChild("FinishLine")) line->SetActive(false);
  }
}

// "Retry" shows in the modes that allow it; without it the other two close the gap it leaves.
void GameScript::LayOutPauseMenu(bool retry) {
  ShowCanvasChild("PauseBoard/PauseMenu/Layout/Retry", retry);
  if (retry) return;
  // The two remaining buttons are set evenly about the middle, at 70 above and 70 below, which
  // puts them 140 apart. Only the height changes; the horizontal place comes from the scene.
  for (auto [path, y] : {std::pair{"PauseBoard/PauseMenu/Layout/Resume", 70.0f},
                         std::pair{"PauseBoard/PauseMenu/Layout/Exit", -70.0f}}) {
    GameObject* button = CanvasChild(path);
    if (auto* rect = button ? button->GetComponent<RectTransform>() : nullptr) {
      rect->anchored_position.y = y;
    }
  }
}

// A recorder of this race's own: a save of the last race's run may still hold that one.
void GameScript::StartRecorder() {
  GameData* game_data = GameData::game_data;
  if (!game_data) return;
  game_data->_last_round_win = false;
  // The shared pointer lets go of the previous recorder without destroying it while another owner
  // still holds it. Resetting the old object in place would empty a run that is still being saved.
  game_data->_replay_recorder = std::make_shared<ReplayRecorder>();
  game_data->_replay_recorder->_replay_data._frame_rate = REPLAY_FRAME_RATE;
}

// *Start of a race.*
void GameScript::StartGame(bool retry) {
  // Puts a race back to its starting state, for the first start and for a retry in the same scene.
  // A retry skips the waiting interface and its routine but still resets the clock, the places,
  // the character and the recorder. Without a level or a body there is nothing to reset, so it
  // returns.
  if (!_level_object || !rigid_body) return;
  GameData* game_data = GameData::game_data;
  if (game_data) game_data->CheckRetention();
  Mode mode = CurrentMode();
  int level = CurrentLevel();
  RestartRaceTime(_core._clock);
  _race_started = false;
  _next_place = 1;
  _current_route_index = 1;
  _current_place = 0;
  // The seed depends on the level number alone, so each start and each retry of a level draws the
  // same random sequence, while two levels get different seeds. Anything that draws an extra
  // number from _race_random shifts what follows.
  _race_random.seed(static_cast<std::uint32_t>(0x7ace0000u + static_cast<std::uint32_t>(level)));
  // A level with the tutorial's marks is the tutorial.
  _tutorial = false;
  if (_level_object->FindChild("Tutorial")) StartTutorial();
  // The waiting interface.
  if (!retry) {
    // The endless and bonus runs have no opponents to wait for and show "Ready" at once. In the
    // other modes the waiting panel comes first and "Ready" stays hidden.
    bool waiting = !(mode == Mode::InfinityRun || mode == Mode::Bonus);
    ShowCanvasChild("WaitingForPlayers", waiting);
    if (GameObject* text = CanvasChild("WaitingForPlayers/Text")) {
      if (auto* t = text->GetComponent<Text>()) t->text.clear();
    }
    ShowCanvasChild("Ready", !waiting);
    // The tutorial keeps its controls on screen: it starts without "Ready".
    if (!_tutorial) {
      // These three stay hidden until they can be used: ReadyClicked shows the stick and the
      // button, and GoFinished shows the pause button.
      ShowCanvasChild("JoyButton", false);
      ShowCanvasChild("JoyStick", false);
      ShowCanvasChild("Pause", false);
    }
    ShowCanvasChild("StartRace", false);
    if (mode == Mode::Multiplayer && level != 1) {
      app().prefs().SetInt(PrefKeys::PLAYED_MULTIPLAYER, 1);
    }
  }
  // A team battle's score starts with its first level.
  if (mode == Mode::TeamBattle && game_data && game_data->_team_battle_level_index == 0) {
    // Cleared at level index 0 alone, so the totals carry over from one level of the battle to the
    // next.
    _team_battle_score = 0;
    game_data->_team_battle_total_score = 0;
  }
  // The character back at the start, at rest.
  InitCharacterPosition();
  rigid_body->set_velocity({});
  rigid_body->set_angular_velocity(0.0f);
  _core._rope._rope_angular_velocity = 0.0f;
  _core._rope._rope_threads_distance = 0.0f;
  if (game_data && game_data->_replay_recorder) game_data->_replay_recorder->Init();
  InitBonusMode();
  if (auto* music =
          _audio_track_object ? _audio_track_object->GetComponent<AudioTrackScript>() : nullptr) {
    music->Stop();
  }
  StartAnalytics(mode, level);
  // The rating and best times of the race about to start.
  _rating_removed = 0;
  _best_time = _rope_best_time = 0.0f;
  // A player-made map has no level number of its own to look records up by, so both best times
  // stay at zero and no pace is loaded for it.
  if (!(game_data && game_data->_user_map)) {
    _best_time = ReplayData::GetTotalBestTime(level);
    // The rope raced, which is "CurrentRope" unless that one cannot be raced.
    int rope = game_data && game_data->_replay_recorder
                   ? game_data->_replay_recorder->_replay_data._rope_number
                   : app().prefs().GetInt(PrefKeys::CURRENT_ROPE, 0);
    _rope_best_time = ReplayData::GetRopeBestTime(level, rope);
    if (mode == Mode::TimeTrial) LoadBestRunPace(level);
  }
  if (!retry) StartRoutine(WaitingForPlayers(), "WaitingForPlayers");
  // One placing step with the world frozen: sprite, rope, camera and aim guide are set
  // before anything moves. It is not a raced step, so the race clock starts after it.
  _race_started = true;
  // RaceFixedStep is called directly, and _race_started is raised just for the length of the call,
  // so code that asks for it sees a running race. It is lowered again at once, because GoFinished
  // returns early when it finds the flag set.
  RaceFixedStep();
  _race_started = false;
  RestartRaceTime(_core._clock);
  // The placing step may have saved a sample. Starting the recorder again drops it, so the
  // recording begins with the first raced step, in line with the clock restarted just above.
  if (game_data && game_data->_replay_recorder) game_data->_replay_recorder->Init();
  InitHands();
  if (_trail) {
    // The trail is moved before it is cleared. The other way round, the jump from its old place to
    // the start could be drawn as a streak.
    _trail->transform().set_position(_character_sprite->transform().position());
    if (auto* trail = _trail->GetComponent<TrailRenderer>()) trail->Clear();
  }
}

// *Analytics at the start of a race.*
void GameScript::StartAnalytics(GameData::GameMode mode, int level) {
  GameData* game_data = GameData::game_data;
  if (!game_data) return;
  using Type = GameData::AnalyticsType;
  PreferenceStore& prefs = app().prefs();
  std::string mode_name = GameData::ModeName(mode);
  std::string level_text = std::to_string(level);
  if (mode == Mode::Multiplayer || mode == Mode::TimeTrial) {
    game_data->AnalyticsEvent(Type::Complete, "StartMode_" + mode_name + "_Level_" + level_text, "",
                              "");
  } else {
    game_data->AnalyticsEvent(Type::Start, "StartMode_" + mode_name, "", "");
  }
  if (mode != Mode::Multiplayer) return;
  if (level != 1) {
    // The stored key makes this a once-per-level event: the first race on a level finds no key,
    // writes it and reports, and later races on that level skip the block.
    if (!prefs.HasKey(PrefKeys::PlayedLevel(level))) {
      prefs.SetInt(PrefKeys::PlayedLevel(level), 1);
      _first_time_playing_level = true;
      game_data->AnalyticsEvent(Type::Complete, "FirstLevelPlayStart" + level_text, "", "");
    }
    game_data->AnalyticsEvent(Type::Start, "MultiplayerNetwork", "", "");
    for (const char* top : {"Top1", "Top2", "Top3"}) {
      game_data->AnalyticsEvent(Type::Start, "MultiplayerPlace", top, "");
    }
  } else if (!prefs.HasKey(PrefKeys::STARTED_GAME_PROGRESS)) {
    prefs.SetInt(PrefKeys::STARTED_GAME_PROGRESS, 1);
    // The whole list of progress and tutorial stages is announced in one go, on the first rated
    // race of level 1. STARTED_GAME_PROGRESS was stored just before, so it is not sent again while
    // the preferences last.
    for (int n : TRACK_PROGRESS_GAMES) {
      game_data->AnalyticsEvent(Type::Start, "GameProgress", "GamesPlayed" + std::to_string(n), "");
    }
    for (const char* step :
         {"Step02", "Step04", "Step1", "Step21", "Step22", "Step3", "Step4", "Step5"}) {
      game_data->AnalyticsEvent(Type::Start, "TutorialStages", step, "");
    }
  }
}

// *Character start.*
void GameScript::InitCharacterPosition() {
  // Places the character from one of two sources, the player-made map's data or the level's
  // "Start" and "RopeStart" markers. The state, its history, the sprite and the camera then follow
  // from that one point. StartGame runs this before its placing step, which relies on these
  // values.
  HideRopeDrawing();
  _core._rope._rope_points_count = 0;
  _core._rope._rope_threads_distance = 0.0f;
  // The start: the level's marker, or where a player-made map puts the character.
  Vec2 start;
  std::optional<Vec2> rope_start;
  GameData* game_data = GameData::game_data;
  if (game_data && game_data->_user_map && CurrentMode() == Mode::TimeTrial) {
    start = game_data->_user_map_player_start_position;
    if (game_data->_user_map_rope_start) rope_start = game_data->_user_map_rope_start_position;
    // The podium turns to the side the map asks for; the finish area was placed with the level.
    if (GameObject* podium = _level_object->FindChild("Podium")) {
      bool right = game_data->_user_map_podium_right;
      GameObject* left_side = podium->FindChild("PodiumLeft");
      GameObject* right_side = podium->FindChild("PodiumRight");
      if (left_side) left_side->SetActive(!right);
      if (right_side) right_side->SetActive(right);
      podium->transform().set_position(game_data->_user_map_podium_position);
      // FindLevelParts set _podium to the whole podium. Here it is narrowed to the side that is
      // shown, so later code works with the visible one. If that side is missing, the whole podium
      // stays.
      if (GameObject* shown = right ? right_side : left_side) _podium = shown;
    }
  } else {
    GameObject* start_marker = _level_object->FindChild("Start");
    VANTREL_ASSERT(start_marker, "a level map without a start is refused before it is built");
    start = start_marker->transform().position().xy();
    if (GameObject* marker = _level_object->FindChild("RopeStart")) {
      rope_start = marker->transform().position().xy();
    }
  }
  _character_physics->SetActive(true);
  SetCharacterPosition(start);
  rigid_body->set_rotation(0.0f);
  // With a rope start the character begins hanging: the throw counts as under way, the state is
  // Rope and the joint is the given point. The joint and distance are set before SetRope, which is
  // handed the joint. Without one the character starts in the air with no rope.
  if (rope_start) {
    _core._rope._throwing_rope = true;
    _core._character._state = State::Rope;
    _core._rope._rope_joint = *rope_start;
    _core._rope._rope_distance = 0.0f;
    SetRope(_core._rope._rope_joint);
  } else {
    _core._rope._throwing_rope = false;
    SetStateFlying();
  }
  // The history is filled with the present state and place, so the first step sees no change of
  // state and no movement from where the last race ended.
  _core._character._prev_state = _core._character._prev_prev_state = _core._character._state;
  _core._character._position_1 = _core._character._position_2 = start;
  SetSpriteFacing(-1.0f);
  if (_camera_script) _camera_script->SetStartPosition(start);
}

// *Gravity.* Each endless map has its own: the Moon's is light, outer space has none and
// Kepler-10b's is twice Earth's.
Vec2 GameScript::GravityFor(GameData::GameMode mode, int level) {
  if (mode == Mode::InfinityRun) {
    switch (level) {
      case 2:
        return {0.0f, -4.0f};
      case 3:
        return {0.0f, 0.0f};
      case 4:
        return {0.0f, -20.0f};
      default:
        break;
    }
  }
  return {0.0f, -9.8f};
}

void GameScript::InitGravity() {
  Mode mode = CurrentMode();
  if (mode == Mode::InfinityRun && _level_object) {
    for (int map = 1; map <= 4; ++map) {
      std::string name = "Backgrounds/Level" + std::to_string(map);
      if (GameObject* background = _level_object->Find(name)) {
        // Shows the background of the current map and hides the others: on map 3, "Level3" is on
        // while 1, 2 and 4 are off.
        background->SetActive(map == CurrentLevel());
      }
    }
  }
  World().set_gravity(GravityFor(mode, CurrentLevel()));
}

// *Hands.*
void GameScript::InitHands() {
  bool show = app().prefs().GetInt(PrefKeys::SHOW_HANDS, GameData::SHOW_HANDS_DEFAULT) == 1;
  _show_hands = show;
  character_look::ArmsLook look;
  look.sprite = _character_sprite;
  look.behind_order = draw_orders::PLAYER_ARM_BEHIND;
  look.in_front_order = draw_orders::PLAYER_ARM_IN_FRONT;
  look.hand = SkinData::GetSkinData(app().prefs()).hand;
  look.material = DynamicHand::HandMaterialType::MainCharacter;
  // Tolerates a hand that was not wired in the scene, or that has no DynamicHand, by passing on
  // null for it.
  auto arm = [](GameObject* hand) { return hand ? hand->GetComponent<DynamicHand>() : nullptr; };
  character_look::SetUpArms({arm(_hand1), arm(_hand2)}, show, look);
}

// *Ready and start.*
void GameScript::ReadyClicked() {
  ShowCanvasChild("Ready", false);
  ShowCanvasChild("JoyButton", true);
  ShowCanvasChild("JoyStick", true);
  ShowCanvasChild("StartRace", true);
  if (_start_race_script) _start_race_script->Reset();
  // Ends the map preview: FixedUpdate calls MapPreviewUpdate only while this is set, so the
  // preview no longer moves the camera during the countdown.
  _preview_map = false;
  // Without a countdown object the start signal comes at once.
  if (!_start_race_script) GoFinished();
}

void GameScript::GoFinished() {
  // The start signal can come from the countdown or straight from ReadyClicked. A repeat is
  // ignored, since it would reset the start times and take the rating loss twice.
  if (_race_started) return;
  ShowCanvasChild("Pause", true);
  app().time().time_scale = 1.0f;
  _race_started = true;
  World().set_stepping(true);
  // Two start times are kept because the step clock and the frame clock advance separately.
  // Compare each with readings of its own clock.
  _race_fixed_start_time = app().time().fixed_time();
  _race_start_time = app().time().time;
  if (auto* music =
          _audio_track_object ? _audio_track_object->GetComponent<AudioTrackScript>() : nullptr) {
    music->Init();
  }
  if (RaceAutomation* automation = RaceAutomation::Active(); automation && automation->AtStart()) {
    _automation_stopped = true;
    World().set_stepping(false);
  }
  if (CurrentMode() == Mode::Multiplayer && GameData::game_data) {
    // The loss is taken at the start, so a player who leaves in mid-race has already paid it. This
    // happens in rated races alone.
    TakeProvisionalRatingLoss();
    GameData::RatedRaceStarted(app().prefs(), CurrentLevel(), GameData::game_data->_boss_level);
  }
}

bool GameScript::IsSavingReplay() const {
  Mode mode = CurrentMode();
  int level = CurrentLevel();
  bool user_map = GameData::game_data && GameData::game_data->_user_map;
  return ReplayRecorder::RecordingApplies(mode, level, user_map);
}

// The level numbers mean different maps in the two cases: 2 and 3 are dark in the endless run,
// while elsewhere 5, 10 and 11 are. Level 2 of a normal race is therefore not dark.
bool GameScript::IsDarkMap() const {
  int level = CurrentLevel();
  if (CurrentMode() == Mode::InfinityRun) return level == 2 || level == 3;
  return level == 5 || level == 10 || level == 11;
}

// *Each fixed step.*
void GameScript::FixedUpdate() {
  if (_automation_stopped || !_level_object) return;
  PhysicsWorld& world = World();
  RaceAutomation* automation = RaceAutomation::Active();
  // One of three things happens on a step: a raced step, the frozen tutorial's step, or the map
  // preview. Between "Ready" and the start signal none of them may apply, and then the character
  // stays still.
  if (_race_started && world.stepping()) {
    if (automation && automation->scripted()) {
      // Scripted keys are taken once per raced step, so a script advances with the steps and not
      // with the drawn frames. With neither a script nor a live keyboard, _keys keeps what was
      // last written to it.
      _keys = automation->KeysForNextStep();
    } else if (_read_live_keyboard) {
      _keys = LiveControls::ForStep(app().input());
    }
    RaceFixedStep();
    if (automation && automation->AfterRaceStep(*this)) {
      // Nothing more moves in this run, however many steps the frame still holds.
      _automation_stopped = true;
      world.set_stepping(false);
    }
  } else if (TutorialFrozen()) {
    TutorialFrozenStep();
  } else if (_preview_map) {
    MapPreviewUpdate();
    if (_camera_script) _camera_script->UpdateBackgroundPosition();
  }
  // Touches kept for this step have been seen; a finger already lifted now lets go.
  if (_joy_button) _joy_button->StepSeen();
  if (_joystick) _joystick->StepSeen();
}

// One step of the race, in a fixed order: physics, state and pose, pick-ups and limits, the
// recorder's sample, the sprite, the camera, and last the finish check and clock. The camera comes
// after the sprite so that it works from this step's place. StartGame also calls this once,
// outside FixedUpdate.
void GameScript::RaceFixedStep() {
  // The animator flags are set afresh on every step.
  _character_animator_walking = _character_animator_flying = _character_animator_rope = false;
  BeginRaceStep(_core._clock, _game_ended);
  if (!_game_ended) HandleCharacterPhysics();
  // Applied after the physics has chosen a state and before the pose and the sample read it, so a
  // forced state shows both on screen and in the replay.
  if (_override_state) _core._character._state = _overrided_state;
  if (state() == State::Rope) _character_animator_rope = true;
  if (state() == State::Flying) _character_animator_flying = true;
  character_look::SetPose(_character_animation_object, _character_animator_walking,
                          _character_animator_flying, _character_animator_rope);
  CheckCoinsCollected();
  HandleBonusTimeLimit();
  HandleUIButtons();
  // The recorder samples the step.
  GameData* game_data = GameData::game_data;
  if (IsSavingReplay() && !_game_ended && game_data && game_data->_replay_recorder) {
    ReplaySample sample;
    sample.position = CharacterPosition();
    sample.rotation = _character_physics->transform().rotation();
    sample.scale = SpriteFacing();
    sample.walking = _character_animator_walking;
    sample.flying = _character_animator_flying;
    sample.rope = _character_animator_rope;
    sample.throwing_rope = _core._rope._throwing_rope;
    sample.hanging = state() == State::Rope;
    sample.rope_joint = _core._rope._rope_joint;
    // The span is a view of the points in use, not a copy, and it points into the controller's own
    // buffer. It holds for this call; a recorder that keeps the points must copy them.
    sample.rope_points = std::span<const Vec2>(
        _core._rope._rope_points.data(), static_cast<std::size_t>(_core._rope._rope_points_count));
    game_data->_replay_recorder->SaveFrame(sample);
  }
  TutorialEvent(true);
  // The drawn sprite follows the body.
  _character_sprite->transform().set_position(
      Vec3(CharacterPosition(), _character_sprite->transform().position().z));
  _character_sprite->transform().set_rotation(_character_physics->transform().rotation());
  HandleCharacterVelocityScale();
  if (_camera_script) {
    _camera_script->CameraUpdate();
    _camera_script->UpdateBackgroundPosition();
  }
  CheckEndLevel();
  // The race clock counts the racing steps only.
  EndRaceStep(_core._clock, DeltaTime(), _game_ended);
}

// *Each drawn frame.*
void GameScript::Update() {
  if (_automation_stopped || !_level_object) return;
  // The keys are read again for each frame, apart from the reading for each step, because a frame
  // may hold several steps or none. The boards and the controls' look below would otherwise use
  // old keys.
  if (_read_live_keyboard) _keys = LiveControls::ForFrame(app().input());
  if (_poll_touches) PollTouches();
  UpdateControlsLook();
  UpdateRaceClock();
  HandleBoardKeys();
  HandleJoystick();
  if (_rope_thread_script && _rope_thread_script->shown()) {
    _rope_thread_script->UpdateFromSavedPosition();
  }
  // A rope of n points has n - 1 segments: 5 points update segments 0 to 3. With no points the
  // limit is -1 and the loop does not run.
  for (int i = 0; i < _core._rope._rope_points_count - 1; ++i) {
    _rope_threads_script[static_cast<std::size_t>(i)]->UpdateFromSavedPosition();
  }
  UpdateBrokenLine();
  // Before the pause, which may stop the clock. The trail follows the sprite and grows with
  // the speed, by at most the frame's length a frame.
  if (_trail) {
    _trail_time = character_look::FollowWithTrail(*_trail, *_character_sprite, _trail_time,
                                                  0.05f * GetVelocityPower(),
                                                  static_cast<float>(app().time().delta_time));
    _trail->SetActive(true);
  }
  HandleBonusModeUpdate();
  HandlePreviewGif();
  if (_finished_race) HandleFinishRace();
  HandlePauseKeys();
}

void GameScript::PollTouches() {
  _touches.clear();
  GameObject* stick = CanvasChild("JoyStick");
  GameObject* zone = CanvasChild("JoyStickHitZone");
  // The stick's parts and its wider hit zone both count as the stick.
  auto on_stick = [&](GameObject* o) {
    return (stick && (o == stick || o->IsDescendantOf(*stick))) ||
           (zone && (o == zone || o->IsDescendantOf(*zone)));
  };
  for (const Touch& touch : app().input().touches()) {
    // A lifted finger presses nothing (the joystick keeps a tap until a step has seen it).
    if (touch.phase == TouchPhase::Ended || touch.phase == TouchPhase::Canceled) continue;
    UISystem::Of(app()).RaycastAll(touch.position, _ui_hits);
    if (_ui_hits.empty()) continue;
    GameObject* element = _ui_hits.front().object;
    // The topmost element is the default, but the stick wins wherever it lies in the stack. A
    // finger on the stick therefore still steers when another element covers it. Touches that hit
    // no interface element were dropped above.
    for (const UISystem::Hit& hit : _ui_hits) {
      if (on_stick(hit.object)) {
        element = hit.object;
        break;
      }
    }
    _touches.push_back(RaceTouch{touch.position, element});
  }
}

void GameScript::HandleBoardKeys() {
  const Input& input = app().input();
  bool key = _keys.space || input.GetKey(Key::Return) || input.GetKeyDown(Key::Return);
  // Acts on the change from up to down, so a key held over several frames gives one press. Without
  // this, one long press could close the monolog and then click "Ready" on the next frame. The
  // chain below handles one board per press, and its order decides which board wins.
  bool pressed = key && !_board_key_was_down;
  _board_key_was_down = key;
  if (!pressed) return;
  GameObject* ready = CanvasChild("Ready");
  GameObject* pause_board = CanvasChild("PauseBoard");
  GameObject* server_error = CanvasChild("ServerError");
  GameObject* monolog = CanvasChild("TutorialMonolog");
  if (monolog && monolog->active_self()) {
    TutorialMonologOKPressed();
  } else if (ready && ready->active_self()) {
    ReadyClicked();
  } else if (pause_board && pause_board->active_self()) {
    // The press that acts on the board does not also throw a rope after it.
    _core._rope._space_pressed = true;
    // With a button picked by the arrows the press is that button's; the question to leave
    // is answered only by a button, never by a stray Return.
    auto* navigation = pause_board->GetComponent<MenuNavigation>();
    GameObject* menu = CanvasChild("PauseBoard/PauseMenu");
    if ((navigation && navigation->highlighting()) || !menu || !menu->active_self()) return;
    ClosePauseMenu();
  } else if (server_error && server_error->active_self()) {
    ServerErrorClicked();
  } else if (InfinityRetryBoardShown()) {
    InfinityRetryButton();
  } else if (_bonus_finish_board && _bonus_finish_board->active_self()) {
    ExitToMenu();
  } else if (_finished_race_state == FinishState::Waiting) {
    TouchToContinue();
  }
}

void GameScript::ApplyLevelLook() {
  // The sky behind everything, and the background picture for the blending material.
  const LevelTheme& theme = CurrentMode() == Mode::InfinityRun ? EndlessMapTheme(CurrentLevel())
                                                               : ThemeForLevel(CurrentLevel());
  if (auto* camera = _main_camera ? _main_camera->GetComponent<Camera>() : nullptr) {
    camera->background_color = theme.sky;
  }
  // Made before the early returns, so the material exists even when the level has no background or
  // its picture fails to load. In those cases it lacks the texture and sizes set below.
  _background_manual_alpha_material = std::make_shared<Material>("BackgroundManualAlpha");
  if (!_level_object->FindChild("Background")) return;
  std::shared_ptr<Texture> picture =
      app().resources().LoadTexture(GameData::LevelTextureAssetString(CurrentLevel()));
  if (!picture) return;
  Material& m = *_background_manual_alpha_material;
  m.SetTexture("_BG_Tex", picture);
  m.SetFloat("_WIDTH", static_cast<float>(picture->width()));
  m.SetFloat("_HEIGHT", static_cast<float>(picture->height()));
  m.SetFloat("_PIXELS_PER_UNIT", 100.0f);
  m.SetFloat("_ADD_X", 0.5f);
  m.SetFloat("_ADD_Y", 0.5f);
}

// *After all frame updates.*
void GameScript::LateUpdate() {
  if (_automation_stopped || !_level_object) return;
  // Places are worked out after the frame's other updates, so they are compared on positions from
  // the same frame.
  CheckPlaces();
}

void GameScript::OnDestroy() {
  _bannerView.reset();
  // The automation is told while the rope segments still exist, since it receives the whole
  // controller and may read from it.
  if (RaceAutomation* automation = RaceAutomation::Active()) automation->RaceLeft(*this);
  character_look::DestroyRopeSegments(app().scenes(), _segment_objects, _rope_threads_script);
  if (_game_script == this) _game_script = nullptr;
}

// The strings are the names under which the fields and methods are registered, separate from the
// C++ names. Renaming a member leaves its string alone, but changing a string breaks whatever
// refers to the member by that name, such as a button wired in a scene.
VANTREL_REGISTER_COMPONENT(GameScript, [](auto& t) {
  t.Field("WALK_LEFT_RIGHT_SPEED", &GameScript::WALK_LEFT_RIGHT_SPEED)
      .Field("FLYING_BOUNCINESS", &GameScript::FLYING_BOUNCINESS)
      .Field("_character_physics", &GameScript::_character_physics)
      .Field("_character_sprite", &GameScript::_character_sprite)
      .Field("_rope_thread", &GameScript::_rope_thread)
      .Field("_rope_end", &GameScript::_rope_end)
      .Field("_hand1", &GameScript::_hand1)
      .Field("_hand2", &GameScript::_hand2)
      .Field("_levels", &GameScript::_levels)
      .Field("_player_audio", &GameScript::_player_audio)
      .Field("_canvas", &GameScript::_canvas)
      .Field("_main_camera", &GameScript::_main_camera)
      .Field("_broken_line", &GameScript::_broken_line)
      .Method("ReadyClicked", &GameScript::ReadyClicked)
      .Method("GoFinished", &GameScript::GoFinished)
      .Method("EndLevel", &GameScript::EndLevel)
      .Method("FadeInEnd", &GameScript::FadeInEnd)
      .Method("PauseGame", &GameScript::PauseGame)
      .Method("ClosePauseMenu", &GameScript::ClosePauseMenu)
      .Method("ExitPauseMenu", &GameScript::ExitPauseMenu)
      .Method("ExitPauseMenuConfirm", &GameScript::ExitPauseMenuConfirm)
      .Method("ExitPauseMenuCancel", &GameScript::ExitPauseMenuCancel)
      .Method("RetryTimetrialButton", &GameScript::RetryTimetrialButton)
      .Method("ChangeSound", &GameScript::ChangeSound)
      .Method("ChangeMusic", &GameScript::ChangeMusic)
      .Method("TouchToContinue", &GameScript::TouchToContinue)
      .Method("BoostButtonClicked", &GameScript::BoostButtonClicked)
      .Method("BoostFreeButtonClicked", &GameScript::BoostFreeButtonClicked)
      .Method("BoostCancelButtonClicked", &GameScript::BoostCancelButtonClicked)
      .Method("ExitToMenu", &GameScript::ExitToMenu);
});

}  // namespace vantrel
