// The replay file: byte-exact round trips through the loader and the saver, and the refusal of
// malformed files.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>

#include "platform/app.h"
#include "replays/player_name_filter.h"
#include "replays/replay_bytes.h"
#include "replays/replay_data.h"
#include "replays/replay_file_format.h"
#include "replays/replay_game.h"
#include "shell/preference_keys.h"

namespace vantrel::testing {
namespace {

// The count is of pieces, not bytes: "é" takes two bytes in UTF-8, so 64 of them make 128 bytes.
std::string Repeat(std::string_view piece, int times) {
  std::string s;
  for (int i = 0; i < times; ++i)
    s += piece;
  return s;
}

// The bytes in file serve twice, as the input to load and as the exact output expected from
// saving. The name is kept apart because the saver takes it from the preferences, not from the
// loaded run.
struct RoundTrip {
  std::string label;
  std::string name;
  std::string file;
  std::function<void(const ReplayData&)> check;
};

// The length bytes are written as given and not worked out from the name, so each case spells out
// the encoding it expects. The caller has to keep them in step with the name, and frame_count in
// step with the frames.
std::string WithName(std::string_view name, std::initializer_list<int> length_bytes,
                     const Bytes& frames, int frame_count) {
  Bytes b = Head(frame_count);
  b.U8(length_bytes).Raw(name);
  Tail(b);
  return b.s + frames.s;
}

std::vector<RoundTrip> RoundTrips() {
  std::vector<RoundTrip> cases;
  Bytes walk;
  walk.Frame(1.5f, -2.0f, 45.0f, FACING | WALKING);
  // Without the POINTS flag no count follows the frame, and with no earlier rope to carry on, the
  // frame has 0 points. The FACING flag gives the scale 1.
  cases.push_back({"empty name, first frame without rope", "", WithName("", {0x00}, walk, 1),
                   [](const ReplayData& d) {
                     EXPECT_EQ(d._player_name, "");
                     EXPECT_EQ(d._replay_frames[0]._rope_points_count, 0);
                     EXPECT_TRUE(d._replay_frames[0]._animator_walking);
                     EXPECT_EQ(d._replay_frames[0]._player_scale, 1.0f);
                   }});
  // 63 * 2 + 1 = 127 bytes, the largest length that fits the seven bits of a single length byte.
  std::string n127 = Repeat("é", 63) + "a";
  cases.push_back({"127-byte name: one length byte", n127, WithName(n127, {0x7F}, walk, 1),
                   [n127](const ReplayData& d) { EXPECT_EQ(d._player_name, n127); }});
  // One byte more needs a second length byte: 0x80 holds the low seven bits, all 0, plus the mark
  // that more follows, and 0x01 adds 1 * 128.
  std::string n128 = Repeat("é", 64);
  cases.push_back({"128-byte name: two length bytes", n128, WithName(n128, {0x80, 0x01}, walk, 1),
                   [n128](const ReplayData& d) { EXPECT_EQ(d._player_name, n128); }});

  // Ropes: 127 points in one count byte, 128 and 200 in two; the frame after is unchanged.
  for (auto [count, bytes] : std::vector<std::pair<int, std::vector<int>>>{
           {127, {0x7F}}, {128, {0xC2, 0x80}}, {200, {0xC3, 0x88}}}) {
    // The point count is written as a UTF-8 character, unlike the name length: 128 is C2 80, and
    // 200 is C3 88, or 3 * 64 + 8.
    Bytes f;
    f.Frame(0, 0, 10, FACING | ROPE | POINTS).U8(bytes).Points(count);
    // ROPE without POINTS means the rope of the frame before still holds, so neither a count nor
    // points follow. FACING is left out as well, which gives the scale -1 checked below.
    f.Frame(1, 0, 20, ROPE);
    cases.push_back({std::to_string(count) + " rope points, then the same rope", "Ann",
                     WithName("Ann", {3}, f, 2), [count](const ReplayData& d) {
                       const ReplayFrame& a = d._replay_frames[0];
                       const ReplayFrame& b = d._replay_frames[1];
                       EXPECT_EQ(a._rope_points_count, count);
                       EXPECT_EQ(a.RopePoint(count - 1), Vec2(count, -count));
                       EXPECT_EQ(b._rope_points_count, count);
                       EXPECT_TRUE(b.SameRopeArrays(a)) << "an unchanged rope is shared";
                       EXPECT_EQ(b._player_scale, -1.0f);
                     }});
  }

  // A rope let go: the count 0 is written.
  Bytes let_go;
  // The second frame has POINTS but not ROPE. Its count of 0 is what ends the rope; leaving it out
  // would carry the earlier point on.
  let_go.Frame(0, 0, 0, ROPE | POINTS).U8({1}).Points(1).Frame(0, 1, 0, FLYING | POINTS).U8({0});
  cases.push_back({"rope of 0 points after a rope", "Ann", WithName("Ann", {3}, let_go, 2),
                   [](const ReplayData& d) {
                     EXPECT_EQ(d._replay_frames[1]._rope_points_count, 0);
                     EXPECT_TRUE(d._replay_frames[1]._animator_flying);
                   }});

  // The same rope is not written again; one point moved by the smallest float step is.
  float moved = std::nextafter(2.0f, 3.0f);
  Bytes step;
  step.Frame(0, 0, 0, ROPE | POINTS).U8({2}).Points(2);
  step.Frame(0, 0, 0, ROPE);
  // Only the x of the second point differs, by one float step above 2, yet the whole rope is
  // written again. A saver that compared ropes with a tolerance would leave it out and the bytes
  // would no longer match.
  step.Frame(0, 0, 0, ROPE | POINTS).U8({2}).F32(1).F32(-1).F32(moved).F32(-2);
  cases.push_back({"a rope moved by the smallest float step", "Ann", WithName("Ann", {3}, step, 3),
                   [moved](const ReplayData& d) {
                     EXPECT_EQ(d._replay_frames[2].RopePoint(1), Vec2(moved, -2));
                     EXPECT_FALSE(d._replay_frames[2].SameRopeArrays(d._replay_frames[1]));
                   }});
  return cases;
}

TEST(ReplayFile, LoadThenSaveGivesBackTheSameBytes) {
  ReplayGame game;
  for (const RoundTrip& c : RoundTrips()) {
    SCOPED_TRACE(c.label);
    auto in = game.dir() / "in.dat";
    auto out = game.dir() / "replays" / "out.dat";
    WriteFile(in, c.file);
    ReplayGame::Loaded loaded = game.Load(in);
    ASSERT_EQ(loaded.calls, 1);
    ASSERT_TRUE(loaded.data);
    const ReplayData& d = *loaded.data;
    // These are the values Head and Tail write for every case, so a field read out of order shows
    // up here before the bytes are compared.
    EXPECT_EQ(d._frame_rate, 20);
    EXPECT_EQ(d._replay_time, 12.5f);
    EXPECT_EQ(d._rope_number, 3);
    EXPECT_EQ(d._skin_number, 7);
    EXPECT_EQ(d._rating, 420);
    EXPECT_EQ(d._elo_rating, 1555);
    EXPECT_EQ(d._hand_number, 2);
    EXPECT_EQ(static_cast<int>(d._replay_frames.size()), d._number_of_frames);
    c.check(d);

    // The saver writes the player's current name, so it is set to the stored one.
    game.g().app().prefs().SetString(PrefKeys::PLAYER_NAME, c.name);
    game.Save(*loaded.data, out);
    EXPECT_TRUE(game.g()._saving_file_result);
    // Comparing whole files also covers what is not checked above, such as the three reserved
    // numbers, which must survive loading and saving.
    EXPECT_EQ(ReadFile(out), c.file);
  }
}

// Open file descriptors of this process.
int OpenFiles() {
  // The count includes the descriptor the iterator itself holds while it reads the directory. That
  // is the same on each call, so only the difference between two counts means anything.
  int n = 0;
  for ([[maybe_unused]] auto& e : std::filesystem::directory_iterator("/proc/self/fd"))
    ++n;
  return n;
}

struct Refusal {
  const char* label;
  std::string file;
};

std::vector<Refusal> Refusals() {
  // Head is five four-byte values, so valid.substr(20) is everything from the name length on, and
  // a bad head can be put in front of it. Byte 22 falls after the length byte and the first
  // letter. The last frame is 13 bytes: dropping 20 bytes cuts 7 into the rope points before it,
  // and dropping 3 cuts the frame itself.
  std::string valid = Header(2).s;
  Bytes frames;
  frames.Frame(0, 0, 0, ROPE | POINTS).U8({2}).Points(2).Frame(1, 1, 1, FACING);
  valid += frames.s;
  // Length and name are given separately so that they can disagree or be badly encoded. The rest
  // of the file is well formed, which leaves the name as the reason for the refusal.
  auto with_name = [](std::initializer_list<int> length, std::string_view name) {
    Bytes b = Head(1);
    b.U8(length).Raw(name);
    return Tail(b).Frame(0, 0, 0, 0).s;
  };
  // There are 201 points after the count whatever it says, so C3 89, which is 3 * 64 + 9 = 201, is
  // refused for being over the limit and not for running out of data.
  auto with_rope_count = [](std::initializer_list<int> count) {
    Bytes b = Header(1);
    return b.Frame(0, 0, 0, POINTS).U8(count).Points(201).s;
  };
  float nan = std::numeric_limits<float>::quiet_NaN();
  float inf = std::numeric_limits<float>::infinity();
  // Five rope points (ten numbers) with one bad number: long ropes are checked several numbers
  // at a time, so the bad one is put early, in the last whole group and among the odd ones.
  auto five_points_with = [](int at, float bad) {
    // The position counts numbers, not points: 3 is the y of the second point, 7 that of the
    // fourth and 9 that of the last. The other numbers are finite, so the bad one alone can cause
    // the refusal.
    Bytes b = Header(1);
    b.Frame(0, 0, 0, POINTS).U8({5});
    for (int i = 0; i < 10; ++i)
      b.F32(i == at ? bad : static_cast<float>(i));
    return b.s;
  };
  // The overlong count C1 BF would decode to 127, which has a one-byte form, so only the form is
  // wrong. The name length 80 02 is 2 * 128 = 256, one more than the saver ever writes, and the
  // five-group length has all 32 bits set.
  return {
      {"empty file", ""},
      {"cut in the header", valid.substr(0, 10)},
      {"cut in the name", valid.substr(0, 22)},
      {"cut in the rope points", valid.substr(0, valid.size() - 20)},
      {"cut in the last frame", valid.substr(0, valid.size() - 3)},
      {"wrong magic", Head(1, 20, 1, 0x1337C0DF).s + valid.substr(20)},
      {"version 4", Head(2, 20, 1, 0x1337C0DE, 4).s + valid.substr(20)},
      {"version 6", Head(2, 20, 1, 0x1337C0DE, 6).s + valid.substr(20)},
      {"zero frames", Head(0).s + valid.substr(20)},
      {"negative frames", Head(-1).s + valid.substr(20)},
      {"a count far larger than the file", Head(0x7FFFFFFF).s + valid.substr(20)},
      {"one frame more than the file holds", Head(3).s + valid.substr(20)},
      {"zero frame rate", Head(2, 0).s + valid.substr(20)},
      {"negative frame rate", Head(2, -20).s + valid.substr(20)},
      {"replay time not a number", Head(2, 20, nan).s + valid.substr(20)},
      {"rope count 201", with_rope_count({0xC3, 0x89})},
      {"rope count as a three-byte character", with_rope_count({0xE0, 0xA0, 0x80})},
      {"rope count in an overlong form", with_rope_count({0xC1, 0xBF})},
      {"rope count starting with a continuation byte", with_rope_count({0x80})},
      {"position infinite", Header(1).Frame(inf, 0, 0, 0).s},
      {"rope point not a number", Header(1).Frame(0, 0, 0, POINTS).U8({1}).F32(nan).F32(0).s},
      {"second of five rope points not a number", five_points_with(3, nan)},
      {"fourth of five rope points infinite", five_points_with(7, -inf)},
      {"last of five rope points infinite", five_points_with(9, inf)},
      {"name of 256 bytes", with_name({0x80, 0x02}, Repeat("a", 256))},
      {"name length in five groups", with_name({0xFF, 0xFF, 0xFF, 0xFF, 0x0F}, "")},
      {"name with a byte that is never UTF-8", with_name({3},
                                                         "a\xFF"
                                                         "b")},
      {"name cut inside a character", with_name({1}, "\xC3")},
      {"name with a surrogate", with_name({3}, "\xED\xA0\x80")},
      {"name in an overlong form", with_name({2}, "\xC0\xAF")},
  };
}

TEST(ReplayFile, MalformedFilesLoadAsNullAtOnceAndAreClosed) {
  ReplayGame game;
  auto path = game.dir() / "bad.dat";
  // Counted after the game is set up, so that its own open files are in both numbers and a
  // difference can only come from a load.
  int open_before = OpenFiles();
  for (const Refusal& c : Refusals()) {
    SCOPED_TRACE(c.label);
    WriteFile(path, c.file);
    ReplayGame::Loaded loaded = game.Load(path);
    // A refusal still reports back, and exactly once, with no data.
    EXPECT_EQ(loaded.calls, 1);
    EXPECT_FALSE(loaded.data);
    EXPECT_EQ(loaded.frames, 0) << "refused in the frame it started";
    EXPECT_EQ(OpenFiles(), open_before);
    std::string error;
    // The direct loader has to refuse the same files, and it must also say why.
    EXPECT_FALSE(ReplayData::LoadNow(path, &error));
    EXPECT_FALSE(error.empty());
  }
}

TEST(ReplayFile, MissingAndOversizedFilesLoadAsNull) {
  ReplayGame game;
  EXPECT_FALSE(game.Load(game.dir() / "none.dat").data);
  // A valid head on a file larger than any run (sparse, so it costs no disk).
  auto big = game.dir() / "big.dat";
  WriteFile(big, Header(1).Frame(0, 0, 0, 0).s);
  // Growing the file fills it with zeros and leaves the valid head and frame at its start, so the
  // size is the thing to object to.
  std::filesystem::resize_file(big, 65ull * 1024 * 1024);
  std::string error;
  EXPECT_FALSE(ReplayData::LoadNow(big, &error));
  // The wording is checked because a refusal for some other reason, such as the bytes after the
  // single frame, would also give null.
  EXPECT_NE(error.find("larger"), std::string::npos) << error;
}

TEST(ReplayFile, LoadingIsSpreadOverFramesWhenTheBudgetIsSpent) {
  ReplayGame game;
  auto path = game.dir() / "long.dat";
  Bytes b = Header(1000);
  for (int i = 0; i < 1000; ++i)
    b.Frame(static_cast<float>(i), 0, 0, FACING);
  WriteFile(path, b.s);
  // With no budget at all the work goes on over several frames and still ends whole.
  ReplayGame::Loaded slow = game.Load(path, 0.0);
  EXPECT_EQ(slow.calls, 1);
  ASSERT_TRUE(slow.data);
  // A budget of 0 must slow the load down without stalling it: some work is done in each turn, or
  // the load would never end.
  EXPECT_GT(slow.frames, 1);
  // Each frame's x is its own index, so the last one being 999 shows that no frame was skipped or
  // read twice where the work was split.
  EXPECT_EQ(slow.data->_replay_frames[999]._player_position_x, 999.0f);
  // A budget the work fits in (a generous one, so a busy machine cannot make it spill over).
  EXPECT_EQ(game.Load(path, 10.0).frames, 0) << "a run that fits its budget loads in one go";
}

TEST(ReplayFile, TheBlockedNameLoadsAsVizozi) {
  ReplayGame game;
  auto path = game.dir() / "blocked.dat";
  // The file holds the blocked name itself; the replacement happens on reading, and both ways of
  // loading have to make it.
  WriteFile(path, Header(1, PlayerNameFilter::BLOCKED_PLAYER_NAME).Frame(0, 0, 0, 0).s);
  EXPECT_EQ(game.Load(path).data->_player_name, "Vizozi");
  EXPECT_EQ(ReplayData::LoadNow(path)->_player_name, "Vizozi");
}

TEST(ReplayFile, NamesAreWrittenAsValidUtf8OfBoundedLength) {
  struct Case {
    std::string name, written;
  };
  for (const Case& c : std::vector<Case>{
           {"Zoë", "Zoë"},
           {"a\xFF"
            "b\xC3",
            "a?b?"},
           {Repeat("a", 300), Repeat("a", 255)},
           {Repeat("a", 254) + "é", Repeat("a", 254)},
       }) {
    // Each byte that is not valid UTF-8 becomes one "?". Names are cut at 255 bytes, but only
    // between characters: 254 letters and a two-byte "é" make 256, so the whole "é" goes and 254
    // bytes are left.
    std::string written = ReplayFileFormat::NameForFile(c.name);
    EXPECT_EQ(written, c.written);
    EXPECT_TRUE(ReplayFileFormat::IsValidUtf8(written));
  }
}

// A loaded run's frames point into its one array of rope points: copies of the run and of its
// frames must hold points of their own that outlive the original.
TEST(ReplayFile, CopiesOfALoadedRunKeepTheirRopesWhenTheOriginalGoes) {
  ReplayGame game;
  auto path = game.dir() / "rope.dat";
  Bytes frames;
  frames.Frame(0, 0, 0, ROPE | POINTS).U8({3}).Points(3);
  frames.Frame(1, 0, 0, ROPE);
  frames.Frame(2, 0, 0, ROPE | POINTS).U8({2}).Points(2, 10.0f);
  WriteFile(path, Header(3).s + frames.s);
  auto loaded = ReplayData::LoadNow(path);
  ASSERT_TRUE(loaded);
  ReplayData copy = *loaded;
  // This frame is not read after the run is reset; it is first given a frame of the copied run.
  ReplayFrame frame = loaded->_replay_frames[2];
  ReplayFrame mid;
  // At 20 frames a second a frame lasts 0.05 s, and 0.0625 / 0.05 = 1.25.
  const ReplayFrame& between = loaded->GetFrame(mid, 0.0625f);  // a quarter past frame 1
  ReplayFrame interpolated = between;
  loaded.reset();
  ASSERT_EQ(copy._replay_frames[1]._rope_points_count, 3);
  EXPECT_EQ(copy._replay_frames[1].RopePoint(2), Vec2(3, -3));
  // Inside the copy, frames 0 and 1 still share one rope, now the copy's own.
  EXPECT_TRUE(copy._replay_frames[1].SameRopeArrays(copy._replay_frames[0]));
  EXPECT_EQ(copy._replay_frames[2].RopePoint(1), Vec2(12, 8));
  mid = ReplayFrame();  // the copy of an interpolated frame has its own points
  ASSERT_EQ(interpolated._rope_points_count, 2);
  // A quarter of the way from (1, -1) to (11, 9) is (3.5, 1.5). Frame 1 has three points and frame
  // 2 only two, and the frame between them has two.
  EXPECT_EQ(interpolated.RopePoint(0), Vec2(3.5f, 1.5f));
  EXPECT_EQ(interpolated.RopePoint(1), Vec2(4.5f, 0.5f));
  // A frame of the run shares the run's points: valid while its run is, here the copy.
  frame = copy._replay_frames[2];
  EXPECT_EQ(frame.RopePoint(0), Vec2(11, 9));
}

}  // namespace
}  // namespace vantrel::testing
