/*
 * Translates the ropes' questions into reads of the race controller's state. Each answer has a
 * fallback for the time without a controller: the yes-or-no questions return false and the
 * background question returns a default Background.
 */
#include "race/race_rope_surroundings.h"

#include "platform/game_object.h"
#include "race/camera_script.h"
#include "race/game_script.h"

namespace vantrel {

const RaceRopeSurroundings& RaceRopeSurroundings::Instance() {
  static const RaceRopeSurroundings race;
  return race;
}

bool RaceRopeSurroundings::RopeBody(Vec2& centre, float& radius) const {
  const GameScript* race = GameScript::_game_script;
  // On false neither output is written, so the caller must check the result before it uses centre
  // or radius.
  if (!race || !race->set_up()) return false;
  centre = race->CharacterPosition();
  radius = race->character_radius();
  return true;
}

bool RaceRopeSurroundings::RopeWalls(std::uint32_t& mask, Vec2& from) const {
  const GameScript* race = GameScript::_game_script;
  if (!race || !race->set_up()) return false;
  mask = race->_wall_mask;
  // Starts from the drawn sprite's position, where RopeBody gives CharacterPosition().
  from = race->_character_sprite->transform().position().xy();
  return true;
}

bool RaceRopeSurroundings::RopesRaceEnded() const {
  const GameScript* race = GameScript::_game_script;
  return race && race->_game_ended;
}

RopeSurroundings::Background RaceRopeSurroundings::RopesBackground() const {
  const GameScript* race = GameScript::_game_script;
  Background b;
  if (!race) return b;
  b.material = race->_background_manual_alpha_material;
  b.level_has_background = race->_level_object && race->_level_object->FindChild("Background");
  b.background = race->_camera_script ? race->_camera_script->_background_transform : nullptr;
  return b;
}

}  // namespace vantrel
