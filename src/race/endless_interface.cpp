#include "race/endless_interface.h"

#include "platform/animation/animator.h"
#include "platform/game_object.h"
#include "race/game_script.h"
#include "race/race_share_boards.h"
#include "race/race_ui_parts.h"

namespace vantrel {

using namespace race_ui;

namespace {

void BuildRetryBoard(GameObject& run) {
  GameObject& board = FullScreen(run, "RetryBoard");
  Picture(board, nullptr, true).color = {0.02f, 0.024f, 0.047f, 0.6f};
  GameObject& panel = Element(board, "Panel", {0.5f, 0.5f}, {0, 0}, {800, 720});
  SlicedPicture(panel, PANEL);
  Label(Element(panel, "Title", {0.5f, 1}, {0, -85}, {740, 120}), "Time's up!", 96).color = GOLD;
  struct Row {
    const char* name;
    const char* word;
    const char* input;
    float y;
  };
  for (Row row :
       {Row{"ScoreRow", "Rooms", "ScoreInput", 120}, Row{"BestRow", "Best", "BestInput", 0}}) {
    GameObject& line = Element(panel, row.name, {0.5f, 0.5f}, {-70, row.y}, {520, 100});
    SlicedPicture(line, ROW);
    LabelChild(line, "Word", {0, 0.5f}, {150, 0}, {260, 80}, 52, row.word, LIGHT);
    // The numbers live on the board itself, where the race fills them in.
    GameObject& input = Element(board, row.input, {0.5f, 0.5f}, {60, row.y}, {240, 90});
    Label(input, "0", 68, Text::Align::Right).color = GOLD;
  }
  // The rope the score was made with: best scores are kept per rope.
  // On the board itself (the panel is centred on it), where the race finds them.
  GameObject& rope = Element(board, "RopeContainer", {0.5f, 0.5f}, {265, 60}, {150, 220});
  SlicedPicture(rope, ROW);
  Picture(Element(rope, "RopeDisplay", {0.5f, 0.5f}, {0, 0}, {120, 190}), "Rope0/rope0display")
      .preserve_aspect = true;
  GameObject& record = Element(board, "NewRecord", {0.5f, 0.5f}, {0, -100}, {700, 70});
  Label(record, "New record!", 56).color = GOLD;
  record.AddComponent<Animator>().triggers = {"PopAndBack"};
  record.SetActive(false);
  // Retry is the board's first choice: Space, Return and a pad's A press it too.
  RaceButton(panel, "Retry", "Retry", "UI/Race/button_green", {-145, -240}, {300, 110},
             [](GameScript& race) { race.InfinityRetryButton(); });
  RaceButton(panel, "Exit", "Menu", "UI/Race/button_red", {165, -240}, {260, 110},
             [](GameScript& race) { race.InfinityExitButton(); });
  // The race picture's preview beside the panel, with its share button.
  BuildBoardPreview(board, 800.0f, [](GameScript& race) { race.InfinityShareButton(); });
  board.SetActive(false);
}

}  // namespace

void BuildEndlessRun(GameObject& canvas) {
  GameObject& run = FullScreen(canvas, "InfinityRun");
  // The room's time: a bar draining from full, narrow enough to clear the money bar on 4:3.
  GameObject& frame = Element(run, "BarFrame", {0.5f, 1}, {0, -80}, {540, 76});
  SlicedPicture(frame, ROW);
  GameObject& bar = Element(run, "BarMask2", {0.5f, 1}, {0, -80}, {500, 44});
  UIImage& fill = Picture(bar, nullptr);
  fill.color = GOLD;
  fill.type = UIImage::Type::Filled;
  fill.fill_method = UIImage::FillMethod::Horizontal;
  LabelChild(run, "TimeLabel", {0.5f, 1}, {0, -80}, {500, 60}, 44, "");
  // The rooms passed, under the bar.
  GameObject& score = Element(run, "Score", {0.5f, 1}, {0, -170}, {300, 100});
  score.AddComponent<Animator>().triggers = {"MoneyEarned"};
  LabelChild(score, "ScoreNumber", {0.5f, 0.5f}, {0, 0}, {300, 100}, 84, "0", GOLD);
  BuildRetryBoard(run);
  run.SetActive(false);
}

}  // namespace vantrel
