// The map editor's scene, built in code: its interface under its own canvas, below the main
// canvas whose fade covers scene changes.
#include <string>

#include "maps/create_map_menu_script.h"
#include "maps/map_background.h"
#include "maps/map_editor_view.h"
#include "maps/map_picture_chooser.h"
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

// Gives the object its RectTransform, so call it once per object and before code that reads the
// rect. Both anchors fall on one point, which makes size_delta the real size rather than an inset.
// The position is an offset from that point with y up: {0.5, 1} with {0, -60} lies 60 units below
// the middle of the parent's top edge.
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
  // The outline grows with the font: 56 gives 4 units. It is worked out once here, so a later
  // change of font_size leaves it as it was.
  t.outline_width = size / 14.0f;
  t.outline_color = OUTLINE;
  return t;
}

// The name serves twice, as the object's name and as the label's first text. The label is a child
// called "Text", which BuildCreateMapScene looks up by that name to change its wording.
GameObject& EditorButton(GameObject& parent, const std::string& name, const char* look, Vec2 anchor,
                         Vec2 position, void (CreateMapMenuScript::*action)(),
                         CreateMapMenuScript& editor) {
  GameObject& o = parent.CreateChild(name);
  Anchored(o, anchor, position, {300, 120});
  auto& image = o.AddComponent<UIImage>();
  image.sprite = look;
  image.type = UIImage::Type::Sliced;
  // The member pointer is copied because the parameter ends with this call, while the editor is
  // held by reference and must outlive the button.
  o.AddComponent<Button>().listeners.push_back([&editor, action] { (editor.*action)(); });
  GameObject& label = o.CreateChild("Text");
  label.AddComponent<RectTransform>().Stretch();
  Words(label, name, 54);
  return o;
}

// Raised by half the controls' strip, 95 units, so the board is centred over the space above the
// strip rather than over the whole canvas. It starts hidden, and the caller keeps the returned
// object to show it.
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

// A slider with its track, fill and star knob.
GameObject& EditorSlider(GameObject& parent, const std::string& name, Vec2 anchor, Vec2 position,
                         Vec2 size, float min, float max, float value) {
  GameObject& slider = parent.CreateChild(name);
  Anchored(slider, anchor, position, size);
  auto& track = slider.AddComponent<UIImage>();
  track.sprite = "UI/Menu/bar_back";
  track.type = UIImage::Type::Sliced;
  auto& control = slider.AddComponent<Slider>();
  control.min_value = min;
  control.max_value = max;
  // Both sliders move in steps of one: a pixel per unit for the scale, one level for the
  // tolerance.
  control.whole_numbers = true;
  control.value = value;
  GameObject& fill = slider.CreateChild("Fill");
  auto& fill_rect = fill.AddComponent<RectTransform>();
  fill_rect.Stretch();
  auto& fill_image = fill.AddComponent<UIImage>();
  fill_image.sprite = "UI/Menu/bar_fill";
  // The fill and the knob let the pointer through to the track, whose object carries the Slider.
  fill_image.raycast_target = false;
  // The Slider keeps bare pointers to the rects of its own children, so neither child may be
  // destroyed while the slider is in use.
  control.fill_rect = &fill_rect;
  GameObject& knob = slider.CreateChild("Handle");
  auto& knob_rect = knob.AddComponent<RectTransform>();
  // Anchored to a point across and stretched upwards, so the 50 is a width but the 30 is added to
  // the track's height: a 44 unit track gets a knob 74 units high.
  knob_rect.anchor_min = {0, 0};
  knob_rect.anchor_max = {0, 1};
  knob_rect.size_delta = {50, 30};
  auto& knob_image = knob.AddComponent<UIImage>();
  knob_image.sprite = "UI/Race/star";
  knob_image.preserve_aspect = true;
  knob_image.raycast_target = false;
  control.handle_rect = &knob_rect;
  return slider;
}

