#pragma once

namespace vantrel {

class GameObject;
class Scene;

// The race's interface on the scene's main canvas, laid out for a screen 1080 units high (the
// canvas matches the height, so a 4:3, 16:9 or 21:9 window only changes the width): the
// joystick bottom left with its larger touch area, the rope button bottom right, "Pause" and the
// live place top left, the money bar top right, the place popups, "Ready", the countdown, the
// minimal pause board, and the placeholders the later boards fill. Every object the race looks
// up by name is here.
void BuildRaceInterface(GameObject& canvas);

// The layer the coin and gem icons fly on, above the race's interface: a canvas of its own
// with `icons` hidden icons.
GameObject& BuildFlyingCoins(Scene& scene, int icons);

}  // namespace vantrel
