#pragma once

namespace vantrel {

class GameObject;
class Scene;

// The game-wide state's object: GameData with its sound object, dialog box and ad curtain.
// Every scene carries one, so any scene can be the first; later copies remove themselves.
GameObject& CreateGameDataObject(Scene& scene);

// The canvas tagged "MainCanvas" with the fade object "Fade" that scene changes go through.
GameObject& CreateMainCanvas(Scene& scene);

}  // namespace vantrel