// The picture list shown in the map's area while no picture is open.
void BuildPictureChooser(GameObject& area, CreateMapMenuScript& editor) {
  GameObject& panel = area.CreateChild("ChoosePicture");
  panel.AddComponent<RectTransform>().Stretch();
  auto& chooser = panel.AddComponent<MapPictureChooser>();
  GameObject& header = panel.CreateChild("Header");
  Anchored(header, {0.5f, 1}, {0, -60}, {1300, 90});
  Text& header_text = Words(header, "", 44);
  header_text.wrap = true;
  chooser._header = &header_text;
  for (int i = 0; i < MapPictureChooser::ROWS; ++i) {
    GameObject& row = panel.CreateChild("Picture" + std::to_string(i + 1));
    // Rows are 96 units apart and 84 high, leaving a gap of 12: the first is at -170, the second
    // at -266.
    Anchored(row, {0.5f, 1}, {0, -170.0f - i * 96.0f}, {1100, 84});
    auto& image = row.AddComponent<UIImage>();
    image.sprite = "UI/Race/row";
    image.type = UIImage::Type::Sliced;
    // The index is captured by value, as the loop variable changes and then ends. The chooser
    // capture refers to the component itself, so it stays good after this function returns.
    row.AddComponent<Button>().listeners.push_back([&chooser, i] { chooser.Pick(i); });
    GameObject& label = row.CreateChild("Text");
    label.AddComponent<RectTransform>().Stretch();
    GameObject& frame = row.CreateChild("Selection");
    auto& frame_rect = frame.AddComponent<RectTransform>();
    frame_rect.Stretch();
    // On a stretched rect this is extra size, so the frame is 1116 by 100 around a row of 1100 by
    // 84.
    frame_rect.size_delta = {16, 16};
    auto& frame_image = frame.AddComponent<UIImage>();
    frame_image.sprite = "UI/Menu/selection";
    frame_image.type = UIImage::Type::Sliced;
    frame_image.raycast_target = false;
    chooser._frames[i] = &frame;
    chooser._rows[i] = &row;
    chooser._row_texts[i] = &Words(label, "", 36);
    row.SetActive(false);
  }
  GameObject& more = panel.CreateChild("MorePictures");
  // Takes the slot right after the last row, so it follows when ROWS changes.
  Anchored(more, {0.5f, 1}, {0, -170.0f - MapPictureChooser::ROWS * 96.0f}, {360, 84});
  auto& more_image = more.AddComponent<UIImage>();
  more_image.sprite = "UI/Race/button_green";
  more_image.type = UIImage::Type::Sliced;
  more.AddComponent<Button>().listeners.push_back([&chooser] { chooser.MorePictures(); });
  GameObject& more_label = more.CreateChild("Text");
  more_label.AddComponent<RectTransform>().Stretch();
  Words(more_label, "More pictures", 36);
  more.SetActive(false);
  chooser._more = &more;
  editor._chooser = &chooser;
  panel.SetActive(false);
}

}  // namespace

