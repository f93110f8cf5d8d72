#pragma once

#include <string>
#include <string_view>

#include "platform/animation/animator.h"
#include "platform/game_object.h"
#include "platform/ui/graphic.h"
#include "platform/ui/text.h"
#include "shell/game_audio_script.h"
#include "shell/game_data.h"

namespace vantrel::panel {

// Small steps the social panels take on the objects they find by path; each does nothing for a
// missing object, so a panel built without one part still works.
inline void Show(GameObject* o, bool shown) {
  if (o) o->SetActive(shown);
}
inline void SetText(GameObject* o, std::string_view text) {
  if (Text* t = o ? o->GetComponent<Text>() : nullptr) t->text = std::string(text);
}
inline void SetSprite(GameObject* o, std::string_view sprite) {
  if (UIImage* image = o ? o->GetComponent<UIImage>() : nullptr)
    image->sprite = std::string(sprite);
}
inline void Trigger(GameObject* o, const char* trigger) {
  if (Animator* a = o ? o->GetComponent<Animator>() : nullptr) a->SetTrigger(trigger);
}
inline void Sound(void (GameAudioScript::*play)()) {
  GameData* g = GameData::game_data;
  if (g && g->_audio_script) (g->_audio_script->*play)();
}
inline void Popup() {
  Sound(&GameAudioScript::Popup);
}
inline void ErrorSound() {
  Sound(&GameAudioScript::Error);
}
// The game-wide dialog; with the error sound when error is set.
inline void Dialog(std::string_view message, bool error) {
  if (GameData* g = GameData::game_data) g->OpenDialogBox(message, error);
}

}  // namespace vantrel::panel
