#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "platform/component.h"
#include "platform/physics/physics_types.h"
#include "platform/polynomial_lerp.h"
#include "platform/ui/ui_system.h"
#include "platform/vec2.h"
#include "race/best_run_pace.h"
#include "race/character_math.h"
#include "race/draw_orders.h"
#include "race/finish_math.h"
#include "race/physics_walls.h"
#include "race/race_clock.h"
#include "race/race_core.h"
#include "race/race_keys.h"
#include "race/rope_core.h"
#include "race/rope_math.h"
#include "shell/game_data.h"

namespace vantrel {

class AudioTrackScript;
class GifExport;
class GifRing;
class RecordCameraScript;
class BannerView;
class BlocksScript;
class CameraScript;
class Canvas;
class CircleCollider;
class Collider;
class CoinScript;
class DynamicHand;
class FixedJoystick;
class GameObject;
class JoyButtonScript;
class Material;
class PhysicsWorld;
class PlayerAudioScript;
class PopupTextScript;
class RaceAutomation;
class RaceRouteScript;
class Replays;
class RigidBody;
class RopeThreadScript;
class StartRaceScript;
class Text;

// A finger on the screen this frame and the interface element under it (the interface layer's
// ray cast fills these in); the mouse counts as finger 0.
struct RaceTouch {
  Vec2 position;
  GameObject* element = nullptr;
};

// The race controller: one per race scene, reached through _game_script. It prepares the level
// for the mode the game-wide state holds, waits for the field, starts the race on the countdown's
// signal and runs it on the fixed step: controls, rope or character physics, coins, camera, the
// finish and the race clock. Its work is spread over files by topic: game_script.cpp (creation,
// set-up, the start and the order of work), game_script_rope.cpp, game_script_character.cpp,
// game_script_controls.cpp, game_script_coins.cpp, game_script_preview.cpp, and for the field and
// the finish game_script_waiting.cpp, game_script_places.cpp and game_script_finish.cpp.
//
// The scene hands it its objects through the reference fields below (the race scene's builder
// sets them). Everything the race decides on a fixed step reads only the fixed clock, the
// controls sampled for that step and the race's own seeded generator, so a scripted run repeats
// exactly.
class GameScript : public Component {
 public:
  using State = MoveState;
  static const char* StateName(State state) { return MoveStateName(state); }

  // Spine constants.
  static constexpr int MAX_ROPE_POINTS = RopeState::MAX_ROPE_POINTS;
  static constexpr int MAX_PODIUM_PLACES = 6;
  static constexpr int PLAYER_LAYER = 12000;
  static constexpr int REPLAY_FRAME_RATE = 20;
  static constexpr int PREVIEW_MAP_SECONDS = 6;
  static constexpr int POPUP_TEXTS = 9;
  static constexpr std::array<int, 14> TRACK_PROGRESS_GAMES{1,  2,  3,  4,  5,  6,   8,
                                                            10, 15, 20, 30, 50, 100, 200};

  // Rope constants.
  static constexpr float MIN_ROPE_DISTANCE = rope_core::MIN_ROPE_DISTANCE;
  static constexpr float MIN_ROPE_POINTS_DISTANCE = 0.1f;
  static constexpr float ROTATIONAL_SPEED = rope_core::ROTATIONAL_SPEED;
  static constexpr float MAX_ROPE_VELOCITY = rope_math::MAX_ROPE_VELOCITY;
  static constexpr float MAX_ANGULAR_VELOCITY = rope_math::MAX_ANGULAR_VELOCITY;
  static constexpr float MIN_CHARACTER_ROPE_HIT_MAGNITUDE =
      rope_core::MIN_CHARACTER_ROPE_HIT_MAGNITUDE;
  static constexpr float MAX_CHARACTER_ROPE_HIT_MAGNITUDE =
      rope_core::MAX_CHARACTER_ROPE_HIT_MAGNITUDE;