// The editor component comes first because the view and the buttons' listeners are bound to it.
// Its scene pointers are still null at that point and are filled in step by step, so they can't be
// relied on until this function has finished.
void BuildCreateMapScene(Scene& scene) {
  CreateGameDataObject(scene);
  GameObject& main_canvas = CreateMainCanvas(scene);

  GameObject& root = scene.CreateObject("CreateMapMenu");
  auto& editor = root.AddComponent<CreateMapMenuScript>();
  GameObject& canvas = scene.CreateObject("CreateMapCanvas");
  // Has to stay under the main canvas's order, or the editor would be drawn over the fade.
  canvas.AddComponent<Canvas>().sort_order = 10;
  editor._canvas = &canvas;
  editor._fade_object = main_canvas.FindChild("Fade");

  GameObject& back = canvas.CreateChild("Backdrop");
  back.AddComponent<RectTransform>().Stretch();
  back.AddComponent<UIImage>().color = Color::Bytes(34, 40, 58);

  // The picture's area fills the screen above the controls.
  GameObject& area = canvas.CreateChild("MapImage");
  auto& rt = area.AddComponent<RectTransform>();
  rt.Stretch();
  // The rect is stretched, so negative sizes shrink it: 60 narrower and 220 shorter than the
  // canvas. With the shift of 80 below, a canvas 1080 high gives an area from 190, the top of the
  // strip, to 1050.
  rt.size_delta = {-60, -(BAR_HEIGHT + 30)};
  rt.anchored_position = {0, BAR_HEIGHT / 2 - 15};
  auto& view = area.AddComponent<MapEditorView>();
  view.color = Color::Bytes(18, 22, 34);
  view.editor = &editor;
  editor._view = &view;

  EditorButton(canvas, "Back", "UI/Race/button_red", {0, 0}, {190, BAR_HEIGHT / 2},
               &CreateMapMenuScript::BackButton, editor);
  // Controls in this list are shown and hidden together once a picture is open. Back is left out
  // so that the player can leave without one.
  editor._edit_controls.push_back(
      &EditorButton(canvas, "Share", "UI/Race/button_green", {1, 0}, {-520, BAR_HEIGHT / 2},
                    &CreateMapMenuScript::ShareMapButtonClicked, editor));
  editor._edit_controls.push_back(&EditorButton(canvas, "Play", "UI/Race/button_green", {1, 0},
                                                {-190, BAR_HEIGHT / 2},
                                                &CreateMapMenuScript::PlayButton, editor));

  // The scale: picture pixels per unit of the race.
  GameObject& slider = EditorSlider(canvas, "Slider", {0.5f, 0}, {-120, BAR_HEIGHT / 2 - 20},
                                    {500, 44}, CreateMapMenuScript::MIN_PIXELS_PER_UNIT,
                                    CreateMapMenuScript::MAX_PIXELS_PER_UNIT,
                                    CreateMapMenuScript::DISPLAY_PIXELS_PER_UNIT);
  editor._slider = slider.GetComponent<Slider>();
  GameObject& scale = canvas.CreateChild("SliderText");
  Anchored(scale, {0.5f, 0}, {-120, BAR_HEIGHT / 2 + 40}, {500, 50});
  // Matches the slider's opening value, DISPLAY_PIXELS_PER_UNIT, so change the two together.
  editor._slider_text = &Words(scale, "Scale: 100 px/unit", 38);
  editor._edit_controls.push_back(&slider);
  editor._edit_controls.push_back(&scale);

  GameObject& background =
      EditorButton(canvas, "BackgroundButton", "UI/Race/button_green", {1, 1}, {-250, -80},
                   &CreateMapMenuScript::BackgroundButton, editor);
  background.GetComponent<RectTransform>()->size_delta = {420, 100};
  editor._background_text = background.FindChild("Text")->GetComponent<Text>();
  editor._background_text->font_size = 40;
  // Kept apart from the edit controls because it depends on the picture's background and not just
  // on a picture being open.
  editor._background_button = &background;
  background.SetActive(false);
  // How far from the border's colour a pixel may be and still count as background.
  GameObject& tolerance = canvas.CreateChild("Tolerance");
  Anchored(tolerance, {1, 1}, {-250, -190}, {420, 90});
  // A child of the tolerance group, as is its label, so switching the group on or off covers both.
  GameObject& tolerance_slider =
      EditorSlider(tolerance, "ToleranceSlider", {0.5f, 0}, {0, 22}, {400, 40}, 0.0f,
                   CreateMapMenuScript::MAX_TOLERANCE, DEFAULT_BACKGROUND_TOLERANCE);
  editor._tolerance_slider = tolerance_slider.GetComponent<Slider>();
  GameObject& tolerance_label = tolerance.CreateChild("Text");
  Anchored(tolerance_label, {0.5f, 1}, {0, -14}, {420, 40});
  editor._tolerance_text = &Words(tolerance_label, "", 32);
  editor._tolerance = &tolerance;
  tolerance.SetActive(false);

  // Centred 500 units from the left and 920 wide, it spans 40 to 960. The background controls
  // reach 460 in from the right edge, so the two stay apart on canvases wider than 1420.
  GameObject& message = canvas.CreateChild("Message");
  // Left of the background controls on every window shape.
  Anchored(message, {0, 1}, {500, -90}, {920, 120});
  Text& words = Words(message, "", 40);
  words.wrap = true;
  editor._message = &words;
  message.SetActive(false);

  BuildPictureChooser(area, editor);
  editor._loading_map = &Panel(canvas, "LoadingMap", "Loading the picture...");
  editor._creating_map = &Panel(canvas, "CreatingMap", "Creating the map...");
  // Panel hides both boards, and this one is shown again so the scene opens with the loading
  // notice up.
  editor._loading_map->SetActive(true);
}

}  // namespace vantrel
