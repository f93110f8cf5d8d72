#pragma once

namespace vantrel {

// The two kinds of look a player picks, as SkinData::SkinType names them. It lives here so the
// game-wide helpers (GameData::SkinLeagueRequired) can take one without the skin catalogue.
enum class SkinType { Skin = 0, Hand = 1 };

}  // namespace vantrel