  // Character constants (the hits and the squash are the character rules' own); the last two
  // are scene settings.
  static constexpr float FLYING_STOP_SPEED = 5.0f;
  static constexpr float MIN_CHARACTER_HIT_MAGNITUDE = character_math::MIN_CHARACTER_HIT_MAGNITUDE;
  static constexpr float MAX_CHARACTER_HIT_MAGNITUDE = character_math::MAX_CHARACTER_HIT_MAGNITUDE;
  static constexpr float SQUASH_MIN_POWER = character_math::SQUASH_MIN_POWER;
  static constexpr float SQUASH_MAX_POWER = character_math::SQUASH_MAX_POWER;
  static constexpr float SQUASH_MAX_X_SCALE = character_math::SQUASH_MAX_X_SCALE;
  static constexpr float SQUASH_MAX_Y_SCALE = character_math::SQUASH_MAX_Y_SCALE;
  float WALK_LEFT_RIGHT_SPEED = 6.0f;
  float FLYING_BOUNCINESS = 0.3f;

  static constexpr float COINS_RADIUS = 0.95859f;

  // Finish constants (game-clock seconds: they run at the time scale).
  static constexpr float SECONDS_UNTIL_PODIUM = 1.5f;
  static constexpr float ZOOM_SECONDS = 0.02f;
  static constexpr float ZOOM_DEST = 3.5f;
  static constexpr float ZOOM_STILL_SECONDS = 0.04f;
  static constexpr float ZOOM_TIME_SCALE = 0.05f;
  static constexpr float ZOOM_AFTER_STILL_TIME_SCALE = 0.4f;
  static constexpr float PODIUM_ZOOM = 5.0f;
  // After the finish: the flight onto the podium, the result board counting up, then waiting
  // for a touch. The numbers are those the state file reports.
  enum class FinishState { Racing = 0, Flight = 1000, CountUp = 1001, Waiting = 1002 };
  static constexpr int WAIT_FOR_REPLAYS_TRIES = 30;

  static GameScript* _game_script;
  static int _next_place;

  GameScript();
  ~GameScript() override;

  // ---- Scene references (set by the scene) ----
  GameObject* _player = nullptr;             // root of the player's pieces
  GameObject* _character_physics = nullptr;  // rigid body + circle collider
  GameObject* _character_sprite = nullptr;   // "rotate1/rotate2/rotate3/character_animation"
  GameObject* _rope_thread = nullptr;
  GameObject* _rope_end = nullptr;
  GameObject* _hand1 = nullptr;
  GameObject* _hand2 = nullptr;
  GameObject* _levels = nullptr;
  Replays* _replays = nullptr;
  GameObject* _player_audio = nullptr;
  GameObject* _canvas = nullptr;
  GameObject* _main_camera = nullptr;
  GameObject* _player_name_label_object = nullptr;
  GameObject* _broken_line = nullptr;
  GameObject* _flying_coins_parent = nullptr;  // its children are the flying icons
  GameObject* _particle_system = nullptr;
  GameObject* _effect_collision = nullptr;
  GameObject* _effect_wall_collision = nullptr;
  GameObject* test_point = nullptr;
  GameObject* _audio_track_object = nullptr;  // the race music
  Canvas* _flying_coins_canvas = nullptr;     // the layer the icons fly on
  std::vector<GameObject*> _coin_effects;     // sparkles where coins are taken, reused in turn
  // The race's background-blending material: semi-transparent ropes and arms of ghosts take a
  // copy of it (ManualAlphaShaderScript).
  std::shared_ptr<Material> _background_manual_alpha_material;

  // ---- The race's simulated state ----
  // The clock, the character and the rope, stepped on the fixed step (race/race_core.h); tests
  // read and set up state through these.
  const RaceCore& core() const { return _core; }
  RaceCore& core() { return _core; }
  const RaceClock& clock() const { return _core._clock; }
  State state() const { return _core._character._state; }
  float character_radius() const { return _core._character._character_radius; }

