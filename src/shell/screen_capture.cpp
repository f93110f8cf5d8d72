#include "shell/screen_capture.h"

#include "platform/app.h"
#include "platform/render/renderer.h"
#include "platform/render/texture.h"

namespace vantrel {

std::shared_ptr<Texture> CaptureScreen(App& app, std::string* error) {
  return app.renderer().CaptureScreen(error);
}

void MakeOpaque(Texture& texture) {
  Image* pixels = texture.pixels();
  if (!pixels) return;  // only captures keep their pixels; others are opaque already or shared
  for (std::size_t i = 3; i < pixels->rgba.size(); i += 4)
    pixels->rgba[i] = 255;
  texture.Apply();
}

}  // namespace vantrel
