// The game-wide state's text and number helpers, against their worked examples.
#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>
#include <set>

#include "platform/random.h"
#include "shell/game_data.h"

namespace vantrel::testing {
namespace {

// Checks the static text and number helpers against tables of inputs and exact results; no game
// has to run. The time and number tables sit on the borders where the format changes, such as
// 59.99 and 60 seconds. The random helpers cannot be compared with fixed output, so their tests
// check properties instead: length, alphabet, no repeats and no element left in place.
TEST(GameDataText, TimeToText) {
  struct Case {
    float seconds;
    const char* text;
  };
  for (const Case& c :
       {Case{75.5f, "1:15.50"}, Case{5.25f, "05.25"}, Case{0.0f, "00.00"}, Case{59.99f, "59.99"},
        Case{60.0f, "1:00.00"}, Case{600.25f, "10:00.25"}, Case{3599.5f, "59:59.50"}}) {
    EXPECT_EQ(GameData::TimeToText(c.seconds), c.text) << c.seconds;
  }
}

// At most two units are shown, and some results keep a trailing space. 90061 s is one day, one
// hour, one minute and one second, and gives "1d 1h ". Zero hours after days are left out in
// either mode; minimize also drops zero minutes, but not zero seconds, as 60 s shows.
TEST(GameDataText, TimeLeftString) {
  struct Case {
    int seconds;
    bool minimize;
    const char* text;
  };
  for (const Case& c :
       {Case{90061, false, "1d 1h "}, Case{86400, false, "1d "}, Case{3725, false, "1h 2min"},
        Case{3600, false, "1h 0min"}, Case{3600, true, "1h "}, Case{125, false, "2min 5sec"},
        Case{5, false, "0min 5sec"}, Case{5, true, "5sec"}, Case{59, true, "59sec"},
        Case{60, true, "1min 0sec"}, Case{0, false, "0min 0sec"}, Case{172800 + 59, true, "2d "}}) {
    EXPECT_EQ(GameData::TimeLeftString(c.seconds, c.minimize), c.text)
        << c.seconds << " minimize=" << c.minimize;
  }
}

// Numbers up to 99999 stay whole; longer ones keep at most five digits with K or M. Rounding shows
// only in the K range: 123456 gives 123.46K or 123.45K, while 12345678 gives 12.345M either way.
// 999999 rounds to 1000K and does not move on to M.
TEST(GameDataText, IntToString) {
  struct Case {
    int x;
    bool round_up;
    const char* text;
  };
  for (const Case& c : {Case{123456, true, "123.46K"}, Case{123456, false, "123.45K"},
                        Case{1234567, true, "1234.6K"}, Case{1234567, false, "1234.5K"},
                        Case{12345678, true, "12.345M"}, Case{12345678, false, "12.345M"},
                        Case{99999, true, "99999"}, Case{-5, false, "-5"},
                        Case{100000, false, "100K"}, Case{999999, true, "1000K"},
                        Case{123456789, false, "123.45M"}, Case{2147483647, true, "2147.4M"}}) {
    EXPECT_EQ(GameData::IntToString(c.x, c.round_up), c.text) << c.x;
  }
}

// A value runs to the next & or to the end of the text. A missing name and an empty value both
// give an empty string, so the caller cannot tell them apart.
TEST(GameDataText, GetURLParameter) {
  EXPECT_EQ(GameData::GetURLParameter("x?replay=R_ab&level=7", "level"), "7");
  EXPECT_EQ(GameData::GetURLParameter("x?replay=R_ab&level=7", "replay"), "R_ab");
  EXPECT_EQ(GameData::GetURLParameter("x?replay=R_ab&level=7", "team"), "");
  EXPECT_EQ(GameData::GetURLParameter("x?sublevel=3&level=7", "level"), "3")
      << "a plain substring search: the first occurrence wins";
  EXPECT_EQ(GameData::GetURLParameter("x?level=", "level"), "");
}

// An exponent of zero or below gives 1, so 7 to the power -3 is not a fraction cut to 0.
TEST(GameDataText, Pow) {
  EXPECT_EQ(GameData::pow(2, 10), 1024);
  EXPECT_EQ(GameData::pow(7, 0), 1);
  EXPECT_EQ(GameData::pow(7, -3), 1);
  EXPECT_EQ(GameData::pow(-3, 3), -27);
}

TEST(GameDataText, RandomStringUsesDigitsAndBothCasesAndDoesNotRepeatItself) {
  std::string s = GameData::RandomString(4000);
  ASSERT_EQ(s.size(), 4000u);
  EXPECT_TRUE(std::all_of(s.begin(), s.end(), [](char c) { return std::isalnum(c); }));
  std::set<char> distinct(s.begin(), s.end());
  // Ten digits and twice 26 letters make 62. With 4000 characters the chance that one of them is
  // absent is negligible, so this does not fail by luck.
  EXPECT_EQ(distinct.size(), 62u);
  std::set<std::string> ids;
  // The ids are drawn in a tight loop, where a generator seeded from the clock on each call would
  // repeat itself.
  for (int i = 0; i < 1000; ++i)
    ids.insert(GameData::RandomString(10));
  EXPECT_EQ(ids.size(), 1000u) << "ids drawn in the same instant must differ";
  EXPECT_EQ(GameData::RandomString(0), "");
}

// Stricter than a usual shuffle: no element may keep its index. For size 2 that leaves only the
// swap.
TEST(GameDataText, ShuffleMovesEveryElement) {
  // A fixed seed makes a failure repeatable.
  Random::Seed(7);
  for (int size : {2, 3, 10, 50}) {
    for (int round = 0; round < 50; ++round) {
      std::vector<int> v(size);
      // Fills in 0, 1, 2 and so on, so an element that stayed in place is simply one equal to its
      // index.
      std::iota(v.begin(), v.end(), 0);
      GameData::ShuffleArray(v, size);
      for (int i = 0; i < size; ++i)
        EXPECT_NE(v[i], i) << "size " << size;
      // Nothing lost or doubled: sorted again, it is 0 .. size - 1.
      std::vector<int> sorted = v;
      std::sort(sorted.begin(), sorted.end());
      for (int i = 0; i < size; ++i)
        EXPECT_EQ(sorted[i], i) << "size " << size;
    }
  }
  std::vector<int> one{5};
  // A single element has nowhere to go, so the rule cannot hold; the call must still return and
  // leave it alone. The empty array below must return as well.
  GameData::ShuffleArray(one, 1);
  EXPECT_EQ(one, std::vector<int>{5});
  std::vector<int> none;
  GameData::ShuffleArray(none, 0);
}

}  // namespace
}  // namespace vantrel::testing
