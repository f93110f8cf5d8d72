#pragma once

struct SDL_Renderer;

namespace vantrel {

// The SDL renderer that textures belong to, shared with every texture it made. Destroying an
// SDL renderer frees its textures, so the renderer clears `sdl` first and a texture that outlives
// it knows not to free itself again.
struct RenderDevice {
  SDL_Renderer* sdl = nullptr;
  // SDL's software renderer: its textures are kept where drawing can read them (see
  // DrawBatch::Copy).
  bool software = false;
};

}  // namespace vantrel
