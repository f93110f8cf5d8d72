/*
 * Opens preference stores on temporary directories and checks what they answer in memory, what
 * reaches prefs.json and what a later store reads back. Most tests close one store before opening
 * the next on the same directory, so the second can know its values only from the disk. Others
 * write the file by hand, or kill a process in the middle of its saves, to see what loading makes
 * of the remains. Log captures start before the call whose message they are to catch.
 */
#include "platform/preference_store.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <limits>
#include <nlohmann/json.hpp>
#include <thread>

#include "platform/files.h"
#include "support/log_capture.h"
#include "support/temp_dir.h"

namespace vantrel::testing {
namespace {

TEST(PreferenceStore, ReadsNameTheirDefaultsAndKindsDoNotMix) {
  TempDir dir;
  PreferenceStore p(dir.path());
  EXPECT_EQ(p.GetInt("Money", 0), 0);
  EXPECT_EQ(p.GetInt("EloRating", 1500), 1500);
  EXPECT_EQ(p.GetString("PlayerName"), "");
  EXPECT_EQ(p.GetString("Team", "No Team"), "No Team");
  EXPECT_FALSE(p.HasKey("Money"));

  p.SetInt("Money", 250);
  p.SetString("PlayerName", "Zebo");
  p.SetFloat("Volume", 0.25f);
  EXPECT_EQ(p.GetInt("Money", 0), 250);
  EXPECT_TRUE(p.HasKey("Money"));
  // A key of another kind answers with the caller's default; nothing is converted.
  EXPECT_EQ(p.GetString("Money", "none"), "none") << "an integer is not a string";
  EXPECT_EQ(p.GetInt("PlayerName", -1), -1);
  EXPECT_EQ(p.GetFloat("Volume"), 0.25f);

  p.DeleteKey("Money");
  EXPECT_FALSE(p.HasKey("Money"));
  EXPECT_EQ(p.GetInt("Money", 3), 3);
}

TEST(PreferenceStore, SavedValuesComeBackWithTheirKinds) {
  TempDir dir;
  {
    PreferenceStore p(dir.path());
    // The lowest int is written as a difference because 2147483648 itself does not fit an int.
    p.SetInt("Gems", -2147483647 - 1);
    p.SetInt("One", 1);
    // A whole-numbered float must keep its kind on disk: read back as an integer, Two would answer
    // 2 instead of the default 9 below.
    p.SetFloat("Two", 2.0f);
    p.SetFloat("Third", 1.0f / 3.0f);
    p.SetString("Name", "Ünïcödé \"quoted\"");
    EXPECT_TRUE(p.Save());
  }
  PreferenceStore p(dir.path());
  EXPECT_EQ(p.GetInt("Gems", 0), -2147483647 - 1);
  EXPECT_EQ(p.GetInt("One", 0), 1);
  EXPECT_EQ(p.GetFloat("Two", 0), 2.0f);
  EXPECT_EQ(p.GetInt("Two", 9), 9);
  EXPECT_EQ(p.GetFloat("Third", 0), 1.0f / 3.0f) << "floats round-trip exactly";
  EXPECT_EQ(p.GetString("Name"), "Ünïcödé \"quoted\"");
}

TEST(PreferenceStore, ChangesReachTheDiskShortlyAfterwardsAndOnDestruction) {
  TempDir dir;
  // A file that does not exist yet gives a null value, which is how the test sees that nothing has
  // been written.
  auto on_disk = [&dir]() {
    auto text = Files::ReadAllBytes(dir / PreferenceStore::FILE_NAME);
    return text ? nlohmann::json::parse(*text) : nlohmann::json();
  };
  {
    PreferenceStore p(dir.path());
    // This sets the store's clock before the change, so the delay counts from 10: half of it must
    // write nothing, even with a Flush, and the whole of it must write.
    p.Tick(10.0);
    p.SetInt("Money", 5);
    p.Tick(10.0 + PreferenceStore::AUTOSAVE_DELAY / 2);
    p.Flush();
    EXPECT_TRUE(on_disk().is_null());
    p.Tick(10.0 + PreferenceStore::AUTOSAVE_DELAY);
    p.Flush();
    EXPECT_EQ(on_disk()["Money"], 5);
    EXPECT_FALSE(p.dirty());
    // No Tick, Flush or Save follows, so the 6 can reach the disk only through the destructor.
    p.SetInt("Money", 6);
  }
  EXPECT_EQ(on_disk()["Money"], 6);
}

TEST(PreferenceStore, ADamagedFileFallsBackToTheLastGoodOneAndIsKept) {
  TempDir dir;
  {
    PreferenceStore p(dir.path());
    p.SetInt("Money", 77);
    p.Save();
  }
  { PreferenceStore p(dir.path()); }  // a clean load keeps a backup
  // The closing brace is missing, as in a file cut off while being written.
  ASSERT_TRUE(Files::WriteAllBytes(dir / "prefs.json", "{\"Money\": 12"));
  LogCapture log;
  PreferenceStore p(dir.path());
  EXPECT_EQ(p.GetInt("Money", 0), 77);
  EXPECT_TRUE(log.Contains("damaged"));
  EXPECT_EQ(*Files::ReadAllBytes(dir / "prefs.json.damaged"), "{\"Money\": 12");
}

TEST(PreferenceStore, TextThatIsNotUtf8IsSavedNotFatal) {
  TempDir dir;
  {
    PreferenceStore p(dir.path());
    // The bytes ff and fe never occur in UTF-8, and the JSON library by default throws when asked
    // to write them. What stands in their place after loading is left open; only the readable
    // start is checked.
    p.SetString("PlayerName", std::string("Ann\xff\xfe"));
    p.SetInt("Money", 3);
    EXPECT_TRUE(p.Save());
  }
  PreferenceStore p(dir.path());
  EXPECT_EQ(p.GetInt("Money", 0), 3);
  EXPECT_EQ(p.GetString("PlayerName").substr(0, 3), "Ann");
}

TEST(PreferenceStore, StrangeValuesAreSkippedNotFatal) {
  TempDir dir;
  ASSERT_TRUE(
      Files::WriteAllBytes(dir / "prefs.json", R"({"Big": 99999999999, "List": [1], "Ok": 3})"));
  // 99999999999 is beyond a 32-bit int and a list is none of the store's kinds; each is dropped
  // alone, and Ok still loads.
  PreferenceStore p(dir.path());
  EXPECT_FALSE(p.HasKey("Big"));
  EXPECT_FALSE(p.HasKey("List"));
  EXPECT_EQ(p.GetInt("Ok", 0), 3);
}

// A writer process saves ever-changing large stores; it is killed at random moments. What is left
// on disk is always one whole store.
TEST(PreferenceStore, AProcessKilledWhileSavingLeavesOneWholeFile) {
  // The rounds share one directory, so each writer starts on what the killed one before it left.
  TempDir dir;
  for (int round = 0; round < 12; ++round) {
    pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    // The child never leaves this loop, so it cannot run on into the rest of the test; only the
    // signal ends it.
    if (pid == 0) {
      PreferenceStore p(dir.path());
      for (int generation = 0;; ++generation) {
        // The letter is tied to the generation, 27 giving b, so a mix of two saves shows.
        std::string blob(200000, static_cast<char>('a' + generation % 26));
        p.SetInt("Generation", generation);
        p.SetString("Blob", blob);
        // Taking turns between Save and Tick lets the kills fall on both ways of writing.
        if (generation % 2) {
          p.Save();
        } else {
          p.Tick(generation * 1.0);
        }
      }
    }
    // The waits grow from 20 to 97 milliseconds.
    std::this_thread::sleep_for(std::chrono::milliseconds(20 + 7 * round));
    ::kill(pid, SIGKILL);
    // The child must be gone before its files are read, and waiting also reaps it.
    int status = 0;
    ::waitpid(pid, &status, 0);

    auto text = Files::ReadAllBytes(dir / "prefs.json");
    if (!text) continue;  // killed before the first save finished
    // Parsed directly, since a store would fall back to its backup and hide a torn file.
    auto values = PreferenceStore::FromJson(*text, nullptr);
    ASSERT_TRUE(values) << "round " << round << ": a torn file";
    PreferenceStore p(dir.path());
    int generation = p.GetInt("Generation", -1);
    std::string blob = p.GetString("Blob");
    ASSERT_EQ(blob.size(), 200000u);
    EXPECT_EQ(blob.find_first_not_of(blob[0]), std::string::npos);
    EXPECT_EQ(blob[0], 'a' + generation % 26) << "the two keys come from the same save";
  }
  // Saves cut off by the kills left temporary files; a store opened afterwards clears them.
  PreferenceStore p(dir.path());
  for (const auto& entry : std::filesystem::directory_iterator(dir.path())) {
    EXPECT_EQ(entry.path().filename().string().find(".tmp-"), std::string::npos)
        << entry.path().filename();
  }
}

// JSON has no infinity or NaN: saved, they would read back as nothing.
TEST(PreferenceStore, AFloatThatIsNotFiniteIsRefusedAndTheKeyKeepsItsValue) {
  TempDir dir;
  for (float bad : {std::numeric_limits<float>::infinity(), -std::numeric_limits<float>::infinity(),
                    std::numeric_limits<float>::quiet_NaN()}) {
    SCOPED_TRACE(bad);
    {
      PreferenceStore p(dir.path());
      p.SetFloat("Speed", 2.5f);
      LogCapture log;
      p.SetFloat("Speed", bad);
      // Fresh has no earlier value to keep, so the refusal must leave it absent rather than 0.
      p.SetFloat("Fresh", bad);
      EXPECT_TRUE(log.Contains("cannot hold"));
      EXPECT_EQ(p.GetFloat("Speed", 0.0f), 2.5f);
      EXPECT_FALSE(p.HasKey("Fresh"));
      EXPECT_TRUE(p.Save());
    }
    PreferenceStore p(dir.path());
    EXPECT_EQ(p.GetFloat("Speed", 0.0f), 2.5f);
    EXPECT_FALSE(p.HasKey("Fresh"));
  }
}

}  // namespace
}  // namespace vantrel::testing
