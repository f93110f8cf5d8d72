#pragma once

// What each of the tutorial's numbered steps is, apart from what it does: which calls make it
// act, which wait for the rope button, and which marks the tutorial's own throws and releases
// are tied to.
namespace vantrel::tutorial_steps {

// The world holds still in these steps until the rope button is pressed anew.
constexpr bool WaitsForPress(int step) {
  return step == 10 || step == 13 || step == 16 || step == 19 || step == 22 || step == 25 ||
         step == 28 || step == 31;
}

// A waiting step acts on control events only; step 27 (holding right) on both; every other step
// on fixed steps only.
constexpr bool ActsOn(int step, bool fixed_step) {
  if (step == 27) return true;
  return WaitsForPress(step) ? !fixed_step : fixed_step;
}

// The steps where the tutorial holds the rope button, and the mark that ends the hold.
constexpr const char* HoldMark(int step) {
  switch (step) {
    case 11:
      return "Tutorial3";
    case 14:
      return "Tutorial4";
    case 17:
      return "Tutorial5";
    case 20:
      return "Tutorial6";
    case 23:
      return "Tutorial7";
    case 29:
      return "Tutorial82";
    default:
      return nullptr;
  }
}

// The steps after a hold: the button is let go, and one unit past the mark the world waits.
constexpr const char* LetGoMark(int step) {
  if (step == 30) return "Tutorial82";
  return step >= 12 && step <= 24 && (step - 12) % 3 == 0 ? HoldMark(step - 1) : nullptr;
}

// Steps in which the tutorial steers a throw or the swing: a hard knock neither shakes the
// camera nor raises dust.
constexpr bool QuietImpact(int step) {
  return step == 14 || step == 20 || step == 26 || step == 27 || step == 29 || step == 32;
}

}  // namespace vantrel::tutorial_steps
