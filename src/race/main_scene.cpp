#include "race/main_scene.h"

#include <memory>

#include "platform/animation/animator.h"
#include "platform/game_object.h"
#include "platform/physics/circle_collider.h"
#include "platform/physics/rigid_body.h"
#include "platform/scene.h"
#include "platform/ui/text.h"
#include "race/camera_script.h"
#include "race/dynamic_hand.h"
#include "race/fixed_joystick.h"
#include "race/flying_gem_script.h"
#include "race/game_script.h"
#include "race/joy_button_script.h"
#include "race/player_audio_script.h"
#include "race/popup_text_script.h"
#include "race/race_boards.h"
#include "race/ready_touch_script.h"
#include "race/rope_thread_script.h"
#include "race/start_race_script.h"
#include "replays/replay_object_script.h"
#include "replays/replays.h"
#include "shell/scene_catalogue.h"

namespace vantrel {

namespace {

constexpr int FLYING_COIN_ICONS = 8;
constexpr int GHOST_SLOTS = 6;
constexpr float CHARACTER_RADIUS = 0.5f;

GameObject& Hidden(GameObject& parent, const char* name) {
  GameObject& o = parent.CreateChild(name);
  o.SetActive(false);
  return o;
}

void BuildCanvas(GameObject& canvas) {
  GameObject& button = canvas.CreateChild("JoyButton");
  button.AddComponent<JoyButtonScript>();
  Hidden(button, "HandClick5");
  GameObject& stick = canvas.CreateChild("JoyStick");
  stick.AddComponent<FixedJoystick>();
  stick.CreateChild("Handle");
  GameObject& hints = stick.CreateChild("TutorialHandClick");
  for (const char* hand : {"HandClick1", "HandClick2", "HandClick3", "HandClick4"}) {
    Hidden(hints, hand);
  }
  canvas.CreateChild("JoyStickHitZone").AddComponent<JoyStickHotZoneScript>()._joystick =
      stick.GetComponent<FixedJoystick>();
  for (const char* name : {"UIFade", "UIFadeBlocking", "Pause", "ServerError", "UploadingRun",
                           "FinishAnimation", "Flash", "TutorialMonolog", "TutorialFade"}) {
    Hidden(canvas, name);
  }
  GameObject& pause_board = Hidden(canvas, "PauseBoard");
  GameObject& pause_menu = pause_board.CreateChild("PauseMenu");
  pause_menu.CreateChild("MusicButton");
  pause_menu.CreateChild("SoundButton");
  pause_menu.CreateChild("Layout").CreateChild("Retry");
  Hidden(pause_board, "AreYouSure").CreateChild("Text").AddComponent<Text>();
  GameObject& waiting = canvas.CreateChild("WaitingForPlayers");
  waiting.CreateChild("Exit");
  waiting.CreateChild("Text").AddComponent<Text>();
  GameObject& ready = Hidden(canvas, "Ready");
  ready.AddComponent<ReadyTouchScript>();
  BuildPlayerInfoList(ready);
  GameObject& start_race = Hidden(canvas, "StartRace");
  start_race.AddComponent<Animator>().triggers = {"StartRace"};
  start_race.AddComponent<StartRaceScript>();
  GameObject& popups = canvas.CreateChild("PopupPlace");
  for (int i = 1; i <= 9; ++i) {
    GameObject& line = popups.CreateChild("Text" + std::to_string(i));
    line.AddComponent<Text>();
    line.AddComponent<PopupTextScript>();
  }
  canvas.CreateChild("CurrentPlace").AddComponent<Text>();
  BuildPodiumBoard(canvas);
  GameObject& money = canvas.CreateChild("MoneyBar");
  money.CreateChild("coin_image");
  money.CreateChild("diamonds");
  Hidden(money, "diamonds_container");
  Hidden(money, "diamonds_text").AddComponent<Text>();
}

}  // namespace

void BuildMainScene(Scene& scene) {
  // The game-wide state first, so it is awake before the race controller.
  CreateGameDataObject(scene);
  GameObject& canvas = CreateMainCanvas(scene);
  BuildCanvas(canvas);

  GameObject& camera = scene.CreateObject("MainCamera");
  camera.transform().local_position = Vec3(0.0f, 0.0f, CameraScript::CAMERA_DEPTH);
  camera.AddComponent<CameraScript>();

  GameObject& levels = scene.CreateObject("Levels");
  Hidden(levels, "MissionStar").CreateChild("Sprites").CreateChild("Star");

  GameObject& player = scene.CreateObject("Player");
  GameObject& physics = player.CreateChild("CharacterPhysics");
  physics.AddComponent<RigidBody>();
  auto& collider = physics.AddComponent<CircleCollider>(CHARACTER_RADIUS);
  collider.set_shared_material(std::make_shared<PhysicsMaterial>(0.6f, 0.3f));
  GameObject& sprite = player.CreateChild("CharacterSprite");
  GameObject& rotate3 = sprite.CreateChild("rotate1").CreateChild("rotate2").CreateChild("rotate3");
  rotate3.AddComponent<Animator>().triggers = {"Wobble", "WobbleHard"};
  rotate3.CreateChild("character_animation");
  player.CreateChild("TrailRenderer");
  GameObject& thread = player.CreateChild("RopeThread");
  thread.AddComponent<RopeThreadScript>();
  GameObject& rope_end = Hidden(player, "RopeEnd");
  GameObject& hand1 = player.CreateChild("Hand1");
  hand1.AddComponent<DynamicHand>();
  GameObject& hand2 = player.CreateChild("Hand2");
  hand2.AddComponent<DynamicHand>();
  GameObject& audio = player.CreateChild("PlayerAudio");
  audio.AddComponent<PlayerAudioScript>();
  GameObject& name_label = player.CreateChild("PlayerName");
  name_label.CreateChild("Name").AddComponent<Text>();
  GameObject& broken_line = player.CreateChild("BrokenLine");
  Hidden(broken_line, "Arrow");
  GameObject& particles = Hidden(player, "ParticleSystem");
  GameObject& effect_collision = Hidden(player, "EffectCollision");
  GameObject& effect_wall = Hidden(player, "EffectWallCollision");
  GameObject& test_point = player.CreateChild("TestPoint");

  GameObject& flying = scene.CreateObject("FlyingCoins");
  for (int i = 0; i < FLYING_COIN_ICONS; ++i) {
    Hidden(flying, ("Coin" + std::to_string(i)).c_str()).AddComponent<FlyingGemScript>();
  }

  // The ghost slots, switched off until a run is attached.
  GameObject& replays = scene.CreateObject("Replays");
  for (int i = 0; i < GHOST_SLOTS; ++i) {
    ReplayObjectScript::BuildSlot(Hidden(replays, ("Replay" + std::to_string(i)).c_str()));
  }
  auto& replay_slots = replays.AddComponent<Replays>();

  GameObject& controller = scene.CreateObject("GameScript");
  auto& race = controller.AddComponent<GameScript>();
  race._player = &player;
  race._character_physics = &physics;
  race._character_sprite = &sprite;
  race._rope_thread = &thread;
  race._rope_end = &rope_end;
  race._hand1 = &hand1;
  race._hand2 = &hand2;
  race._levels = &levels;
  race._replays = &replay_slots;
  race._player_audio = &audio;
  race._canvas = &canvas;
  race._main_camera = &camera;
  race._player_name_label_object = &name_label;
  race._broken_line = &broken_line;
  race._flying_coins_parent = &flying;
  race._particle_system = &particles;
  race._effect_collision = &effect_collision;
  race._effect_wall_collision = &effect_wall;
  race.test_point = &test_point;
  race._coin_image_transform = canvas.Find("MoneyBar/coin_image");
  race._gem_image_transform = canvas.Find("MoneyBar/diamonds");
}

}  // namespace vantrel
