#pragma once

#include <memory>
#include <string>

namespace vantrel {

class App;
class Texture;

// The last drawn frame as a texture, for the swipe into a race and the race picture. Null with
// the reason when there is nothing to capture (no renderer yet).
std::shared_ptr<Texture> CaptureScreen(App& app, std::string* error);
// Sets every pixel's alpha to 1.
void MakeOpaque(Texture& texture);

}  // namespace vantrel
