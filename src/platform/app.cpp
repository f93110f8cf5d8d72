/*
 * Owns the engine's services and drives them frame by frame. The constructor builds them in order
 * of need, and the destructor takes them down explicitly rather than leaving it to member order.
 * Run and RunFrames repeat RunFrame until _quit is set, which does not cut short a frame in
 * progress. Within a frame, AdvanceClocks adds scaled time to _fixed_accumulator and RunFixedSteps
 * spends it before the scenes update and the systems draw.
 */
#include "platform/app.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <csignal>
#include <thread>

#include "platform/asset_paths.h"
#include "platform/audio/audio.h"
#include "platform/input/input.h"
#include "platform/log.h"
#include "platform/render/renderer.h"
#include "platform/resources/resources.h"
#include "platform/window.h"

namespace vantrel {

namespace {
std::atomic<bool> g_signal_quit{false};

// A signal can arrive in the middle of anything, so this only sets a flag; RunFrame turns it into
// Quit.
void OnSignal(int) {
  g_signal_quit = true;
}
}  // namespace

App::App(AppOptions options)
    : _options(std::move(options)),
      _files(_options.data_dir),
      _analytics(std::make_unique<LogAnalyticsService>()) {
  if (_options.log) Log::ForceOn();
  _asset_roots = _options.asset_roots.empty() ? DefaultAssetRoots() : _options.asset_roots;
  _animations = std::make_unique<AnimationLibrary>(_asset_roots);
  _prefs = std::make_unique<PreferenceStore>(_files.persistent_data_path(), !_options.forkable);
  _scenes = std::make_unique<SceneManager>(*this);
  // Input first: its BeginFrame starts the frame's state before the window adds events.
  _input = &AddSystem(std::make_unique<Input>());
  _renderer = &AddSystem(std::make_unique<Renderer>(_options.window_width, _options.window_height));
  _audio = &AddSystem(std::make_unique<Audio>(_options.headless, !_options.forkable));
  _resources =
      std::make_unique<Resources>(_renderer->device(), *_audio, _main_thread, _asset_roots);
  // Started last, so the time spent building the services does not count in realtime or the first
  // frame.
  _start_wall = WallSeconds();
  _last_frame_wall = _start_wall;
}

App::~App() {
  // Objects first (their OnDestroy may still write preferences), then the systems, then the store.
  _scenes->Shutdown();
  _scenes.reset();
  _resources.reset();
  // The SDL renderer goes before the window it draws on.
  _renderer->ReleaseDevice();
  _window = nullptr;
  // Newest first; the order in which a vector destroys its elements is not fixed by the language,
  // so it is spelled out.
  while (!_systems.empty())
    _systems.pop_back();
  _prefs->Save();
}

bool App::OpenWindow(std::string* error) {
  if (_options.headless || _window) return true;
  auto window = Window::Open(_options.title, _options.window_width, _options.window_height, error);
  if (!window) return false;
  if (!_renderer->AttachWindow(window->sdl_window(), error)) return false;
  window->set_vsync(_renderer->vsync());
  // The resources were made against the device the renderer had before the window was attached.
  _resources->DeviceChanged();
  _window = &AddSystem(std::move(window));
  return true;
}

void App::InstallSignalHandlers() {
  std::signal(SIGINT, OnSignal);
  std::signal(SIGTERM, OnSignal);
}

double App::WallSeconds() const {
  using namespace std::chrono;
  // Steady, so setting the system clock cannot make a frame time negative.
  return duration<double>(steady_clock::now().time_since_epoch()).count();
}

int App::Run() {
  while (!_quit) {
    double frame_start = WallSeconds();
    RunFrame();
    if (!_options.headless) WaitForFrameTime(frame_start);
  }
  return _exit_code;
}

void App::RunFrames(std::int64_t count) {
  for (std::int64_t i = 0; i < count && !_quit; ++i)
    RunFrame();
}

void App::Quit(int exit_code) {
  // The first call decides: Quit(2) and then Quit(0) still exits with 2.
  if (!_quit) _exit_code = exit_code;
  _quit = true;
}

void App::NotifyPause(bool paused) {
  Log::Line(paused ? "App paused" : "App resumed");
  _scenes->AppPause(paused);
  // Saved after the hooks, so what they wrote is included.
  if (paused) _prefs->Save();
}

void App::AdvanceClocks() {
  double now = WallSeconds();
  double dt = _options.headless ? _options.headless_frame_time : now - _last_frame_wall;
  _last_frame_wall = now;
  // A longer stall is cut here for the game's clocks, while realtime still counts it in full.
  dt = std::clamp(dt, 0.0, Time::MAX_FRAME_TIME);
  _time.frame_count += 1;
  _time.realtime = now - _start_wall;
  _time.unscaled_delta_time = dt;
  _time.unscaled_time += dt;
  // A negative time_scale counts as 0, which stops scaled time and adds nothing to the
  // accumulator.
  double scale = std::max(0.0f, _time.time_scale);
  _time.delta_time = dt * scale;
  _time.time += _time.delta_time;
  _fixed_accumulator += _time.delta_time;
}

void App::RunFixedSteps() {
  // A tiny tolerance so that a frame of exactly one step never misses it to rounding.
  constexpr double kTolerance = 1e-9;
  int steps = 0;
  while (_fixed_accumulator + kTolerance >= Time::FIXED_DELTA_TIME_EXACT) {
    if (steps == MAX_FIXED_STEPS_PER_FRAME) {
      // Too far behind (a long stall): drop the backlog rather than spiral.
      _fixed_accumulator = 0.0;
      break;
    }
    _scenes->RunStarts();
    _time.in_fixed_step = true;
    _scenes->RunFixedUpdate();
    for (std::size_t i = 0; i < _systems.size(); ++i)
      _systems[i]->FixedStep(*this);
    _time.in_fixed_step = false;
    _time.fixed_step_count += 1;
    _fixed_accumulator -= Time::FIXED_DELTA_TIME_EXACT;
    ++steps;
  }
  // The tolerance can leave a hair below zero. The fraction is what remains of a step: 2.5 steps
  // in the accumulator run two and leave 0.5.
  if (_fixed_accumulator < 0.0) _fixed_accumulator = 0.0;
  _time.fixed_step_fraction =
      std::clamp(_fixed_accumulator / Time::FIXED_DELTA_TIME_EXACT, 0.0, 1.0);
}

void App::RunFrame() {
  if (g_signal_quit) Quit(0);
  for (std::size_t i = 0; i < _systems.size(); ++i)
    _systems[i]->BeginFrame(*this);
  AdvanceClocks();
  RunFixedSteps();

  _main_thread.Drain();
  _scenes->RunStarts();
  _scenes->RunUpdate();
  _scenes->ResumeRoutines();
  _scenes->RunLateUpdate();

  for (std::size_t i = 0; i < _systems.size(); ++i)
    _systems[i]->Render(*this);
  _time.in_end_of_frame = true;
  _scenes->ResumeRoutines(true);
  _time.in_end_of_frame = false;

  _scenes->EndFrame();
  for (std::size_t i = 0; i < _systems.size(); ++i)
    _systems[i]->EndFrame(*this);
  _prefs->Tick(_time.realtime);

  // Passes the current code on, so reaching the limit does not change it. The check follows the
  // frame, so a max_frames of 0 still runs one.
  if (_options.max_frames >= 0 && _time.frame_count >= _options.max_frames) Quit(_exit_code);
}

void App::WaitForFrameTime(double frame_start) {
  if (_window && _window->vsync()) return;  // presenting already waits for the display
  if (_target_frame_rate <= 0) return;
  double frame_time = 1.0 / _target_frame_rate;
  // At 60 frames a second a frame has 16.7 ms; one that took 5 ms sleeps for 11.7.
  double left = frame_time - (WallSeconds() - frame_start);
  if (left > 0) std::this_thread::sleep_for(std::chrono::duration<double>(left));
}

}  // namespace vantrel
