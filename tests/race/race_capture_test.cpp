// The race picture in a real race: the ring fills only while racing, the pause board loops it,
// one export at a time goes to the pictures folder, and with recording off there is no preview.
#include <gif_lib.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>

#include "capture/gif_ring.h"
#include "capture/record_camera_script.h"
#include "platform/render/sprite.h"
#include "platform/ui/graphic.h"
#include "race/race_fixture.h"
#include "shell/preference_keys.h"

namespace vantrel::testing {
namespace {

namespace fs = std::filesystem;

bool Shown(GameScript& race, const char* path) {
  GameObject* o = race._canvas->Find(path);
  return o && o->ActiveInHierarchy();
}

const Texture* PreviewTexture(GameScript& race, const char* path) {
  GameObject* o = race._canvas->Find(path);
  auto* image = o ? o->GetComponent<UIImage>() : nullptr;
  const Sprite* sprite = image ? image->current_sprite() : nullptr;
  return sprite ? sprite->texture.get() : nullptr;
}

// The preview shows the ring's own slots.
bool InRing(GameScript& race, const Texture* picture) {
  for (const auto& slot : race._gif_ring->_saved_texture_renders) {
    if (slot.get() == picture) return true;
  }
  return false;
}

// A small screen keeps the drawn frames quick; each frame is a 60th of a second.
RaceRun DrawnRace() {
  return RaceRun(RaceRun::OnLevel(901), {}, true, "offline", 1.0 / 60.0, {320, 180});
}

TEST(RaceCapture, TheRingFillsWhileRacingAndThePauseBoardLoopsIt) {
  RaceRun run = DrawnRace();
  run.Boot();
  GameScript& race = run.race();
  ASSERT_NE(race._gif_ring, nullptr);
  run.Frames(30);
  EXPECT_EQ(race._gif_ring->ReadyCount(), 0) << "nothing is kept before the start";
  run.UntilStarted();
  int at_start = race._gif_ring->ReadyCount();
  EXPECT_LE(at_start, 1) << "only the start's own frame, whose first capture is given up";
  run.Steps(60);
  // A second of racing at 15 a second.
  int ready = race._gif_ring->ReadyCount();
  EXPECT_NEAR(ready - at_start, 15, 1);

  race._keys.escape = true;
  run.Frames(1);
  race._keys.escape = false;
  ASSERT_TRUE(Shown(race, "PauseBoard/GifPreview"));
  run.Frames(60);
  EXPECT_EQ(race._gif_ring->ReadyCount(), ready) << "a paused race adds nothing";
  // The preview shows the ring's own slots, and moves on from one to the next.
  const Texture* first = PreviewTexture(race, "PauseBoard/GifPreview/GifImage");
  ASSERT_NE(first, nullptr);
  EXPECT_TRUE(InRing(race, first));
  run.Frames(5);
  EXPECT_NE(PreviewTexture(race, "PauseBoard/GifPreview/GifImage"), first);
}

// The bonus run's finish board loops the run's last seconds beside its panel, as the endless
// run's retry board does, and nothing more is recorded while it shows.
TEST(RaceCapture, TheBonusBoardLoopsTheRunsLastSeconds) {
  RaceRun run(RaceRun::Choice(901, std::nullopt, GameData::GameMode::Bonus), {}, true, "offline",
              1.0 / 60.0, {320, 180});
  run.UntilStarted();
  GameScript& race = run.race();
  ASSERT_NE(race._gif_ring, nullptr);
  const char* board = "BonusRun/FinishBonusBoard";
  for (int i = 0; i < 4000 && !Shown(race, board); ++i)
    run.Frames(1);
  ASSERT_TRUE(Shown(race, board));
  run.Frames(2);
  ASSERT_TRUE(Shown(race, "BonusRun/FinishBonusBoard/GifPreview"));
  EXPECT_TRUE(Shown(race, "BonusRun/FinishBonusBoard/GifPreview/ShareButton"));
  int ready = race._gif_ring->ReadyCount();
  EXPECT_GT(ready, 90) << "the last seconds of the run";
  const Texture* first = PreviewTexture(race, "BonusRun/FinishBonusBoard/GifPreview/GifImage");
  ASSERT_NE(first, nullptr);
  EXPECT_TRUE(InRing(race, first));
  run.Frames(5);
  EXPECT_NE(PreviewTexture(race, "BonusRun/FinishBonusBoard/GifPreview/GifImage"), first);
  EXPECT_EQ(race._gif_ring->ReadyCount(), ready) << "the board itself is not recorded";
}

TEST(RaceCapture, ShareTwiceMakesOneGifInThePicturesFolder) {
  TempDir pictures;
  setenv("XDG_PICTURES_DIR", pictures.path().c_str(), 1);
  RaceRun run = DrawnRace();
  run.Boot();
  run.UntilStarted();
  run.Steps(60);
  GameScript& race = run.race();
  int ready = race._gif_ring->ReadyCount();
  race._keys.escape = true;
  run.Frames(1);
  race._keys.escape = false;
  race.ShareGif();
  ASSERT_TRUE(race._creating_gif);
  const GifExport* started = race._gif_export.get();
  race.ShareGif();
  EXPECT_EQ(race._gif_export.get(), started) << "the second press starts nothing";
  run.Frames(1);
  EXPECT_TRUE(Shown(race, "PauseBoard/GifPreview/Loading"));
  // The GIF is written on a worker thread: a loaded machine may need more frames than usual.
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  for (int i = 0; race._creating_gif && (i < 2000 || std::chrono::steady_clock::now() < deadline);
       ++i)
    run.Frames(1);
  ASSERT_FALSE(race._creating_gif);
  unsetenv("XDG_PICTURES_DIR");

  std::vector<fs::path> saved;
  for (const auto& e : fs::directory_iterator(pictures.path()))
    saved.push_back(e.path());
  ASSERT_EQ(saved.size(), 1u);
  EXPECT_EQ(saved[0].extension(), ".gif");
  EXPECT_EQ(run.app->system().clipboard(), saved[0].string());
  int error = 0;
  GifFileType* gif = DGifOpenFileName(saved[0].c_str(), &error);
  ASSERT_NE(gif, nullptr);
  ASSERT_EQ(DGifSlurp(gif), GIF_OK);
  EXPECT_EQ(gif->ImageCount, ready);
  EXPECT_EQ(gif->SWidth, 80);
  EXPECT_EQ(gif->SHeight, 45);
  DGifCloseFile(gif, &error);
  EXPECT_TRUE(fs::exists(run.app->files().persistent_data_path() / "Vantrel.gif"));
}

TEST(RaceCapture, WithRecordingOffThePauseBoardHasNoPreview) {
  RaceRun run = DrawnRace();
  run.app->prefs().SetInt(PrefKeys::RECORD_GIF, 0);
  run.Boot();
  run.UntilStarted();
  run.Steps(30);
  GameScript& race = run.race();
  EXPECT_EQ(race._gif_ring, nullptr);
  ASSERT_NE(race._record_camera_script, nullptr);
  EXPECT_FALSE(race._record_camera_script->enabled());
  race._keys.escape = true;
  run.Frames(2);
  EXPECT_TRUE(Shown(race, "PauseBoard/PauseMenu"));
  EXPECT_FALSE(Shown(race, "PauseBoard/GifPreview"));
}

}  // namespace
}  // namespace vantrel::testing
