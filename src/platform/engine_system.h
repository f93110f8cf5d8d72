#pragma once

namespace vantrel {

class App;

// An engine service the loop drives besides the components (window and input, physics, drawing,
// sound). Registered with App::AddSystem; called in registration order within each hook.
class EngineSystem {
 public:
  virtual ~EngineSystem() = default;
  // Start of the frame: poll events, read input.
  virtual void BeginFrame(App&) {}
  // After the components' FixedUpdate, once per fixed step (the physics step goes here).
  virtual void FixedStep(App&) {}
  // After LateUpdate: draw and present.
  virtual void Render(App&) {}
  // After deferred destruction and scene changes.
  virtual void EndFrame(App&) {}
};

}  // namespace vantrel
