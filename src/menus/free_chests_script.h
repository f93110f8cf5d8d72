#pragma once

#include <cstdint>

#include "platform/component.h"

namespace vantrel {

// The free chests button of the play tab: a wooden chest every four hours on the server's
// clock, up to two saved up. While one is ready the button shows "OpenNowText" (and a second
// chest when two are); otherwise it is dimmed with the time to the next one in "NextInText".
class FreeChestsScript : public Component {
 public:
  static constexpr float DIMMED = 0.5f;

  void OpenFreeChests();

 protected:
  void Update() override;

 private:
  void SetAlpha(const char* child, float alpha);
};

}  // namespace vantrel
