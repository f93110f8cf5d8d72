#pragma once

#include <cstdint>

namespace vantrel {

// The clocks of the loop. Read them through App::time(); only the loop writes them.
//
// - fixed clock: advances by exactly FIXED_DELTA_TIME per fixed step; race logic runs on it.
// - frame clock: scaled frame time (real frame time x time_scale); WaitGameSeconds uses it.
// - unscaled clock: frame time without the scale (virtual in headless mode, so deterministic).
// - real time: the wall clock since start-up, in every mode; WaitRealSeconds and work budgets
//   use it, so a headless run never outruns its own network.
struct Time {
  static constexpr int FIXED_STEPS_PER_SECOND = 60;
  static constexpr double FIXED_DELTA_TIME_EXACT = 1.0 / FIXED_STEPS_PER_SECOND;
  static constexpr float FIXED_DELTA_TIME = 1.0f / FIXED_STEPS_PER_SECOND;
  static constexpr double MAX_FRAME_TIME = 0.25;

  float time_scale = 1.0f;

  double time = 0.0;           // scaled frame clock
  double delta_time = 0.0;     // scaled length of this frame
  double unscaled_time = 0.0;  // unscaled frame clock
  double unscaled_delta_time = 0.0;
  double realtime = 0.0;         // wall clock since start-up
  std::int64_t frame_count = 0;  // drawn frames so far; the current frame's number
  std::int64_t fixed_step_count = 0;
  // How far the frame clock has gone into the next fixed step (0 to 1) once this frame's fixed
  // steps have run: drawing can place moving things between their last two steps.
  double fixed_step_fraction = 0.0;
  bool in_fixed_step = false;    // true while fixed-step handlers and the physics step run
  bool in_end_of_frame = false;  // true during the end-of-frame routine pass

  // Exact: a whole number of steps of an exact rate, never a running sum.
  double fixed_time() const {
    return static_cast<double>(fixed_step_count) * FIXED_DELTA_TIME_EXACT;
  }
  // The step length a handler should integrate with: the fixed step inside it, else the frame's.
  float DeltaTime() const {
    return in_fixed_step ? FIXED_DELTA_TIME : static_cast<float>(delta_time);
  }
};

}  // namespace vantrel
