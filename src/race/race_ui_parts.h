#pragma once

#include <functional>
#include <string>

#include "platform/render/color.h"
#include "platform/ui/graphic.h"
#include "platform/ui/text.h"
#include "platform/vec2.h"

namespace vantrel {

class GameObject;
class GameScript;
class RectTransform;

// The pieces the race's interface is built from in code, so the controls and every board share
// one look: gold titles, light labels with a dark outline, deep blue panels with a gold rim.
namespace race_ui {

inline constexpr Color GOLD{0.98f, 0.76f, 0.1f, 1.0f};
inline constexpr Color LIGHT{0.86f, 0.89f, 0.97f, 1.0f};
inline constexpr Color OUTLINE{0.05f, 0.06f, 0.12f, 1.0f};
inline constexpr const char* PANEL = "UI/Race/board";
inline constexpr const char* ROW = "UI/Race/row";

// Where an element sits: its anchor on the parent (both corners the same), its pivot, its
// offset from the anchor and its size, in interface units.
RectTransform& Place(GameObject& o, Vec2 anchor, Vec2 pivot, Vec2 position, Vec2 size);
GameObject& Element(GameObject& parent, const std::string& name, Vec2 anchor, Vec2 position,
                    Vec2 size, Vec2 pivot = {0.5f, 0.5f});
GameObject& FullScreen(GameObject& parent, const std::string& name);
GameObject& Hidden(GameObject& parent, const std::string& name);

// A picture; it takes touches only when asked. A sliced one keeps its borders at any size.
UIImage& Picture(GameObject& o, const char* sprite, bool takes_touches = false);
UIImage& SlicedPicture(GameObject& o, const char* sprite, bool takes_touches = false);

// A text with the interface's outline.
Text& Label(GameObject& o, const std::string& text, float size,
            Text::Align align = Text::Align::Center, Color color = Color::White());
// A child that is only a text.
Text& LabelChild(GameObject& parent, const std::string& name, Vec2 anchor, Vec2 position, Vec2 size,
                 float font_size, const std::string& text, Color color = LIGHT,
                 Text::Align align = Text::Align::Center);

// A button with a word on it (`look` a sliced picture) that calls the race controller.
GameObject& RaceButton(GameObject& parent, const std::string& name, const std::string& word,
                       const char* look, Vec2 position, Vec2 size,
                       std::function<void(GameScript&)> action);

}  // namespace race_ui

}  // namespace vantrel
