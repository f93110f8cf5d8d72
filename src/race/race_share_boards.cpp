/*
 * Builds the boards' parts for sharing the race picture and the run's link, and keeps the share
 * board arranged. PreviewBox and SavedNote make the pieces that the result, pause and other boards
 * have in common, and each Build function then places them for its own board. The parts find each
 * other by child name, so a renamed child must be renamed in the lookups as well. The buttons only
 * call GameScript, and several parts start inactive until they are wanted.
 */
#include "race/race_share_boards.h"

#include <algorithm>

#include "capture/gif_preview_script.h"
#include "platform/game_object.h"
#include "platform/reflection/component_registry.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/text.h"
#include "race/game_script.h"
#include "race/race_ui_parts.h"

namespace vantrel {

using namespace race_ui;

namespace {

constexpr float SHARE_BOARD_WIDTH = 500.0f;
constexpr float PAUSE_PREVIEW_WIDTH = 560.0f;
constexpr float PAUSE_MENU_SHIFT = 300.0f;  // the menu's middle, right of the screen's middle
constexpr float BUTTON_HEIGHT = 86.0f;

// A framed box whose picture fills its top (GifPreviewScript keeps the shape) with the "making
// the GIF" note in its place during an export.
GameObject& PreviewBox(GameObject& parent, Vec2 anchor, Vec2 position, float width, Vec2 pivot) {
  // The height starts at 0.7 of the width, 350 units for a width of 500.
  GameObject& box = Element(parent, "GifPreview", anchor, position, {width, width * 0.7f}, pivot);
  SlicedPicture(box, PANEL);
  box.AddComponent<GifPreviewScript>();
  GameObject& picture = box.CreateChild("GifImage");
  RectTransform& rect = picture.AddComponent<RectTransform>();
  // The picture takes the top FRAME_RATIO of the box and the caption the band below it, so both
  // must use the same ratio to meet without overlapping.
  rect.anchor_min = {0.0f, 1.0f - GifPreviewScript::FRAME_RATIO};
  rect.anchor_max = {1.0f, 1.0f};
  // Inside the frame's rim.
  rect.anchored_position = {0.0f, -6.0f};
  // The anchors span an area here, so this is a change to its size: 24 units narrower and 18
  // lower.
  rect.size_delta = {-24.0f, -18.0f};
  Picture(picture, nullptr).color = Color::White();
  picture.SetActive(false);
  // The frame's lower band names what plays above it.
  GameObject& caption = box.CreateChild("Caption");
  RectTransform& band = caption.AddComponent<RectTransform>();
  band.anchor_min = {0.0f, 0.0f};
  band.anchor_max = {1.0f, 1.0f - GifPreviewScript::FRAME_RATIO};
  band.size_delta = {0.0f, 0.0f};
  Text& words = Label(caption, "THE LAST SECONDS OF YOUR RACE", 22.0f);
  words.color = LIGHT;
  // Made after the picture and the caption, so it is drawn over them.
  GameObject& loading = FullScreen(box, "Loading");
  LabelChild(loading, "Text", {0.5f, 0.6f}, {0, 0}, {width - 40.0f, 80.0f}, 34.0f, "Making the GIF",
             LIGHT);
  loading.SetActive(false);
  return box;
}

// The text that says where the picture went, and the button that shows that folder.
void SavedNote(GameObject& parent, Vec2 at, float width) {
  // The position given here is provisional: ShareBoardLayout stacks the note on the share board,
  // and the two preview builders anchor it again below their box.
  GameObject& saved = Element(parent, "Saved", {0.5f, 1.0f}, at, {width, 104.0f});
  SlicedPicture(saved, ROW);
  GameObject& words = FullScreen(saved, "Text");
  if (auto* rect = words.GetComponent<RectTransform>()) rect->size_delta = {-28.0f, -12.0f};
  Text& text = Label(words, "", 24.0f);
  text.wrap = true;
  text.color = LIGHT;
  saved.SetActive(false);
}

}  // namespace

// Walks down from the preview's lower edge and gives each active item its own height plus a gap of
// 10. Under a preview 350 high the share button sits at -366 and, being 86 high, leaves the next
// item at -462. Inactive items take no room, so showing "Saved" pushes "OpenFolder" down.
void ShareBoardLayout::LateUpdate() {
  GameObject& board = game_object();
  GameObject* preview = board.FindChild("GifPreview");
  auto* preview_rect = preview ? preview->GetComponent<RectTransform>() : nullptr;
  float y = -(preview_rect ? preview_rect->size_delta.y : 0.0f) - 16.0f;
  for (const char* name : {"ShareButton", "Saved", "OpenFolder"}) {
    GameObject* o = board.FindChild(name);
    auto* rect = o ? o->GetComponent<RectTransform>() : nullptr;
    if (!rect || !o->active_self()) continue;
    // RaceButton anchors to the parent's middle, so the anchor and pivot go to the top centre
    // before y can count from the board's top.
    rect->anchor_min = rect->anchor_max = {0.5f, 1.0f};
    rect->pivot = {0.5f, 1.0f};
    rect->anchored_position = {0.0f, y};
    y -= rect->size_delta.y + 10.0f;
  }
  // The board shrinks with the result board on narrow screens.
  GameObject* root = board.parent();
  auto* screen = root ? root->GetComponent<RectTransform>() : nullptr;
  float width = screen ? screen->rect().size.x : 0.0f;
  // A width of 1920 gives 1, 1600 gives about 0.81, and 1404 or less stays at 0.7. A width of
  // zero, as when there is no parent rectangle, keeps full size instead of the smallest.
  float scale = width > 0.0f ? std::clamp((width - 200.0f) / 1720.0f, 0.7f, 1.0f) : 1.0f;
  board.transform().local_scale = {scale, scale};
}

void BuildShareBoard(GameObject& podium_root) {
  GameObject& board = Element(podium_root, "ShareBoard", {0.0f, 1.0f}, {60.0f, -170.0f},
                              {SHARE_BOARD_WIDTH, 600.0f}, {0.0f, 1.0f});
  board.AddComponent<ShareBoardLayout>();
  PreviewBox(board, {0.5f, 1.0f}, {0.0f, 0.0f}, SHARE_BOARD_WIDTH, {0.5f, 1.0f});
  RaceButton(board, "ShareButton", "SHARE GIF", "UI/Race/button_green", {0, 0},
             {360.0f, BUTTON_HEIGHT}, [](GameScript& race) { race.ShareGif(); });
  SavedNote(board, {0.0f, 0.0f}, SHARE_BOARD_WIDTH);
  // Starts inactive like the saved note, so at first the layout has only the share button to
  // place.
  RaceButton(board, "OpenFolder", "Open folder", "UI/Race/button_green", {0, 0}, {300.0f, 70.0f},
             [](GameScript& race) { race.OpenSharedPictureFolder(); })
      .SetActive(false);
}

void BuildRunLinkShare(GameObject& time_board) {
  // Beside "New record!", at the board's lower right; the note moves left to make room.
  if (GameObject* record = time_board.FindChild("NewRecord")) {
    Place(*record, {0.0f, 1.0f}, {0.0f, 0.5f}, {40.0f, -184.0f}, {280.0f, 60.0f});
    if (Text* t = record->GetComponent<Text>()) t->align = Text::Align::Left;
  }
  GameObject& button =
      RaceButton(time_board, "ShareButton", "Share run", "UI/Race/button_green", {0, 0},
                 {200.0f, 60.0f}, [](GameScript& race) { race.ShareButtonClicked(); });
  // Replaces the middle anchor RaceButton gave it: the button now hangs from the right edge, on
  // the same line, -184, as the record note.
  Place(button, {1.0f, 1.0f}, {1.0f, 0.5f}, {-30.0f, -184.0f}, {200.0f, 60.0f});
  button.SetActive(false);
  GameObject& note = Element(time_board, "ShareLinkText", {0.5f, 1.0f}, {0, -184.0f}, {500, 50});
  Text& text = Label(note, "", 26.0f);
  text.color = LIGHT;
  note.SetActive(false);
}

void BuildPausePreview(GameObject& pause_board) {
  // Left of the menu (720 wide, moved right), a gap between them.
  float x = PAUSE_MENU_SHIFT - 360.0f - 40.0f - PAUSE_PREVIEW_WIDTH / 2.0f;
  // With the menu's middle at 300 its left edge is at -60. The gap of 40 and half the preview's
  // 560 put x at -380, so the box spans -660 to -100.
  GameObject& box =
      PreviewBox(pause_board, {0.5f, 0.5f}, {x, 0.0f}, PAUSE_PREVIEW_WIDTH, {0.5f, 0.5f});
  // Drawn first: the menu and the question to leave come over it.
  box.SetSiblingIndex(0);
  GameObject& button = RaceButton(box, "ShareButton", "SHARE GIF", "UI/Race/button_green", {0, 0},
                                  {320.0f, 70.0f}, [](GameScript& race) { race.ShareGif(); });
  Place(button, {0.5f, 0.0f}, {0.5f, 0.5f}, {0.0f, 48.0f}, {320.0f, 70.0f});
  // The button takes the band the caption would have.
  box.FindChild("Caption")->SetActive(false);
  SavedNote(box, {0.0f, 0.0f}, PAUSE_PREVIEW_WIDTH);
  // The anchor on the box's lower edge and the pivot on the note's top hang the note 10 units
  // below the box.
  if (auto* rect = box.FindChild("Saved")->GetComponent<RectTransform>()) {
    rect->anchor_min = rect->anchor_max = {0.5f, 0.0f};
    rect->pivot = {0.5f, 1.0f};
    rect->anchored_position = {0.0f, -10.0f};
  }
  box.SetActive(false);
}

void BuildBoardPreview(GameObject& board, float panel_width,
                       std::function<void(GameScript&)> share) {
  // Left of the panel centred on the board, inside a 4:3 screen.
  constexpr float WIDTH = 280.0f;
  // A panel 700 wide gives x = -350 - 16 - 140 = -506, so the box ends 16 units short of the
  // panel's left edge. The box is left active here, unlike the pause preview.
  GameObject& box =
      PreviewBox(board, {0.5f, 0.5f}, {-panel_width / 2.0f - 16.0f - WIDTH / 2.0f, 60.0f}, WIDTH,
                 {0.5f, 0.5f});
  box.FindChild("Caption")->SetActive(false);
  GameObject& button = RaceButton(box, "ShareButton", "SHARE GIF", "UI/Race/button_green", {0, 0},
                                  {220.0f, 56.0f}, std::move(share));
  Place(button, {0.5f, 0.0f}, {0.5f, 0.5f}, {0.0f, 36.0f}, {220.0f, 56.0f});
  SavedNote(box, {0.0f, 0.0f}, WIDTH);
  if (auto* rect = box.FindChild("Saved")->GetComponent<RectTransform>()) {
    rect->anchor_min = rect->anchor_max = {0.5f, 0.0f};
    rect->pivot = {0.5f, 1.0f};
    rect->anchored_position = {0.0f, -10.0f};
    // The note is only 280 wide here, so its text wraps onto more lines and needs more than the
    // usual 104.
    rect->size_delta.y = 130.0f;
  }
}

// The menu and the preview change together: without a preview the menu returns to the middle,
// since the shift only exists to make room. Either child may be absent.
void LayOutPauseBoard(GameObject& pause_board, bool with_preview) {
  GameObject* menu = pause_board.FindChild("PauseMenu");
  GameObject* box = pause_board.FindChild("GifPreview");
  if (auto* rect = menu ? menu->GetComponent<RectTransform>() : nullptr) {
    rect->anchored_position.x = with_preview ? PAUSE_MENU_SHIFT : 0.0f;
  }
  if (box) box->SetActive(with_preview);
}

void BuildUploadNote(GameObject& uploading_run) {
  Label(Element(uploading_run, "Text", {0.5f, 0.0f}, {0, 200}, {900, 80}), "Uploading your run...",
        44);
}

VANTREL_REGISTER_COMPONENT(ShareBoardLayout, [](auto&) {});

}  // namespace vantrel
