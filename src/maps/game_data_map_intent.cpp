// A map picture handed to the game by another program or dropped on the window.
#include <filesystem>
#include <optional>
#include <string>

#include "maps/create_map_menu_script.h"
#include "maps/quarlet_file.h"
#include "platform/app.h"
#include "platform/files.h"
#include "platform/log.h"
#include "shell/game_data.h"

namespace vantrel {

void GameData::InitImageIntent(bool /*first_try*/) {
  // On desktop there is no storage permission to ask for, so a first try is the only try.
  Log::Line("InitImageIntent start");
  if (app().prefs().GetInt(PRIVACY_POLICY_AGREED_STRING, 0) == 0) {
    Log::Line("InitImageIntent failed because TOS");
    return;  // the picture waits until the player has accepted
  }
  std::optional<std::filesystem::path> handed = app().system().TakeHandedOverFile();
  if (!handed) return;
  // Our own copy, so the race and the editor never depend on where the picture came from.
  std::filesystem::path copy = app().files().persistent_data_path() / RECEIVED_PICTURE_NAME;
  std::string error;
  if (!Files::Copy(*handed, copy, &error)) {
    Log::Info("InitImageIntent exception={}", error);
    OpenDialogBox("Error opening map image, error=" + error, true);
    return;
  }
  _user_map_path = copy.string();
  if (QuarletFile::IsQuarletPNGFile(copy)) {
    Log::Line("Received QuarletFile");
    _user_map = true;
    _game_mode = GameMode::TimeTrial;
    LoadScene("MainScene");
  } else {
    Log::Line("InitImageIntent end");
    // Any other picture becomes a map in the editor; an open editor takes it at once.
    if (CreateMapMenuScript::_create_map_menu) {
      CreateMapMenuScript::_create_map_menu->SelectedMapFile(copy);
    } else {
      LoadScene("CreateMapScene");
    }
  }
}

}  // namespace vantrel
