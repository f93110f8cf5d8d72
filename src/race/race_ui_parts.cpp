/*
 * Builds the race interface from small steps that rest on each other. Element creates a child and
 * has Place position it, Picture and Label add one graphic to an object, and LabelChild and
 * RaceButton combine these. Each returns a reference, so a caller can adjust the result
 * afterwards.
 */
#include "race/race_ui_parts.h"

#include "platform/game_object.h"
#include "platform/ui/controls.h"
#include "platform/ui/rect_transform.h"
#include "race/game_script.h"

namespace vantrel::race_ui {

// An existing RectTransform is reused, so this can be called again to move an element, as the
// share boards do with their buttons.
RectTransform& Place(GameObject& o, Vec2 anchor, Vec2 pivot, Vec2 position, Vec2 size) {
  auto* rt = o.GetComponent<RectTransform>();
  if (!rt) rt = &o.AddComponent<RectTransform>();
  // With both anchors on one point, size_delta is the element's own size and not a change to the
  // parent's.
  rt->anchor_min = rt->anchor_max = anchor;
  rt->pivot = pivot;
  rt->anchored_position = position;
  rt->size_delta = size;
  return *rt;
}

GameObject& Element(GameObject& parent, const std::string& name, Vec2 anchor, Vec2 position,
                    Vec2 size, Vec2 pivot) {
  GameObject& o = parent.CreateChild(name);
  Place(o, anchor, pivot, position, size);
  return o;
}

GameObject& FullScreen(GameObject& parent, const std::string& name) {
  GameObject& o = parent.CreateChild(name);
  o.AddComponent<RectTransform>().Stretch();
  return o;
}

GameObject& Hidden(GameObject& parent, const std::string& name) {
  GameObject& o = parent.CreateChild(name);
  o.SetActive(false);
  return o;
}

UIImage& Picture(GameObject& o, const char* sprite, bool takes_touches) {
  auto& image = o.AddComponent<UIImage>();
  // Null is accepted for a plain coloured area, such as the tutorial's dimming.
  image.sprite = sprite ? sprite : "";
  image.raycast_target = takes_touches;
  return image;
}

UIImage& SlicedPicture(GameObject& o, const char* sprite, bool takes_touches) {
  UIImage& image = Picture(o, sprite, takes_touches);
  image.type = UIImage::Type::Sliced;
  return image;
}

Text& Label(GameObject& o, const std::string& text, float size, Text::Align align, Color color) {
  auto& t = o.AddComponent<Text>();
  t.text = text;
  t.font_size = size;
  t.align = align;
  t.color = color;
  // The outline grows with the letters: size 28 gets a width of 2.
  t.outline_width = size / 14.0f;
  t.outline_color = OUTLINE;
  return t;
}

Text& LabelChild(GameObject& parent, const std::string& name, Vec2 anchor, Vec2 position, Vec2 size,
                 float font_size, const std::string& text, Color color, Text::Align align) {
  GameObject& o = Element(parent, name, anchor, position, size);
  return Label(o, text, font_size, align, color);
}

GameObject& RaceButton(GameObject& parent, const std::string& name, const std::string& word,
                       const char* look, Vec2 position, Vec2 size,
                       std::function<void(GameScript&)> action) {
  GameObject& button = Element(parent, name, {0.5f, 0.5f}, position, size);
  SlicedPicture(button, look, true);
  // The controller is looked up at each click, so a button may be built before the race exists and
  // does nothing without one.
  button.AddComponent<Button>().listeners.push_back([action = std::move(action)] {
    if (GameScript* race = GameScript::_game_script) action(*race);
  });
  // A button 110 high gets letters of size 46.2.
  Label(FullScreen(button, "Text"), word, size.y * 0.42f);
  return button;
}

}  // namespace vantrel::race_ui
