/*
 * Assembles the race scene and wires its parts together. BuildMainScene creates the interface,
 * camera, level container, player, sounds and ghost slots first, and the GameScript component
 * after them, because its fields take those objects' addresses. The helpers above it then add the
 * crash and coin effects and store them in the same component. FrameInterpolation comes at the end
 * and is handed the pieces it has to smooth. The order matters: lookups by path or by component
 * only work once their targets have been built.
 */
#include "race/main_scene.h"

#include <memory>

#include "character/character_look.h"
#include "character/dynamic_hand.h"
#include "character/rope_thread_script.h"
#include "platform/animation/animator.h"
#include "platform/app.h"
#include "platform/game_object.h"
#include "platform/physics/circle_collider.h"
#include "platform/physics/rigid_body.h"
#include "platform/render/camera.h"
#include "platform/render/mesh_renderer.h"
#include "platform/render/sprite_renderer.h"
#include "platform/render/text_label.h"
#include "platform/render/trail_renderer.h"
#include "platform/resources/resources.h"
#include "platform/scene.h"
#include "platform/scene_manager.h"
#include "platform/ui/canvas.h"
#include "race/camera_script.h"
#include "race/draw_orders.h"
#include "race/frame_interpolation.h"
#include "race/game_script.h"
#include "race/level_decorations.h"
#include "race/mission_star.h"
#include "race/player_audio_script.h"
#include "race/race_interface.h"
#include "race/race_rope_surroundings.h"
#include "race/replay_object_script.h"
#include "replays/replays.h"
#include "shell/audio_track_script.h"
#include "shell/game_data_object.h"

