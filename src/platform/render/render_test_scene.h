#pragma once

namespace vantrel {

class SceneManager;

// The development scene "RenderTest": one of each kind of drawing (sprites from SVG and PNG,
// a turning mesh, sprite shapes, a trail, world text, a render target, a screen capture,
// materials, and interface images and text), with music and a coin sound on Space or a click.
void RegisterRenderTestScene(SceneManager& scenes);

}  // namespace vantrel
