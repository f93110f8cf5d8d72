#pragma once

namespace vantrel {

class GameObject;

// The tutorial's pieces of the race interface, hidden until the tutorial shows them:
// "TutorialFade", the dimming shown while the world waits for the player, with a line saying
// what to press (built before the controls, so it lies under them)...
void BuildTutorialFade(GameObject& canvas);
// ...and "TutorialMonolog", the mentor's speech bubble with its OK button.
void BuildTutorialBoards(GameObject& canvas);

}  // namespace vantrel