  // ---- Spine ----
  bool _override_state = false;
  State _overrided_state = State::Flying;
  bool _race_started = false;
  bool _game_ended = false;
  bool _preview_map = true;
  bool _tutorial = false;
  bool _tutorial_kinematic = false;
  double _race_fixed_start_time = 0.0;
  double _race_start_time = 0.0;
  int _opponents = 0;
  int _opponents_elo = 0;
  int _rating_removed = 0;
  int _elo_rating_removed = 0;
  float _best_time = 0.0f;
  float _rope_best_time = 0.0f;
  bool _first_time_playing_level = false;
  int _current_route_index = 1;
  int _current_place = 0;
  int _place = 0;
  int _loot_box_index = -1;
  int _team_battle_score = 0;
  float _timescale_before_pause = 1.0f;
  // The pause menu's switches, on and off.
  std::string _sound_on_image = "UI/Race/sound_on";
  std::string _sound_off_image = "UI/Race/sound_off";
  std::string _music_on_image = "UI/Race/music_on";
  std::string _music_off_image = "UI/Race/music_off";
  GameObject* _level_object = nullptr;
  std::uint32_t _wall_mask = 0;
  int _replays_layer = draw_orders::FIRST_GHOST_BLOCK;
  bool _character_animator_walking = false;
  bool _character_animator_flying = false;
  bool _character_animator_rope = false;
  bool _race_finish_happy_cheer = true;
  int _coins_bonus = 0;
  bool _disable_broken_line = false;
  bool _tutorial_mentor_spoke = false;
  bool _finished_race = false;
  bool _reached_podium = false;
  int _loop_state = 0;
  float _player_distance = 0.0f;  // remaining route length, measured after each frame
  // The race's own random numbers (camera shake, coin bursts), seeded for every race.
  std::mt19937 _race_random;

  // ---- Rope ----
  bool _controls_pro_roper = false;
  RopeThreadScript* _rope_thread_script = nullptr;
  std::vector<RopeThreadScript*> _rope_threads_script;

  // ---- Character ----
  RigidBody* rigid_body = nullptr;
  CircleCollider* _circle_collider = nullptr;
  RaycastHit _walking_hit{};
  bool _has_walking_hit = false;
  std::vector<ContactPoint> _contacts;
  GameObject* _character_rotate1_object = nullptr;
  GameObject* _character_rotate2_object = nullptr;
  GameObject* _character_rotate3_object = nullptr;
  GameObject* _character_animation_object = nullptr;
  PlayerAudioScript* _player_audio_script = nullptr;

  // ---- Controls ----
  FixedJoystick* _joystick = nullptr;
  JoyButtonScript* _joy_button = nullptr;
  bool _override_keys = false;
  bool _override_up = false;
  bool _override_down = false;
  bool _override_left = false;
  bool _override_right = false;
  bool _override_rope = false;
  // The keys the controls read on this step: the live keyboard, a script, or a test's.
  RaceKeys _keys;
  bool _read_live_keyboard = false;
  // Fill _touches from the fingers on the screen each frame (a window's live controls).
  bool _poll_touches = false;
  std::vector<RaceTouch> _touches;
  bool _show_hands = true;       // the "ShowHands" preference, read when the hands are set up
  GameObject* _trail = nullptr;  // "TrailRenderer" beside the sprite
  float _trail_time = 0.0f;      // the trail's length in seconds
  std::vector<GameObject*> _broken_line_circles;
  std::vector<GameObject*> _broken_line_circles2;
  GameObject* _movement_arrow = nullptr;
  std::array<GameObject*, 5> _tutorial_handclick{};
  int _last_frame_pressed = 0;

  // ---- Camera and preview ----
  CameraScript* _camera_script = nullptr;
  PolynomialLerp _preview_map_camera_x_lerp;
  PolynomialLerp _preview_map_camera_y_lerp;
  int _preview_frame_count = 0;
  float _start_orthographic_size = 8.25f;
  Vec2 _map_preview_camera_velocity;

