// The drawing components as scene files and animations name them.
#include "platform/reflection/color_codec.h"
#include "platform/reflection/component_registry.h"
#include "platform/reflection/resource_codecs.h"
#include "platform/render/camera.h"
#include "platform/render/mesh_renderer.h"
#include "platform/render/sprite_renderer.h"
#include "platform/render/sprite_shape_renderer.h"
#include "platform/render/text_label.h"
#include "platform/render/trail_renderer.h"

namespace vantrel {

// Ties text names to member pointers, so that a value stored under a name finds its way into the
// matching member. RendererComponent lists the sorting, colour and material fields once; the
// sprite, text, trail, mesh and shape renderers pull them in as their base and add their own,
// while Camera has no such base. Stored data refers to the quoted names, so changing one cuts off
// data saved under it, whereas a member can be renamed here without touching that data.
VANTREL_REGISTER_COMPONENT(RendererComponent, [](auto& t) {
  t.Field("sorting_layer", &RendererComponent::sorting_layer)
      .Field("sorting_order", &RendererComponent::sorting_order)
      .Field("color", &RendererComponent::color)
      .Field("material", &RendererComponent::material);
});

VANTREL_REGISTER_COMPONENT(SpriteRenderer, [](auto& t) {
  // The type of t is generic, so the template keyword is needed for the compiler to read Base<...>
  // as a template call and not as a comparison.
  t.template Base<RendererComponent>()
      .Field("sprite", &SpriteRenderer::sprite)
      .Field("flip_x", &SpriteRenderer::flip_x)
      .Field("flip_y", &SpriteRenderer::flip_y);
});

VANTREL_REGISTER_COMPONENT(TextLabel, [](auto& t) {
  t.template Base<RendererComponent>()
      .Field("text", &TextLabel::text)
      .Field("size", &TextLabel::size)
      .Field("outline_color", &TextLabel::outline_color)
      .Field("outline_width", &TextLabel::outline_width)
      .Field("align", &TextLabel::align);
});

VANTREL_REGISTER_COMPONENT(TrailRenderer, [](auto& t) {
  t.template Base<RendererComponent>()
      .Field("time", &TrailRenderer::time)
      .Field("start_width", &TrailRenderer::start_width)
      .Field("end_width", &TrailRenderer::end_width)
      .Field("start_color", &TrailRenderer::start_color)
      .Field("end_color", &TrailRenderer::end_color)
      .Field("min_vertex_distance", &TrailRenderer::min_vertex_distance)
      .Field("emitting", &TrailRenderer::emitting)
      .Field("texture", &TrailRenderer::texture);
});

VANTREL_REGISTER_COMPONENT(MeshRenderer, [](auto& t) {
  // The mesh itself has no name here; code fills it, as the render test scene does in its Update.
  t.template Base<RendererComponent>().Field("texture", &MeshRenderer::texture);
});

VANTREL_REGISTER_COMPONENT(SpriteShapeRenderer, [](auto& t) {
  t.template Base<RendererComponent>()
      .Field("edge_sprite", &SpriteShapeRenderer::edge_sprite)
      .Field("fill_texture", &SpriteShapeRenderer::fill_texture)
      .Field("fill_pixels_per_unit", &SpriteShapeRenderer::fill_pixels_per_unit)
      .Field("edge_height", &SpriteShapeRenderer::edge_height)
      .Field("steps_per_curve", &SpriteShapeRenderer::steps_per_curve)
      .Field("draw_edge", &SpriteShapeRenderer::draw_edge)
      .Field("draw_fill", &SpriteShapeRenderer::draw_fill);
});

// The target texture has no name here, so a camera that draws into a texture gets it from code.
VANTREL_REGISTER_COMPONENT(Camera, [](auto& t) {
  t.Field("orthographic_size", &Camera::orthographic_size)
      .Field("depth", &Camera::depth)
      .Field("clear", &Camera::clear)
      .Field("background_color", &Camera::background_color);
});

}  // namespace vantrel
