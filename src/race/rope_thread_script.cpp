/*
 * Holds the state of one rope segment and raises _version when a setter changes what is drawn.
 * SavePosition only stores points; they take effect when UpdateFromSavedPosition passes them
 * through SetPosition, where an unchanged segment costs no new version.
 */
#include "race/rope_thread_script.h"

#include "platform/game_object.h"
#include "platform/reflection/component_registry.h"

namespace vantrel {

void RopeThreadScript::SetPosition(Vec2 from_point, Vec2 to_point, float threads_distance) {
  if (from_point == _last_from_point && to_point == _last_to_point &&
      threads_distance == _last_threads_distance) {
    return;
  }
  _last_from_point = from_point;
  _last_to_point = to_point;
  _last_threads_distance = threads_distance;
  ++_version;
}

void RopeThreadScript::SavePosition(Vec2 from_point, Vec2 to_point, float threads_distance) {
  _saved_from_point = from_point;
  _saved_to_point = to_point;
  _saved_threads_distance = threads_distance;
}

void RopeThreadScript::UpdateFromSavedPosition() {
  SetPosition(_saved_from_point, _saved_to_point, _saved_threads_distance);
}

void RopeThreadScript::SetEnabled(bool enabled) {
  _shown = enabled;
  // Compared with the object's own flag, not _shown, so hiding still works on an object that is
  // active while _shown is false.
  if (game_object().active_self() != enabled) game_object().SetActive(enabled);
}

void RopeThreadScript::SetTexture(std::string texture) {
  _texture = std::move(texture);
  ++_version;
}

// _alpha starts at -1, so a first call with 0 already counts as a change.
void RopeThreadScript::SetAlpha(float alpha) {
  if (alpha == _alpha) return;
  _alpha = alpha;
  ++_version;
}

VANTREL_REGISTER_COMPONENT(RopeThreadScript,
                           [](auto& t) { t.Field("_layer", &RopeThreadScript::_layer); });

}  // namespace vantrel
