#pragma once

namespace vantrel {

class Scene;

// The race scene "MainScene": the game-wide state's object, the race canvas with the controls
// and boards the race looks up, the camera, the player's pieces, the flying coin icons, the
// level container, the ghost slots and the race controller wired to all of them. The catalogue
// level itself is loaded by the controller before its first frame.
void BuildMainScene(Scene& scene);

}  // namespace vantrel
