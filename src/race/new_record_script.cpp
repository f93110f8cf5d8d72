/*
 * Lets the record animation call a method by its registered name; without a race or its audio
 * script, the call does nothing.
 */
#include "race/new_record_script.h"

#include "platform/reflection/component_registry.h"
#include "race/game_script.h"
#include "race/player_audio_script.h"

namespace vantrel {

void NewRecordScript::NewRecordSound() {
  GameScript* race = GameScript::_game_script;
  if (race && race->_player_audio_script) race->_player_audio_script->RopeHitSound(1.0f);
}

VANTREL_REGISTER_COMPONENT(NewRecordScript, [](auto& t) {
  t.Method("NewRecordSound", &NewRecordScript::NewRecordSound);
});

}  // namespace vantrel
