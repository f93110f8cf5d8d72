#pragma once

#include <array>
#include <deque>
#include <memory>
#include <string>

#include "platform/component.h"
#include "platform/game_object.h"
#include "platform/vec2.h"

namespace vantrel {

class Camera;
class DynamicHand;
class RopeThreadScript;
class Texture;

// A window onto a small world stage inside a menu panel. The player's racers stand there in
// world space, each with its two soft arms (real rope physics), and a camera draws the stage
// into the picture this element shows, so the racers take the panel's place, order and opacity
// like any other picture and never cover its buttons. While the owner lets them
// (`_follow_pointer`), the arms reach for the finger, or the mouse while its button is held or
// it has just moved, wherever that is on the screen; otherwise they hold the racer's rope, or
// sway idly when it has none. The stage and its
// camera are off while the element is hidden, so a hidden tab costs nothing.
class MenuStageScript : public Component {
 public:
  struct Racer {
    GameObject* sprite = nullptr;     // "character_sprite": placed by the owner
    GameObject* animation = nullptr;  // its drawn "character_animation"
    std::array<DynamicHand*, 2> hands{};
    float alpha = 1.0f;
    // Whether its arms may reach for the finger (they sway idly otherwise).
    bool follow = true;
    // On a rope: the segment, where it is tied and how long it is (none: the racer stands).
    RopeThreadScript* rope = nullptr;
    Vec2 anchor;
    float rope_length = 0.0f;
  };
  // The shoulders of the first and the second arm, in the body's units.
  static constexpr std::array<Vec2, 2> SHOULDERS{Vec2{0.35f, -0.13f}, Vec2{-0.35f, -0.13f}};
  static constexpr int HAND_SORTING_BEHIND = 1450;
  static constexpr int HAND_SORTING_IN_FRONT = 1550;
  static constexpr int BODY_SORTING = 1500;
  static constexpr int ROPE_SORTING = 1400;
  static constexpr int ARM_MESH_POINTS = 20;
  // How hard an arm's tip is pulled toward the finger (per second squared per unit away), at
  // most REACH_MAX_PULL: well above gravity, so the arm lifts, yet soft enough to swing.
  static constexpr float REACH_PULL = 90.0f;
  static constexpr float REACH_MAX_PULL = 60.0f;
  static constexpr float IDLE_PULL = 14.0f;
  // Where idle hands hold a racer's rope: this far up it from the body's middle, this far to
  // either side of it.
  static constexpr float GRIP_HEIGHT = 0.85f;
  static constexpr float GRIP_SPREAD = 0.1f;
  // The mouse leads the arms this long after it last moved.
  static constexpr double MOUSE_LEAD_SECONDS = 1.5;
  // A racer on a rope swings this far (radians) either way, once in this many seconds.
  static constexpr float SWING_ANGLE = 0.09f;
  static constexpr float SWING_SECONDS = 3.4f;

  // World units the stage shows from the view's bottom to its top, and where its centre is
  // (each stage of the scene has a place of its own, far from the others).
  float _view_height = 2.8f;
  std::string _world_name = "Stage";
  Vec2 _stage_position{1000.0f, 0.0f};
  bool _follow_pointer = false;

  // A racer on the stage, standing at `position` (stage units from its centre).
  Racer& AddRacer(const std::string& name, Vec2 position);
  Racer& racer(int i) { return _racers[static_cast<std::size_t>(i)]; }
  int racer_count() const { return static_cast<int>(_racers.size()); }
  // Dresses a racer: the skin's still picture and its animations, and the hand on both arms.
  void Dress(Racer& racer, int skin, int hand);
  // The racer's body and arms at this opacity.
  void SetAlpha(Racer& racer, float alpha);
  // Hangs the racer from rope number `rope`, tied `length` above where it stands; it swings
  // gently there. A later call only changes the rope's picture.
  void HangOnRope(Racer& racer, int rope, float length);
  // Hangs a racer's arms afresh from its shoulders (after it was moved by the owner).
  void HangArms(Racer& racer);

  // A screen point (pixels, y up) in the stage's world, also outside the view.
  Vec2 ScreenToStage(Vec2 screen) const;
  // Where the arms reach this frame, when anything leads them.
  bool LeadingPoint(Vec2& screen) const;
  GameObject* world() const { return _world; }
  Camera* camera() const { return _camera; }
  const std::shared_ptr<Texture>& picture() const { return _picture; }

 protected:
  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;
  void Update() override;
  void OnDestroy() override;

 private:
  void BuildWorld();
  // A picture the element's size in pixels, made anew when that size changes.
  void FitPicture();
  void Reach();
  void Swing();
  GameObject* _world = nullptr;
  ObjectRef _world_ref;
  Camera* _camera = nullptr;
  std::shared_ptr<Texture> _picture;
  std::deque<Racer> _racers;
  Vec2 _last_mouse{-1.0f, -1.0f};
  double _mouse_moved_at = -1e9;
};

}  // namespace vantrel
