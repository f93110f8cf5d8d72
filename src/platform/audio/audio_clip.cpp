/*
 * Frees the clip's mixer handles before its bytes, which a stream reads from, are destroyed.
 */
#include "platform/audio/audio_clip.h"

#include <SDL_mixer.h>

namespace vantrel {

AudioClip::~AudioClip() {
  if (_chunk) Mix_FreeChunk(_chunk);
  if (_music) Mix_FreeMusic(_music);
}

}  // namespace vantrel
