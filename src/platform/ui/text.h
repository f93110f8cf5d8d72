#pragma once

#include <string>

#include "platform/component.h"

namespace vantrel {

// A line of interface text. Drawing (font, size, colour, outline) comes with the interface layer.
class Text : public Component {
 public:
  std::string text;
};

}  // namespace vantrel
