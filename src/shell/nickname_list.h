#pragma once

#include <array>
#include <string_view>

namespace vantrel {

// Default player names. A first start picks one; a player still carrying one of these is
// addressed without a name in notifications.
struct NicknameList {
  static const std::array<std::string_view, 103> Nicknames;
  static bool IsDefaultName(std::string_view name);
};

}  // namespace vantrel
