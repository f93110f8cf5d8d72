/*
 * Keeps a hook sprite on a ghost's rope by copying the ghost's state in each late update. The
 * ghost pointer is set from outside, and until it and the sprite renderer exist LateUpdate changes
 * nothing.
 */
#include "race/ghost_rope_end.h"

#include "character/rope_thread_script.h"
#include "platform/app.h"
#include "platform/game_object.h"
#include "platform/reflection/component_registry.h"
#include "platform/render/sprite_renderer.h"
#include "platform/resources/resources.h"
#include "race/replay_object_script.h"
#include "race/rope_math.h"

namespace vantrel {

void GhostRopeEnd::Awake() {
  _sprite = GetComponent<SpriteRenderer>();
}

void GhostRopeEnd::LateUpdate() {
  if (!_ghost || !_sprite) return;
  const RopeThreadScript* first =
      _ghost->_rope_threads_script.empty() ? nullptr : _ghost->_rope_threads_script.front();
  bool shown = _ghost->_initialized && first && first->shown() && _ghost->_podium_frame == 0;
  _sprite->set_enabled(shown);
  if (!shown) return;
  // The wanted name is remembered even when the fallback hook is used, so a missing picture is not
  // searched for again on each frame.
  if (_loaded != _ghost->_rope_texture) {
    // "Rope<n>/rope<n>" has its hook in "Rope<n>/rope_end<n>".
    _loaded = _ghost->_rope_texture;
    std::string hook = _loaded;
    std::size_t slash = hook.find('/');
    // Five past the slash is just after "/rope": "Rope3/rope3" has its slash at 5, and the insert
    // at 10 gives "Rope3/rope_end3".
    if (slash != std::string::npos) hook.insert(slash + 5, "_end");
    Resources& resources = app().resources();
    if (!resources.Find(hook, {".png", ".svg"})) hook = "Rope0/rope_end0";
    _sprite->sprite = resources.LoadSprite(hook);
  }
  Vec2 a = first->_last_from_point, b = first->_last_to_point;
  transform().set_position(a);
  transform().set_rotation(rope_math::RopeEndRotation(a, b));
  _sprite->sorting_order = _ghost->_layer + 200;
  _sprite->color.a = _ghost->_transparency ? _ghost->_animation_alpha : _sprite->color.a;
}

VANTREL_REGISTER_COMPONENT(GhostRopeEnd, [](auto&) {});

}  // namespace vantrel
