#pragma once

namespace vantrel {

class SceneManager;

// The game's scenes: every scene file under assets/scenes/ ("MainMenuScene" with the game-wide
// state's object before it), and "MainScene" (every race) and "CreateMapScene" (the map editor)
// built in code where there is no file for them yet.
void RegisterGameScenes(SceneManager& scenes);

}  // namespace vantrel