  // ---- Level objects ----
  std::vector<Vec2> _coins_positions;
  std::vector<CoinScript*> _coins_scripts;
  std::array<std::string, 6> _coin_sprites;
  std::string _coin_basic_sprite = "coin_basic";
  std::string _gem_sprite = "diamond";
  std::vector<GameObject*> _flying_coins;
  int _next_flying_coin = 0;
  GameObject* _coin_image_transform = nullptr;
  GameObject* _gem_image_transform = nullptr;
  int _total_coins_collected = 0;
  int _total_gems_collected = 0;
  RaceRouteScript* _route_script = nullptr;
  // The bonus run: its length in fixed steps (0 in other modes), its interface and the endless
  // run's bar, which shares the filling.
  float _bonus_frame_timeout = 0.0f;
  bool _bonus_time_up = false;  // the time-out has come (the flash was given)
  GameObject* _bonus_run = nullptr;
  GameObject* _bonus_time_bar = nullptr;
  GameObject* _bonus_finish_board = nullptr;
  GameObject* _infinity_time_bar = nullptr;
  static constexpr float BONUS_COINS_COUNT_UP_SECONDS = 1.5f;
  static constexpr float BONUS_GEMS_COUNT_UP_SECONDS = 1.0f;
  std::vector<PopupTextScript*> _popup_texts;
  StartRaceScript* _start_race_script = nullptr;
  Collider* _end_level_collider = nullptr;

  // ---- Waiting for the field, the finish and its rewards ----
  GameObject* _podium = nullptr;           // the level's "Podium" with "Place1".."Place6"
  double _wait_for_replays_seconds = 1.0;  // real time between two looks at the fetch
  FinishState _finished_race_state = FinishState::Racing;
  double _state_start_time = 0.0;
  PolynomialLerp3D _lerp_3d;
  PolynomialLerp _lerp_camera_zoom;
  PolynomialLerp3D _lerp_camera_3d_2;
  PolynomialLerp _lerp_camera_zoom_2;
  PolynomialLerp3D _lerp_camera_3d_3;
  PolynomialLerp _lerp_camera_zoom_3;
  float _finish_race_start_zoom = 0.0f;
  Vec2 _finish_race_camera_source;
  Vec2 _finish_race_camera_destination;
  finish_math::PodiumView _podium_view;  // where the finish flight's camera comes to rest
  bool _podium_coins_fly = false;
  // What the finish decided, for the drawing and the automation.
  float _finish_controls_alpha = 1.0f;
  float _finish_name_alpha = 1.0f;
  int _rating_change = 0;      // trophies this race moved, the provisional loss settled
  int _elo_rating_change = 0;  // the same for the hidden rating
  bool _left_for_menu = false;

