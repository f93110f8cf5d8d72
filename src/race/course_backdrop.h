#pragma once

#include <memory>
#include <vector>

#include "platform/render/geometry.h"
#include "platform/render/renderer_component.h"
#include "platform/vec2.h"

namespace vantrel {

class Texture;

// Where the view falls on a course backdrop, in the picture's own units with its middle behind
// the course's start: the point behind the middle of the view, and the picture units one world
// unit of the view covers.
struct BackdropWindow {
  Vec2 centre;
  float scale = 1.0f;
};

// A far panorama behind a course that may wander any way. Sideways it follows the camera with
// the parallax of a level's background at depth `dis` (and the same lesser zoom) and repeats
// every `tile` units. Up and down it does so near the start, and less and less the further the
// camera climbs or sinks, so however far the course goes the view never runs past the
// picture's sky or its ground. A view taller than the picture magnifies it to fit.
BackdropWindow CourseBackdropWindow(Vec2 camera, float half_height, Vec2 start, float dis,
                                    float tile);

// The endless run's backdrop: drawn over whatever the camera shows, under the rooms, on every
// drawn frame, from the view being drawn (so the zooms of a retry and the race picture's
// captures show it too). It never touches the race.
class CourseBackdrop : public RendererComponent {
 public:
  std::shared_ptr<Texture> texture;
  float _tile = 40.0f;
  float _DIS = 40.0f;
  Vec2 _start;

  void Draw(DrawContext& context) override;

 private:
  std::vector<WorldVertex> _corners;
};

}  // namespace vantrel
