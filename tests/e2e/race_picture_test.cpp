// The race picture end to end: a scripted race of level 2 saves its animated picture and its
// still as the share button does, and common tools read them.
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "build_paths.h"
#include "support/command.h"
#include "support/png_tools.h"
#include "support/temp_dir.h"

namespace vantrel::testing {
namespace {

std::string Race(const TempDir& dir, const std::string& extra) {
  return ProgramPath("vantrel") +
         " --headless --size 1280x720 --backend offline --mode TimeTrial --level 2 --input " +
         std::string(VANTREL_SOURCE_DIR) + "/tests/race/inputs/level2.txt --touch-to-continue" +
         " --data-dir " + (dir / "data").string() + " " + extra;
}

TEST(RacePicture, TheFinishSavesAGifThatViewersPlayAndAStill) {
  TempDir dir;
  std::string gif = (dir / "race.gif").string();
  std::string still = (dir / "still.png").string();
  CommandResult r = RunCommand(Race(dir, "--gif-out " + gif + " --still-out " + still));
  ASSERT_EQ(r.code, 0) << r.output;

  // gifsicle reads it as a looping clip of the ring's 105 pictures at a quarter of the screen.
  CommandResult info = RunCommand("gifsicle --info " + gif);
  ASSERT_EQ(info.code, 0) << info.output;
  EXPECT_NE(info.output.find("105 images"), std::string::npos) << info.output;
  EXPECT_NE(info.output.find("logical screen 320x180"), std::string::npos) << info.output;
  EXPECT_NE(info.output.find("loop forever"), std::string::npos) << info.output;

  // SDL_image's own decoder plays it for seven seconds, and the race is in it (not one colour).
  IMG_Animation* animation = IMG_LoadAnimation(gif.c_str());
  ASSERT_NE(animation, nullptr) << IMG_GetError();
  EXPECT_EQ(animation->count, 105);
  int total = 0;
  for (int i = 0; i < animation->count; ++i)
    total += animation->delays[i];
  EXPECT_NEAR(total, 7000, 20);
  SDL_Surface* last = SDL_ConvertSurfaceFormat(animation->frames[104], SDL_PIXELFORMAT_RGBA32, 0);
  ASSERT_NE(last, nullptr);
  Image picture(last->w, last->h);
  for (int y = 0; y < last->h; ++y) {
    std::memcpy(picture.pixel(0, y), static_cast<std::uint8_t*>(last->pixels) + y * last->pitch,
                static_cast<std::size_t>(last->w) * 4);
  }
  SDL_FreeSurface(last);
  IMG_FreeAnimation(animation);
  EXPECT_GT(GridColours(picture), 40u) << "sky, sand, walls and the podium";

  ReadShotSized(still, 1280, 720);
}

TEST(RacePicture, WithRecordingOffOnlyTheStillIsSaved) {
  TempDir dir;
  ASSERT_EQ(RunCommand(ProgramPath("vantrel-tool") + " prefs set --data-dir " +
                       (dir / "data").string() + " RecordGif=0")
                .code,
            0);
  CommandResult r = RunCommand(Race(dir, "--still-out " + (dir / "still.png").string()));
  ASSERT_EQ(r.code, 0) << r.output;
  ReadShotSized((dir / "still.png").string(), 1280, 720);
  CommandResult refused = RunCommand(Race(dir, "--gif-out " + (dir / "race.gif").string()));
  EXPECT_EQ(refused.code, 3) << refused.output;
  EXPECT_NE(refused.output.find("not recorded"), std::string::npos) << refused.output;
}

}  // namespace
}  // namespace vantrel::testing