  // ---- Spine operations ----
  void StartGame(bool retry);
  void InitCharacterPosition();
  void InitGravity();
  static Vec2 GravityFor(GameData::GameMode mode, int level);
  void InitHands();
  Routine WaitingForPlayers();
  Routine WaitForReplays();
  Routine PlayersReady();
  // The ways out of the wait: a touch on "ServerError", the exit button of "WaitingForPlayers".
  void ServerErrorClicked();
  void WaitForPlayersExitButton();
  void ReadyClicked();
  void GoFinished();
  void FadeInEnd() {}
  // The pause menu (race/game_script_pause.cpp): "Pause", Escape, a pad's Start or the window
  // losing focus stop the race clock; Escape again, Return or "Resume" go on.
  void PauseGame();
  void ClosePauseMenu();
  // "Exit" asks first ("AreYouSure", with the trophies a rated race would lose).
  void ExitPauseMenu();
  void ExitPauseMenuConfirm();
  void ExitPauseMenuCancel();
  // "Retry" (time trial, endless run): the race again from the start.
  void RetryTimetrialButton();
  void RetryRace();
  void ChangeSound();
  void ChangeMusic();
  void UpdateSoundButtons();
  bool IsPaused() const;
  bool IsSavingReplay() const;
  bool IsDarkMap() const;
  // Ends the race: the clock stops and the character's physics with it. The finish sequence
  // and its rewards hang off this.
  void EndLevel();
  void CheckEndLevel();
  int FinishedRace(const std::string& player_name, float time_seconds);
  void CheckPlaces();
  static void SetPlaceString(Text* text_gui, int place);
  void UpdateRating();
  void UpdateBonus();
  void CrowdSound();
  void InitFinishRace();
  // The finish's state machine, a step a frame: the flight, the landing, the count-up, the wait.
  void HandleFinishRace();
  // The podium's view: the places, their racers and names clear of the result board, the
  // finishers' list and "Touch to continue", at any window shape.
  finish_math::PodiumView PodiumFraming() const;
  void ReachedPodium();
  void TouchToContinue();
  bool PlayerNameOK() const;
  void BoostButtonClicked();
  void BoostFreeButtonClicked();
  void BoostCancelButtonClicked();
  // The upload of the player's run after a rated race, a challenge or a team battle, started
  // on the game-wide state so it outlives the race (race/game_script_upload.cpp).
  void UploadReplay();
  std::uint64_t _best_run_save = 0;  // the routine saving the best run, on the game-wide object
  std::uint64_t _upload = 0;         // the routine uploading the run, on the game-wide object
  void ExitToMenu();
  // The aggressive ads mode's banner along the top of the race screen (GameData decides).
  void InitBannerAds();
  std::unique_ptr<BannerView> _bannerView;
  void UpdateSecondsPlayed();
  // The aggressive ads mode's banner: its width in points, 0.4 of the safe area's width (the
  // screen's when the safe area is empty) at the display's scale.
  static int BannerWidth(int safe_area_width, int screen_width, float display_scale);
  // Keeps a strip of this size in pixels, centred along the top of the screen, free for the
  // banner: "BannerPlace" takes it and what the race shows there moves down below it.
  void ReserveBannerPlace(Vec2 size_pixels);
  // Once the requested banner shows, its place is kept.
  Routine KeepBannerPlace();
  // ---- Tutorial (race/game_script_tutorial.cpp) ----
  // The first race: level 1 teaches the controls step by step on top of the normal race,
  // driving the controls through the override flags, then lets a mentor ghost race along.
  static constexpr float COIN_ALPHA_INCREASE = 0.05f;
  int _tutorial_state = 0;
  int _tutorial_state_frames = 0;
  GameObject* _tutorial_transform = nullptr;  // the level's "Tutorial" with the marks
  // The level's "Coins" children "coin1".."coin7" (index 0 is coin1), then "coin8".."coin13".
  std::array<GameObject*, 7> _tutorial_coin{};
  std::array<GameObject*, 6> _tutorial_later_coins{};
  bool _prev_joybutton_pressed = false;
  void StartTutorial();
  // With true on each fixed step, with false on every control event (touch, key or pad).
  void TutorialEvent(bool update);
  void WeirdoSayHello();
  void TutorialMonologOKPressed();
  // A hard impact in these steps neither shakes nor raises dust: the tutorial is steering.
  bool TutorialQuietImpact() const;
  // Whether the world is held still for the player's answer.
  bool TutorialFrozen() const;
  // The level and the character are in place (false when the level could not be loaded).
  bool set_up() const { return _level_object && rigid_body && _character_sprite; }
  // The work of one fixed step of the race, in order.
  void RaceFixedStep();

  // ---- Rope ----
  void SetRopeProperties();
  void HandleRopeState();
  void CalculateRopeThrowRotation();
  void SetRope(Vec2 rope_point);
  void AddRopePoint(Vec2 rope_point);
  void UpdateRopeJoint(float new_distance);
  void UpdateRopeRotationToJoint();
  // The body's up axis along the rope, away from the anchor.
  void TurnBodyAlongRope();
  void CheckRopePoints();
  void CheckRopeWallCollision();
  void UpdateRopeEnd();
  // Gives the body the swing's velocity and spin; returns (torque, velocity).
  std::pair<float, Vec2> ConvertRopeVelocity();
  void ReleaseRope();

  // ---- Character ----
  void HandleCharacterPhysics();
  void SetStateWalking();
  void SetStateFlying();
  void CheckCharacterHit();
  void HandleCharacterVelocityScale();
  Vec2 GetVelocity() const;
  float GetVelocityPower() const;
  // The body's centre.
  Vec2 CharacterPosition() const;
  void SetCharacterPosition(Vec2 position);
  float SpriteFacing() const;  // the sprite's horizontal scale
  void SetSpriteFacing(float scale);

  // ---- Controls ----
  bool LeftPressed() const;
  bool RightPressed() const;
  bool UpPressed() const;
  bool DownPressed() const;
  bool RopePressed() const;
  void ReleaseKeys();
  void HandleJoystick();
  void HandleUIButtons();
  void InitBrokenLine();
  void UpdateBrokenLine();
  GameObject* CheckPress(GameObject* coin);
  void HideAllHandClicks();

