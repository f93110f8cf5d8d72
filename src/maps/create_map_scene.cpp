// The map editor's scene, built in code: its interface under its own canvas, below the main
// canvas whose fade covers scene changes.
#include <string>

#include "maps/create_map_menu_script.h"
#include "maps/map_editor_view.h"
#include "platform/game_object.h"
#include "platform/scene.h"
#include "platform/ui/canvas.h"
#include "platform/ui/controls.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/text.h"
#include "shell/game_data_object.h"

namespace vantrel {
namespace {

constexpr Color OUTLINE{0.05f, 0.06f, 0.12f, 1.0f};
constexpr float BAR_HEIGHT = 190.0f;  // the controls' strip along the bottom

RectTransform& Anchored(GameObject& o, Vec2 anchor, Vec2 position, Vec2 size) {
  auto& rt = o.AddComponent<RectTransform>();
  rt.anchor_min = rt.anchor_max = anchor;
  rt.anchored_position = position;
  rt.size_delta = size;
  return rt;
}

Text& Words(GameObject& o, const std::string& text, float size) {
  auto& t = o.AddComponent<Text>();
  t.text = text;
  t.font_size = size;
  t.outline_width = size / 14.0f;
  t.outline_color = OUTLINE;
  return t;
}

void EditorButton(GameObject& parent, const std::string& name, const char* look, Vec2 anchor,
                  Vec2 position, void (CreateMapMenuScript::*action)(),
                  CreateMapMenuScript& editor) {
  GameObject& o = parent.CreateChild(name);
  Anchored(o, anchor, position, {300, 120});
  auto& image = o.AddComponent<UIImage>();
  image.sprite = look;
  image.type = UIImage::Type::Sliced;
  o.AddComponent<Button>().listeners.push_back([&editor, action] { (editor.*action)(); });
  GameObject& label = o.CreateChild("Text");
  label.AddComponent<RectTransform>().Stretch();
  Words(label, name, 54);
}

GameObject& Panel(GameObject& parent, const std::string& name, const std::string& text) {
  GameObject& o = parent.CreateChild(name);
  Anchored(o, {0.5f, 0.5f}, {0, BAR_HEIGHT / 2}, {900, 220});
  auto& image = o.AddComponent<UIImage>();
  image.sprite = "UI/Race/board";
  image.type = UIImage::Type::Sliced;
  GameObject& label = o.CreateChild("Text");
  label.AddComponent<RectTransform>().Stretch();
  Words(label, text, 56);
  o.SetActive(false);
  return o;
}

}  // namespace

void BuildCreateMapScene(Scene& scene) {
  CreateGameDataObject(scene);
  GameObject& main_canvas = CreateMainCanvas(scene);

  GameObject& root = scene.CreateObject("CreateMapMenu");
  auto& editor = root.AddComponent<CreateMapMenuScript>();
  GameObject& canvas = scene.CreateObject("CreateMapCanvas");
  canvas.AddComponent<Canvas>().sort_order = 10;
  editor._canvas = &canvas;
  editor._fade_object = main_canvas.FindChild("Fade");

  GameObject& back = canvas.CreateChild("Background");
  back.AddComponent<RectTransform>().Stretch();
  back.AddComponent<UIImage>().color = Color::Bytes(34, 40, 58);

  // The picture's area fills the screen above the controls.
  GameObject& area = canvas.CreateChild("MapImage");
  auto& rt = area.AddComponent<RectTransform>();
  rt.Stretch();
  rt.size_delta = {-60, -(BAR_HEIGHT + 30)};
  rt.anchored_position = {0, BAR_HEIGHT / 2 - 15};
  auto& view = area.AddComponent<MapEditorView>();
  view.color = Color::Bytes(18, 22, 34);
  view.editor = &editor;
  editor._view = &view;

  EditorButton(canvas, "Back", "UI/Race/button_red", {0, 0}, {190, BAR_HEIGHT / 2},
               &CreateMapMenuScript::BackButton, editor);
  EditorButton(canvas, "Share", "UI/Race/button_green", {1, 0}, {-520, BAR_HEIGHT / 2},
               &CreateMapMenuScript::ShareMapButtonClicked, editor);
  EditorButton(canvas, "Play", "UI/Race/button_green", {1, 0}, {-190, BAR_HEIGHT / 2},
               &CreateMapMenuScript::PlayButton, editor);

  // The scale: picture pixels per unit of the race.
  GameObject& slider = canvas.CreateChild("Slider");
  Anchored(slider, {0.5f, 0}, {-120, BAR_HEIGHT / 2 - 20}, {500, 44});
  auto& track = slider.AddComponent<UIImage>();
  track.sprite = "UI/Menu/bar_back";
  track.type = UIImage::Type::Sliced;
  auto& control = slider.AddComponent<Slider>();
  control.min_value = CreateMapMenuScript::MIN_PIXELS_PER_UNIT;
  control.max_value = CreateMapMenuScript::MAX_PIXELS_PER_UNIT;
  control.whole_numbers = true;
  control.value = CreateMapMenuScript::DISPLAY_PIXELS_PER_UNIT;
  GameObject& fill = slider.CreateChild("Fill");
  auto& fill_rect = fill.AddComponent<RectTransform>();
  fill_rect.Stretch();
  auto& fill_image = fill.AddComponent<UIImage>();
  fill_image.sprite = "UI/Menu/bar_fill";
  fill_image.raycast_target = false;
  control.fill_rect = &fill_rect;
  GameObject& knob = slider.CreateChild("Handle");
  auto& knob_rect = knob.AddComponent<RectTransform>();
  knob_rect.anchor_min = {0, 0};
  knob_rect.anchor_max = {0, 1};
  knob_rect.size_delta = {50, 30};
  auto& knob_image = knob.AddComponent<UIImage>();
  knob_image.sprite = "UI/Race/star";
  knob_image.preserve_aspect = true;
  knob_image.raycast_target = false;
  control.handle_rect = &knob_rect;
  editor._slider = &control;
  GameObject& scale = canvas.CreateChild("SliderText");
  Anchored(scale, {0.5f, 0}, {-120, BAR_HEIGHT / 2 + 40}, {500, 50});
  editor._slider_text = &Words(scale, "Scale: 100 px/unit", 38);

  GameObject& message = canvas.CreateChild("Message");
  Anchored(message, {0.5f, 1}, {0, -90}, {1500, 120});
  Text& words = Words(message, "", 40);
  words.wrap = true;
  editor._message = &words;
  message.SetActive(false);

  editor._loading_map = &Panel(canvas, "LoadingMap", "Loading the picture...");
  editor._creating_map = &Panel(canvas, "CreatingMap", "Creating the map...");
  editor._loading_map->SetActive(true);
}

}  // namespace vantrel
