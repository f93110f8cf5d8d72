#pragma once

namespace vantrel {

// A tab panel of the main menu whose content is redrawn each time its tab is selected.
struct ITabPanel {
  virtual ~ITabPanel() = default;
  virtual void Run() = 0;
};

}  // namespace vantrel