  // ---- Camera ----
  void InitPreviewCamera();
  void MapPreviewUpdate();

  // ---- Level objects ----
  void InitCoins();
  void CheckCoinsCollected();
  void CollectCoin(Vec2 fly_source, int coin_number, int coin_value, bool is_coin);
  void FlyCoins(Vec2 fly_source, int total_coins);
  // The same burst from a point already in the flying icons' space (an interface element's).
  void FlyCoinsFromIconSpace(Vec2 source, int total_coins);
  void AddMoney(int value, bool update_money);
  void AddGems(int value);
  // Interface units from the screen's centre on the icons' layer, from screen pixels and from
  // the world; where a coin's or a gem's icon lands on the money bar.
  Vec2 IconSpace(Vec2 screen) const;
  Vec2 WorldToIconSpace(Vec2 world) const;
  Vec2 IconTarget(bool is_coin) const;
  void PopupPlace(const std::string& text);
  static std::string PlaceText(int place);

  // ---- Bonus run (race/game_script_bonus.cpp) ----
  void InitBonusMode();
  // Each fixed step: when the time is up the controls let go.
  void HandleBonusTimeLimit();
  bool BonusTimeUp() const;
  // Seconds of racing left in a bonus run (0 in other modes).
  float BonusTimeLeft() const;
  // Each drawn frame: the time bar.
  void HandleBonusModeUpdate();
  // Fills the bonus or endless run's bar: full at 0, nearly empty at 1.
  void UpdateTimeBar(float ratio);
  // The time-out flash has begun: the run's end board comes up.
  void FlashAnimationStarted();
  Routine UpdateBonusBoard();
  // The board's counters `seconds` into its count-up.
  static std::string BonusCoinsText(float seconds, int coins);
  static std::string BonusGemsText(float seconds, int gems);

  // ---- Endless run (race/game_script_endless.cpp) ----
  BlocksScript* _blocks_script = nullptr;       // on "Blocks", in the endless run only
  GameObject* _infinity_retry_board = nullptr;  // "InfinityRun/RetryBoard"
  // The retry board's buttons; the pause menu's "Retry" comes to the same retry.
  void InfinityExitButton();
  void InfinityRetryButton();
  void InfinityShareButton();
  void RetryEndlessRun();
  bool InfinityRetryBoardShown() const;

  // ---- The race picture: capture, preview, export and sharing (game_script_capture.cpp) ----
  // The ring of the last seconds (null when animated pictures are not recorded) and the
  // camera's capture of it.
  std::unique_ptr<GifRing> _gif_ring;
  RecordCameraScript* _record_camera_script = nullptr;
  bool _creating_gif = false;
  int _next_preview_gif_index = 0;
  float _next_preview_gif_frame_time = 0.0f;
  // The export on its worker thread, and where the last one was saved for the player.
  std::unique_ptr<GifExport> _gif_export;
  std::filesystem::path _shared_picture_path;
  void InitGifCapture();
  // Whether this drawn frame may go into the ring: racing, not paused, no export running.
  bool MayCaptureGif() const;
  void InitPreviewGif();
  void HandlePreviewGif();
  // The boards' share button: the animated picture, or the finish's still when not recording.
  void ShareGif();
  Routine CreateGif(std::filesystem::path also_to);
  Routine PrintScreen();
  // Shows the folder the last picture was saved in.
  void OpenSharedPictureFolder();
  // The podium's run-link share: uploads the run first.
  void ShareButtonClicked();
  Routine WaitForShareUpload();
  // Automation: saves the finish's animated picture (or still) to `gif_out` (`still_out`) as the
  // share button would, then continues; a failure fails the run.
  Routine SaveFinishPictures(std::filesystem::path gif_out, std::filesystem::path still_out);

 protected:
  void Awake() override;
  void Start() override;
  void FixedUpdate() override;
  void Update() override;
  void LateUpdate() override;
  void OnDestroy() override;
  void OnAppPause(bool paused) override;

