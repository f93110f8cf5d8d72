#pragma once

#include <functional>

#include "platform/component.h"

namespace vantrel {

class GameObject;
class GameScript;

// The race picture's parts of the boards. On the result board's layer: "ShareBoard" at the top
// left with "GifPreview" (the looping picture, "GifImage", and "Loading" during an export),
// "ShareButton", "Saved" (where the picture went) and "OpenFolder".
void BuildShareBoard(GameObject& podium_root);
// On the result board's "TimeBoard": "ShareButton" (the run's link) and "ShareLinkText".
void BuildRunLinkShare(GameObject& time_board);
// On the pause board: "GifPreview" left of the menu, with its own "ShareButton" and "Saved".
void BuildPausePreview(GameObject& pause_board);
// On the endless run's retry board and the bonus run's finish board: "GifPreview" left of the
// board's centred panel `panel_width` wide, with "ShareButton" (calling `share`) and "Saved";
// hidden when the race is not recorded.
void BuildBoardPreview(GameObject& board, float panel_width,
                       std::function<void(GameScript&)> share);
// The pause menu makes room for the preview when the race is recorded.
void LayOutPauseBoard(GameObject& pause_board, bool with_preview);
// The words on "UploadingRun".
void BuildUploadNote(GameObject& uploading_run);

// Stacks the share board's button and notes under the preview, whose height follows the screen.
class ShareBoardLayout : public Component {
 protected:
  void LateUpdate() override;
};

}  // namespace vantrel
