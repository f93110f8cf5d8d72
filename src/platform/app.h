#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/analytics.h"
#include "platform/animation/animation_library.h"
#include "platform/audio_listener.h"
#include "platform/engine_system.h"
#include "platform/files.h"
#include "platform/main_thread_queue.h"
#include "platform/net/dynamic_links.h"
#include "platform/preference_store.h"
#include "platform/scene_manager.h"
#include "platform/settings.h"
#include "platform/system_services.h"
#include "platform/time.h"

namespace vantrel {

class Audio;
class Input;
class Renderer;
class Resources;
class Window;

struct AppOptions {
  bool headless = false;           // no window; a virtual clock of headless_frame_time a frame
  std::filesystem::path data_dir;  // empty: the user's data folder
  std::int64_t max_frames = -1;    // stop after this many frames; -1 runs until Quit
  double headless_frame_time = 1.0 / 60.0;
  // Headless: false draws only the frame a screenshot takes, for runs that never look at the
  // screen (benchmarks of the logic, tests of the rules) and would spend most of their time
  // drawing.
  bool draw_headless_frames = true;
  bool log = false;  // keep the diagnostic log on in release builds
  // No threads of the engine's own (no audio device, preferences written on the main thread),
  // so the process can copy itself with fork() and go on in the copy.
  bool forkable = false;
  std::string title = "Vantrel";
  int window_width = 1280;
  int window_height = 720;
  std::vector<std::filesystem::path> asset_roots;  // empty: DefaultAssetRoots()
};

// The engine root: owns the clocks, the scenes, the folders, the preference store, the settings,
// the main-thread queue and the engine systems, and runs the loop. Each frame:
//
//   Engine systems' BeginFrame (events, input);
//   Clocks: real frame time (virtual in headless mode) capped at MAX_FRAME_TIME, scaled by
//      time_scale into the fixed-step accumulator;
//   While the accumulator holds a fixed step (at most MAX_FIXED_STEPS_PER_FRAME): pending
//      Starts, FixedUpdate, systems' FixedStep (physics), fixed clock + 1 step;
//   Main-thread queue, pending Starts, Update, routines, LateUpdate;
//   Systems' Render, then the routines waiting for the end of the frame;
//   Deferred destruction and scene changes, systems' EndFrame, preference autosave.
class App {
 public:
  explicit App(AppOptions options);
  ~App();
  App(const App&) = delete;
  App& operator=(const App&) = delete;

  // Opens the window (not in headless mode) and moves drawing to it. False with a readable
  // reason when there is no display or SDL cannot start.
  bool OpenWindow(std::string* error);

  // Runs frames until Quit or max_frames; returns the exit code.
  int Run();
  void RunFrame();
  void RunFrames(std::int64_t count);
  void Quit(int exit_code = 0);
  bool quitting() const { return _quit; }
  // Background or foreground: tells every component and saves the store when leaving.
  void NotifyPause(bool paused);

  // Ends Run at the next frame on SIGINT or SIGTERM, so the store is saved on the way out.
  static void InstallSignalHandlers();

  // May be called at any time, also from inside a hook (the loop indexes its list, so a system
  // added there is called in that same pass, after the others).
  template <class T>
  T& AddSystem(std::unique_ptr<T> system) {
    T& s = *system;
    _systems.push_back(std::move(system));
    return s;
  }
  // The first registered system of type T, or null.
  template <class T>
  T* FindSystem() const {
    for (const auto& s : _systems) {
      if (auto* t = dynamic_cast<T*>(s.get())) return t;
    }
    return nullptr;
  }

  const AppOptions& options() const { return _options; }
  bool headless() const { return _options.headless; }
  Time& time() { return _time; }
  const Time& time() const { return _time; }
  SceneManager& scenes() { return *_scenes; }
  MainThreadQueue& main_thread() { return _main_thread; }
  PreferenceStore& prefs() { return *_prefs; }
  Files& files() { return _files; }
  Settings& settings() { return _settings; }
  AudioListener& audio_listener() { return _audio_listener; }
  SystemServices& system() { return _system; }
  AnalyticsService& analytics() { return *_analytics; }
  void set_analytics(std::unique_ptr<AnalyticsService> service) { _analytics = std::move(service); }
  // Links that open the game, held until the game's deep-link handler takes them.
  ReceivedLinks& received_links() { return _received_links; }
  Window* window() { return _window; }
  // The media services, there in every mode: headless, the renderer draws into memory and the
  // audio is silent.
  Renderer& renderer() { return *_renderer; }
  const Renderer& renderer() const { return *_renderer; }
  Input& input() { return *_input; }
  Audio& audio() { return *_audio; }
  Resources& resources() { return *_resources; }
  // The folders assets are read from (DefaultAssetRoots unless the options name others).
  const std::vector<std::filesystem::path>& asset_roots() const { return _asset_roots; }
  AnimationLibrary& animations() { return *_animations; }

  void SetTargetFrameRate(int frames_per_second) { _target_frame_rate = frames_per_second; }
  int target_frame_rate() const { return _target_frame_rate; }

  static constexpr int MAX_FIXED_STEPS_PER_FRAME = 15;

 private:
  void AdvanceClocks();
  void RunFixedSteps();
  double WallSeconds() const;
  void WaitForFrameTime(double frame_start);

  AppOptions _options;
  Time _time;
  Files _files;
  Settings _settings;
  MainThreadQueue _main_thread;
  AudioListener _audio_listener;
  SystemServices _system;
  std::unique_ptr<AnalyticsService> _analytics;
  ReceivedLinks _received_links;
  std::vector<std::filesystem::path> _asset_roots;
  std::unique_ptr<AnimationLibrary> _animations;
  std::unique_ptr<PreferenceStore> _prefs;
  std::unique_ptr<SceneManager> _scenes;
  std::vector<std::unique_ptr<EngineSystem>> _systems;
  Window* _window = nullptr;      // owned in _systems
  Input* _input = nullptr;        // owned in _systems
  Audio* _audio = nullptr;        // owned in _systems
  Renderer* _renderer = nullptr;  // owned in _systems
  std::unique_ptr<Resources> _resources;
  double _fixed_accumulator = 0.0;
  double _start_wall = 0.0;
  double _last_frame_wall = 0.0;
  int _target_frame_rate = 60;
  bool _quit = false;
  int _exit_code = 0;
};

}  // namespace vantrel
