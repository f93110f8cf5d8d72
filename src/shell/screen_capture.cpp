#include "shell/screen_capture.h"

namespace vantrel {

std::shared_ptr<Texture> CaptureScreen(App&, std::string* error) {
  if (error) *error = "no renderer to capture from";
  return nullptr;
}

void MakeOpaque(Texture&) {}

}  // namespace vantrel
