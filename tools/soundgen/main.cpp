// Makes every sound of the game into a folder: vantrel-soundgen OUTPUT_DIR.
// The build runs it, so the sounds are ours and no recording is stored in the source tree.
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "effects.h"
#include "music.h"

// Exits with 2 on a wrong argument count, 1 on the first file that can't be written and 0 when the
// whole table is done. A failure ends the run at once, and files written before it stay in the
// folder.
int main(int argc, char** argv) {
  using namespace vantrel::soundgen;
  if (argc != 2) {
    std::fprintf(stderr, "usage: vantrel-soundgen OUTPUT_DIR\n");
    return 2;
  }
  std::filesystem::path out = argv[1];
  struct Job {
    std::vector<std::string> names;  // one sound, saved under each of these names
    std::function<Buffer()> make;
    bool stereo;
  };
  // Paths are relative to the output folder. Sounds that take a parameter are wrapped in a lambda,
  // since make is called without arguments; the others are named directly.
  const std::vector<Job> jobs = {
      {{"Sounds/Player/throw_rope.wav", "Sounds/Pool/Swish_1_e.wav"},
       [] { return Swish(true); },
       false},
      {{"Sounds/Player/release_rope.wav", "Sounds/Pool/Swish_2_e.wav"},
       [] { return Swish(false); },
       false},
      {{"Sounds/Player/rope_hit.wav", "Sounds/Pool/23001_sticky punch hit-full_e.wav"},
       StickyHit,
       false},
      {{"Sounds/Player/character_hit.wav", "Sounds/Pool/Character_Hit_e.wav"}, BodyHit, false},
      {{"Sounds/Player/character_rope_hit.wav", "Sounds/Pool/Character_Rope_Hit_e.wav"},
       RopeTwang,
       false},
      {{"Sounds/coin.wav", "Sounds/Pool/Coin_Collected_e.wav"}, Coin, false},
      {{"Sounds/Pool/Race_Start_Countdown_Timer_1_e.wav"}, Countdown, false},
      {{"Sounds/popup.wav"}, Pop, false},
      {{"Sounds/error.wav"}, Error, false},
      {{"Sounds/purchase.wav"}, Purchase, true},
      {{"Sounds/levelup.wav"}, LevelUp, true},
      {{"Sounds/hit.wav"}, Thud, false},
      {{"Sounds/cheer.wav"}, CrowdCheer, true},
      {{"Sounds/aww.wav"}, CrowdAww, true},
      {{"Music/track1.wav"}, [] { return MusicTrack(1); }, true},
      {{"Music/track2.wav"}, [] { return MusicTrack(2); }, true},
      {{"Music/track3.wav"}, [] { return MusicTrack(3); }, true},
      {{"Music/menu.wav"}, [] { return MusicTrack(4); }, true},
  };
  for (const Job& job : jobs) {
    // The sound is made once per job, however many names it has, so files that share a job hold
    // the same samples. Only one job's buffer is alive at a time, as each is freed before the next
    // is made.
    Buffer b = job.make();
    for (const std::string& name : job.names) {
      std::string error;
      if (!WriteWav(b, out / name, job.stereo, &error)) {
        std::fprintf(stderr, "vantrel-soundgen: %s\n", error.c_str());
        return 1;
      }
    }
  }
  return 0;
}