namespace vantrel {

namespace {

constexpr int FLYING_COIN_ICONS = 8;
constexpr int GHOST_SLOTS = 6;
constexpr int COIN_EFFECTS = 6;
// Radius of the physics circle, so the racer's body is 1 unit across.
constexpr float CHARACTER_RADIUS = 0.5f;
// Effects are drawn over the racers.
constexpr int EFFECTS_LAYER = draw_orders::PLAYER_ARM_IN_FRONT + 50;

// The child is already inactive when the caller gets it, so components and children added
// afterwards sit under a switched-off object until something activates it.
GameObject& Hidden(GameObject& parent, const char* name) {
  GameObject& o = parent.CreateChild(name);
  o.SetActive(false);
  return o;
}

// Returns the renderer rather than the object, so a caller can still adjust the picture; the scale
// is the same on both axes.
SpriteRenderer& SpriteChild(GameObject& parent, const char* name, const char* picture,
                            Resources& resources, int order, float scale = 1.0f) {
  GameObject& o = parent.CreateChild(name);
  o.transform().local_scale = {scale, scale};
  auto& r = o.AddComponent<SpriteRenderer>();
  r.sprite = resources.LoadSprite(picture);
  r.sorting_order = order;
  return r;
}

// An effect: its pictures under one object that plays `clip` when shown and hides at its end.
GameObject& Effect(GameObject& parent, const char* name, const char* clip) {
  // The object starts hidden and AnimationAutoHide hides it again after the clip, so one effect
  // object can be shown many times without being rebuilt.
  GameObject& effect = Hidden(parent, name);
  effect.AddComponent<Animator>().triggers = {clip};
  effect.AddComponent<AnimationAutoHide>();
  return effect;
}

void BuildEffects(GameObject& player, Resources& resources, GameScript& race) {
  // Dust where a flight crashes into a wall.
  GameObject& dust = Effect(player, "EffectCollision", "smoke11_0");
  const char* puffs[] = {"Effects/puff1", "Effects/puff2", "Effects/puff3", "Effects/puff1",
                         "Effects/puff2"};
  // Orders rise with i, from EFFECTS_LAYER for Puff1 to EFFECTS_LAYER + 4 for Puff5, so later
  // puffs cover earlier ones. Three pictures serve five puffs: Puff4 uses puff1 again and Puff5
  // uses puff2.
  for (int i = 0; i < 5; ++i) {
    SpriteChild(dust, ("Puff" + std::to_string(i + 1)).c_str(), puffs[i], resources,
                EFFECTS_LAYER + i, 0.9f);
  }
  // A flash of energy where a swing hits a wall.
  GameObject& energy = Effect(player, "EffectWallCollision", "Energy6_0");
  SpriteChild(energy, "Ring", "Effects/ring", resources, EFFECTS_LAYER, 1.2f);
  for (int i = 1; i <= 4; ++i) {
    SpriteChild(energy, ("Spark" + std::to_string(i)).c_str(), "Effects/spark", resources,
                EFFECTS_LAYER + 1, 0.8f);
  }
  // The effects are children of the player, so they move with its transform; the race only gets
  // their addresses.
  race._effect_collision = &dust;
  race._effect_wall_collision = &energy;
  race._particle_system = &Hidden(player, "ParticleSystem");
}

// Builds a pool of six bursts under an object of their own, so they do not move with the player.
// Orders 45 and 46 put the ring and sparks over the coins (40) and the mission star's glow and
// chest (41 and 42). Effects are pushed in creation order, so index 0 is "Effect0".
void BuildCoinEffects(Scene& scene, Resources& resources, GameScript& race) {
  GameObject& effects = scene.CreateObject("CoinEffects");
  for (int i = 0; i < COIN_EFFECTS; ++i) {
    GameObject& effect = Effect(effects, ("Effect" + std::to_string(i)).c_str(), "CoinCollect");
    SpriteChild(effect, "Ring", "Effects/coin_ring", resources, 45, 1.1f);
    for (int k = 1; k <= 4; ++k) {
      SpriteChild(effect, ("Spark" + std::to_string(k)).c_str(), "Effects/spark", resources, 46,
                  0.7f);
    }
    race._coin_effects.push_back(&effect);
  }
}

}  // namespace

void BuildMainScene(Scene& scene) {
  Resources& resources = scene.manager().app().resources();
  // The game-wide state first, so it is awake before the race controller.
  CreateGameDataObject(scene);
  GameObject& canvas = CreateMainCanvas(scene);
  // Laid out for a screen 1080 units high whatever its width.
  canvas.GetComponent<Canvas>()->match = 1.0f;
  BuildRaceInterface(canvas);

  GameObject& camera = scene.CreateObject("MainCamera");
  camera.set_tag("MainCamera");
  camera.transform().local_position = Vec3(0.0f, 0.0f, CameraScript::CAMERA_DEPTH);
  auto& view = camera.AddComponent<Camera>();
  view.orthographic_size = CameraScript::CAMERA_MIN_ZOON;
  auto& camera_script = camera.AddComponent<CameraScript>();

  GameObject& levels = scene.CreateObject("Levels");
  BuildMissionStar(levels, resources);

  GameObject& player = scene.CreateObject("Player");
  // The body and the drawn sprite are siblings, so shifting the sprite between physics steps does
  // not move the collider.
  GameObject& physics = player.CreateChild("CharacterPhysics");
  physics.AddComponent<RigidBody>();
  auto& collider = physics.AddComponent<CircleCollider>(CHARACTER_RADIUS);
  collider.set_shared_material(std::make_shared<PhysicsMaterial>(0.6f, 0.3f));
  // The trail first, so it is drawn under everything of the character's.
  GameObject& trail_object = player.CreateChild("TrailRenderer");
  character_look::BuildTrail(trail_object, draw_orders::PLAYER_TRAIL);
  GameObject& sprite = player.CreateChild("CharacterSprite");
  character_look::BuildDrawnCharacter(sprite, GameScript::PLAYER_LAYER + draw_orders::PLAYER_BODY);
  GameObject& thread = player.CreateChild("RopeThread");
  // The thread and both hands get the same surroundings instance, so they all query the same walls
  // and state.
  thread.AddComponent<RopeThreadScript>().SetSurroundings(&RaceRopeSurroundings::Instance());
  // Starts hidden and without a picture; only its drawing order is fixed here.
  GameObject& rope_end = Hidden(player, "RopeEnd");
  rope_end.AddComponent<SpriteRenderer>().sorting_order =
      GameScript::PLAYER_LAYER + draw_orders::PLAYER_ROPE_END;
  GameObject& hand1 =
      character_look::BuildArm(player, "Hand1", &RaceRopeSurroundings::Instance()).game_object();
  GameObject& hand2 =
      character_look::BuildArm(player, "Hand2", &RaceRopeSurroundings::Instance()).game_object();
  GameObject& audio = player.CreateChild("PlayerAudio");
  PlayerAudioScript::Create(audio, resources);
  GameObject& name_label = player.CreateChild("PlayerName");
  auto& name = name_label.CreateChild("Name").AddComponent<TextLabel>();
  name.sorting_order = GameScript::PLAYER_LAYER + draw_orders::PLAYER_NAME;
  name.outline_width = 0.04f;
  // Over the head, as the ghosts' names are, so the face stays in sight.
  name.anchor = {0.5f, -1.3f};
  // The parent stays active and only the dot and the arrow are hidden, so showing either one means
  // activating that child.
  GameObject& broken_line = player.CreateChild("BrokenLine");
  Hidden(broken_line, "Dot").AddComponent<SpriteRenderer>().sprite =
      resources.LoadSprite("Race/dot");
  Hidden(broken_line, "Arrow").AddComponent<SpriteRenderer>().sprite =
      resources.LoadSprite("Race/arrow");
  GameObject& test_point = player.CreateChild("TestPoint");

  GameObject& flying = BuildFlyingCoins(scene, FLYING_COIN_ICONS);

  GameObject& music = scene.CreateObject("AudioTrack");
  AudioTrackScript::Create(music, resources);

  // The ghost slots, switched off until a run is attached.
  GameObject& replays = scene.CreateObject("Replays");
  // Slots are named "Replay0" to "Replay5", and each is inactive before BuildSlot fills it. The
  // Replays component is added after the loop, when its slots are already in place.
  for (int i = 0; i < GHOST_SLOTS; ++i) {
    ReplayObjectScript::BuildSlot(Hidden(replays, ("Replay" + std::to_string(i)).c_str()));
  }
  auto& replay_slots = replays.AddComponent<Replays>();

  GameObject& controller = scene.CreateObject("GameScript");
  // The component is created before its fields are filled, so everything below has to be assigned
  // before the race uses it. A new scene object the race needs must be created above this point.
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
  race._flying_coins_canvas = flying.GetComponent<Canvas>();
  race.test_point = &test_point;
  race._audio_track_object = &music;
  // These paths must match the names BuildRaceInterface gave the money bar's children, so renaming
  // either icon there breaks the lookup here.
  race._coin_image_transform = canvas.Find("MoneyBar/coin_image");
  race._gem_image_transform = canvas.Find("MoneyBar/diamonds");
  // Both helpers write into the race component, so they can only run once it exists.
  BuildEffects(player, resources, race);
  BuildCoinEffects(scene, resources, race);

  // Last to wake: it draws the moving things between their fixed steps.
  auto& smooth = scene.CreateObject("FrameInterpolation").AddComponent<FrameInterpolation>();
  smooth.TrackCamera(camera_script, view);
  smooth.Track(sprite);
  // Relies on the RopeThreadScript added to the thread above. The rope is tied to the sprite, so
  // its drawn end keeps to the smoothed character.
  smooth.TrackRopeThread(*thread.GetComponent<RopeThreadScript>(), sprite);
  // The trail, the broken line and the name follow the drawn sprite rather than the physics body,
  // which would leave them out of step with the smoothed picture.
  smooth.Follow(trail_object, sprite);
  smooth.Follow(broken_line, sprite);
  smooth.Follow(name_label, sprite);
}

}  // namespace vantrel