 private:
  friend class RaceAutomation;
  // Whether the pause menu may open now: the race runs and its "Pause" button shows.
  bool CanPause() const;
  // Escape and the window's focus, read each frame while the race is on screen.
  void HandlePauseKeys();
  void PopupSound() const;
  // The physics world, looked up once: the step asks for it many times, and the engine's
  // systems live as long as the app.
  PhysicsWorld& World() const;
  mutable PhysicsWorld* _world = nullptr;
  // The start's set-up, in order: what the scene wired, the route, the character (false without
  // one), the controls, the level's podium and finish, the pause menu, the run's recorder.
  void FindInterfaceParts();
  void InitRoute();
  bool FindCharacterParts();
  void ConnectControls();
  void FindLevelParts();
  void LayOutPauseMenu(bool retry);
  void StartRecorder();
  // The parts of the character's step (HandleCharacterPhysics), in order.
  void WalkOnGround();
  void ExtendThrownRope();
  void AimRope();
  void HandleRopeButton();
  void FollowRope();
  void CheckLanding();
  bool LoadLevel();
  // The endless run's rooms, built into "Blocks" (false with the level failed).
  bool LoadEndlessLevel();
  void FailLevel(const std::string& message);
  GameObject* CanvasChild(const char* path) const;
  void ShowCanvasChild(const char* path, bool shown) const;
  // The level's walls as the race core asks about them.
  PhysicsWalls Walls() const;
  void ShowEffect(GameObject* effect, const char* animation, Vec2 at);
  void ShowCoinEffect(Vec2 at);
  // Drawing set-up that follows the rope and the skin: pictures, the aim guide's colours.
  void SetRopePictures(int rope);
  void ApplyLevelLook();
  // The fingers of this frame with the interface element under each.
  void PollTouches();
  // Space, Enter or a controller's A pressed anew on "Ready" or on the pause board.
  void HandleBoardKeys();
  void Wobble(float angle_degrees, bool hard);
  void HideRopeDrawing();
  float DeltaTime() const;

  void StartAnalytics(GameData::GameMode mode, int level);
  void TakeProvisionalRatingLoss();
  // The chest marker over the podium: shown in a rated race with a free chest slot.
  void SetUpMissionStar();
  void SaveBestRun();
  void EndLevelAnalytics();
  GameObject* PodiumChild(const char* path) const;
  void SetPodiumText(const char* path, const std::string& text) const;
  void SetControlsAlpha(float alpha);
  // The finish's states, `a` game-clock seconds into each.
  void FinishFlightStep(float a);
  void LandOnPodium();
  void CountUpStep(float a);
  void ShowFinishName(float alpha);
  // Shows the touch controls only while the player uses touch, and names in the boards' hints
  // what they press with.
  void UpdateControlsLook();
  // The running race time at the top, and in a time trial the gap to the best run there.
  void UpdateRaceClock();
  // Reads the best run of the level (a time trial's) for the gap; none on a player's map.
  void LoadBestRunPace(int level);
  BestRunPace _best_run_pace;
  int _controls_device = -1;  // the Input::Device the controls were last shown for
  // The first line of the board shown when the field cannot be fetched.
  std::string _server_error_reason = "Could not reach the server.";
  bool _automation_stopped = false;
  std::vector<GameObject*> _segment_objects;
  int _next_coin_effect = 0;
  // The tutorial's pieces.
  void TutorialStep(bool update);
  void TutorialFreeze();
  void TutorialCopyControls();
  void TutorialRevealCoin(GameObject* coin);
  void TutorialFadeInCoin(GameObject* coin);
  bool TutorialCoinCollected(GameObject* coin) const;
  float TutorialMark(const char* name) const;
  bool RealRopePressed() const;
  bool RealRightPressed() const;
  void SetControlAlpha(const char* path, float alpha);
  float ControlAlpha(const char* path) const;
  void TutorialHint(const std::string& text);
  void TutorialAnalytics(const char* step);
  void StopTutorialPhysics(bool stopped);
  // Keys and pad read while the world is held still, so a press still answers the tutorial.
  void TutorialFrozenStep();
  RaceKeys _tutorial_prev_keys;
  RaceCore _core;
  std::vector<UISystem::Hit> _ui_hits;  // reused by the touch poll
  bool _board_key_was_down = true;      // a key held since before a board showed does not press it
  bool _escape_was_down = false;
};

}  // namespace vantrel
