#pragma once

#include "platform/component.h"
#include "platform/render/color.h"

namespace vantrel {

class TextLabel;

// World text with a dark outline that stays readable over any level (the names over ghosts).
// The outline fades faster than the text (its alpha is the text's to the fourth power), so a
// fading name loses its outline first. The outline is `pixelSize` screen pixels wide, twice that
// on screens wider or taller than `doubleResolution` when `resolutionDependant` is set.
class OutlinedTextScript : public Component {
 public:
  float pixelSize = 1.0f;
  Color outlineColor = Color::Black();
  bool resolutionDependant = false;
  int doubleResolution = 1024;
  TextLabel* _text = nullptr;
  float _alpha = 1.0f;

  // Takes the text's current look (after its text changed).
  void UpdateName();
  void UpdateAlpha(float alpha);
  // The outline is drawn as part of the text, so nothing moves between layers.
  void UpdateLayer() {}

 protected:
  void Awake() override;

 private:
  float OutlinePixels() const;
};

}  // namespace vantrel
