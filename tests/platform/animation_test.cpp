/*
 * Checks how an Animator chooses its state and how clips drive an object, using JSON clips and
 * controllers that each test writes into a temporary asset folder. Most tests build the object
 * inactive, set the animator's triggers or controller, and then wake it, so that the animator
 * finds its settings in place. SetTrigger and SetBool ask for a state, and Advance moves time by
 * hand, which makes the expected values easy to work out. Dial is the target: tracks write its
 * fields and events call its methods. One test leaves the Animator out and compares two ways of
 * sampling a clip.
 */
#include "platform/animation/animator.h"

#include <gtest/gtest.h>

#include "platform/files.h"
#include "platform/reflection/component_registry.h"
#include "platform/test_app.h"

namespace vantrel::testing {
namespace {

// What animations drive and call in these tests.
class Dial : public Component {
 public:
  // Starts at 1, a value the tests do not expect while a clip plays, so a reading of 0.25 must
  // come from the track.
  float alpha = 1.0f;
  std::string sprite;
  Vec2 offset;
  // Keeps calls in order, repeats included, so tests can check both the sequence and the number of
  // events.
  std::vector<std::string> calls;
  void Ended() { calls.push_back("Ended"); }
  void Mark(std::string what) { calls.push_back(what); }
};

// The names given here are the ones the JSON uses: "Dial.alpha" in a track's property, "Ended" in
// an event's method. Renaming one side alone breaks the link.
VANTREL_REGISTER_COMPONENT(Dial, [](auto& t) {
  t.Field("alpha", &Dial::alpha)
      .Field("sprite", &Dial::sprite)
      .Field("offset", &Dial::offset)
      .Method("Ended", &Dial::Ended)
      .Method("Mark", &Dial::Mark);
});

using AssetFiles = std::map<std::string, std::string>;

// An app whose assets are written by the test.
struct AnimApp {
  // Declared before the app, so the folder is removed only after the app that reads from it is
  // gone.
  TempDir assets;
  std::unique_ptr<App> app;

  // Writes the files before creating the app, which gets the folder as its only asset root. Paths
  // may be nested, hence the directories made for each file.
  explicit AnimApp(const AssetFiles& files) {
    for (auto& [path, text] : files) {
      std::filesystem::create_directories((assets / path).parent_path());
      EXPECT_TRUE(Files::WriteAllBytes(assets / path, text));
    }
    AppOptions o;
    o.headless = true;
    o.data_dir = assets / "data";
    o.asset_roots = {assets.path()};
    app = std::make_unique<App>(o);
  }
  GameObject& Object(const std::string& name) {
    return app->scenes().active_scene().CreateObject(name);
  }
};

// A track without a path drives the animator's own object; "Child" names an object below it. The
// event sits exactly at the clip's end, so it tests that the last instant is not skipped.
constexpr const char* kPop = R"({"length": 0.5, "tracks": [
  {"property": "scale", "keys": [[0, [1, 1]], [0.25, [2, 2]], [0.5, [1, 1]]]},
  {"path": "Child", "property": "Dial.alpha", "keys": [[0, 0], [0.5, 1]]},
  {"property": "Dial.sprite", "keys": [[0, "a/1"], [0.25, "a/2"]]},
  {"property": "Dial.offset", "curve": "step", "keys": [[0, [0, 0]], [0.25, [3, 4]]]}],
  "events": [{"time": 0.5, "method": "Ended"}]})";

TEST(Animation, ATriggerPlaysItsClipOnceThenReturnsToIdle) {
  AnimApp t(AssetFiles{{"animations/Pop.json", kPop}});
  GameObject& o = t.Object("o");
  o.SetActive(false);  // as a scene file does: fields first, then the object wakes
  auto& dial = o.AddComponent<Dial>();
  auto& child_dial = o.CreateChild("Child").AddComponent<Dial>();
  auto& a = o.AddComponent<Animator>();
  // With no controller set, the trigger's name is also the name of the state and of the clip file,
  // animations/Pop.json.
  a.triggers = {"Pop"};
  o.SetActive(true);

  EXPECT_EQ(a.current_state(), "Idle");
  a.SetTrigger("Pop");
  // Half way to the scale key at 0.25 s gives 1.5; a quarter of the way through the 0.5 s alpha
  // track gives 0.25.
  a.Advance(0.125f);
  EXPECT_EQ(a.current_state(), "Pop");
  EXPECT_FALSE(a.IsTriggerSet("Pop")) << "a trigger is used up by its transition";
  EXPECT_NEAR(o.transform().local_scale.x, 1.5f, 1e-5f);
  EXPECT_NEAR(child_dial.alpha, 0.25f, 1e-5f);
  EXPECT_EQ(dial.sprite, "a/1");
  EXPECT_EQ(dial.offset, (Vec2{0, 0})) << "a step curve holds its key";
  // Now at 0.375 s of 0.5, which is 0.75 of the clip and past the sprite and offset keys at 0.25
  // s.
  a.Advance(0.25f);
  EXPECT_NEAR(a.normalized_time(), 0.75f, 1e-5f);
  EXPECT_EQ(dial.sprite, "a/2");
  EXPECT_EQ(dial.offset, (Vec2{3, 4}));
  EXPECT_TRUE(dial.calls.empty());
  // Reaches 0.625 s, beyond the end: the step passes the event at 0.5 s and must still fire it.
  a.Advance(0.25f);
  EXPECT_EQ(dial.calls, std::vector<std::string>{"Ended"}) << "the event fires at its time";
  EXPECT_EQ(o.transform().local_scale, (Vec2{1, 1})) << "values clamp at the end";
  a.Advance(0.1f);
  EXPECT_EQ(a.current_state(), "Idle");
  a.Advance(1.0f);
  EXPECT_EQ(dial.calls.size(), 1u) << "once per pass";
}

// One turn a second, so degrees are 360 times the clip time. The event at 0 fires at the start of
// every pass, not just the first.
constexpr const char* kSpin = R"({"length": 1, "loop": true,
  "tracks": [{"property": "rotation", "keys": [[0, 0], [1, 360]]}],
  "events": [{"time": 0, "method": "Mark", "argument": "start"},
             {"time": 0.5, "method": "Mark", "argument": "half"}]})";

// "*" lets Kick lead to Wobble from whatever state is current. An exit_time is counted in passes
// of the clip, and Closed has no clip at all.
constexpr const char* kDoor = R"({
  "parameters": {"Open": "bool", "Kick": "trigger"},
  "default": "Closed",
  "states": {"Closed": {}, "Opening": {"clip": "Spin", "speed": 2}, "Wobble": {"clip": "Spin"}},
  "transitions": [
    {"from": "Closed", "to": "Opening", "when": [["Open", true]]},
    {"from": "Opening", "to": "Closed", "when": [["Open", false]]},
    {"from": "*", "to": "Wobble", "when": ["Kick"]},
    {"from": "Wobble", "to": "Closed", "exit_time": 2}]})";

TEST(Animation, ControllersMoveOnBoolsTriggersAndExitTimesAndLoopEvents) {
  AnimApp t(
      AssetFiles{{"animations/Spin.json", kSpin}, {"animations/controllers/Door.json", kDoor}});
  GameObject& o = t.Object("o");
  o.SetActive(false);
  auto& dial = o.AddComponent<Dial>();
  auto& a = o.AddComponent<Animator>();
  a.controller = "Door";
  o.SetActive(true);
  EXPECT_EQ(a.current_state(), "Closed");

  a.Advance(0.1f);
  EXPECT_EQ(a.current_state(), "Closed");
  a.SetBool("Open", true);
  // The transition and the step happen in one call: 0.125 s at speed 2 is 0.25 s of the clip, a
  // quarter turn.
  a.Advance(0.125f);
  EXPECT_EQ(a.current_state(), "Opening");
  EXPECT_NEAR(o.transform().local_rotation, 90.0f, 1e-3f) << "speed 2";
  // Adds 1.0 s of clip time, from 0.25 to 1.25. The first "start" was already recorded when the
  // state was entered.
  a.Advance(0.5f);  // through the half-way event and round to the start of the next pass
  EXPECT_EQ(dial.calls, (std::vector<std::string>{"start", "half", "start"}));
  a.SetBool("Open", false);
  // A step of zero length still checks the transitions.
  a.Advance(0.0f);
  EXPECT_EQ(a.current_state(), "Closed");

  a.SetTrigger("Kick");
  a.Advance(1.5f);
  EXPECT_EQ(a.current_state(), "Wobble");
  // Reaches 1.9 passes, just short of the exit time; the next step makes it 2.1.
  a.Advance(0.4f);
  EXPECT_EQ(a.current_state(), "Wobble");
  a.Advance(0.2f);
  EXPECT_EQ(a.current_state(), "Closed") << "exit time 2: after two passes";
}

TEST(Animation, OverrideSetsSwapSpritesAndMissingAnimationsAreHarmless) {
  AnimApp t(AssetFiles{{"animations/Pop.json", kPop}});
  GameObject& o = t.Object("o");
  o.SetActive(false);
  auto& dial = o.AddComponent<Dial>();
  auto& a = o.AddComponent<Animator>();
  a.triggers = {"Pop", "Missing"};
  o.SetActive(true);
  // Replaces sprite names as the track writes them: the clip still says a/1, the field receives
  // skin7/1.
  a.SetSpriteOverrides({{"a/1", "skin7/1"}});
  a.SetTrigger("Pop");
  a.Advance(0.1f);
  EXPECT_EQ(dial.sprite, "skin7/1");

  a.SetTrigger("Missing");
  a.Advance(0.1f);
  EXPECT_EQ(a.current_state(), "Idle") << "a state without its clip ends at once";

  GameObject& other = t.Object("other");
  other.SetActive(false);
  auto& broken = other.AddComponent<Animator>();
  // A controller that cannot be found leaves the state name empty, and the calls below must still
  // go through.
  broken.controller = "NoSuchController";
  other.SetActive(true);
  broken.SetTrigger("Pop");
  broken.Advance(0.1f);
  EXPECT_EQ(broken.current_state(), "");
}

TEST(Animation, UnscaledAnimatorsRunWhileTheGameIsPaused) {
  AnimApp t(AssetFiles{{"animations/Spin.json", kSpin}});
  GameObject& paused = t.Object("paused");
  GameObject& ui = t.Object("ui");
  for (GameObject* o : {&paused, &ui}) {
    o->SetActive(false);
    auto& a = o->AddComponent<Animator>();
    a.triggers = {"Spin"};
    a.unscaled_time = o == &ui;
    o->SetActive(true);
    a.SetTrigger("Spin");
  }
  // At scale 0 only the animator on unscaled time moves: 15 frames of 1/60 s are a quarter second,
  // so 90 degrees.
  t.app->time().time_scale = 0.0f;
  t.app->RunFrames(15);
  EXPECT_EQ(paused.transform().local_rotation, 0.0f);
  EXPECT_NEAR(ui.transform().local_rotation, 360.0f / 60 * 15, 0.01f);
}

// Number tracks are played from flat float arrays: they must give what the keys give, at the keys,
// between them, before and after them, for every curve; mixed keys stay on the keys.
TEST(Animation, FlatTracksPlayExactlyAsTheirKeys) {
  struct Case {
    const char* track;
    int width;  // 0: not flat
  };
  // The width is how many numbers a key holds, if all keys agree. It is 0 for a number mixed with
  // a list, lists of different lengths, text, or five numbers. The track with two keys at 0.5
  // covers a jump from 1 to 7.
  const Case cases[] = {
      {R"({"property": "rotation", "keys": [[0, 0], [0.3, 90], [1, 45]]})", 1},
      {R"({"property": "scale", "curve": "smooth", "keys": [[0.2, [1, 1]], [0.6, [2, 3.5]]]})", 2},
      {R"({"property": "position", "curve": "step", "keys": [[0, [1, 2, 3]], [0.5, [4, 5, 6]]]})",
       3},
      {R"({"property": "X.a", "keys": [[0, 1], [0.5, 1], [0.5, 7], [1, 2]]})", 1},
      {R"({"property": "X.a", "keys": [[0, 1], [0.5, [1, 2]]]})", 0},
      {R"({"property": "X.a", "keys": [[0, [1]], [0.5, [1, 2]]]})", 0},
      {R"({"property": "X.a", "keys": [[0, 1], [0.5, "b"]]})", 0},
      {R"({"property": "X.a", "keys": [[0, [1, 2, 3, 4, 5]], [1, [0, 0, 0, 0, 0]]]})", 0},
  };
  for (const Case& c : cases) {
    auto j = nlohmann::json::parse(std::string(R"({"tracks": [)") + c.track + "]}");
    std::string error;
    auto clip = AnimationClip::FromJson(j, "t", &error);
    ASSERT_TRUE(clip) << error;
    const auto& track = clip->tracks.front();
    EXPECT_EQ(track.width, c.width) << c.track;
    if (track.width == 0) continue;
    // Covers times before the first key and after the last, exactly on keys, and in between.
    for (float t : {-1.0f, 0.0f, 0.1f, 0.2f, 0.25f, 0.3f, 0.45f, 0.5f, 0.6f, 0.99f, 1.0f, 2.0f}) {
      float flat[AnimationClip::Track::MAX_FLAT_WIDTH] = {};
      track.SampleFlat(t, flat);
      nlohmann::json keyed = AnimationClip::Sample(track, t);
      for (int i = 0; i < track.width; ++i) {
        // Sample gives a bare number for a track of width 1 and a list otherwise.
        float want = keyed.is_number() ? keyed.get<float>() : keyed[i].get<float>();
        // Compared for equality, not nearness: both ways of sampling must give the very same
        // float.
        EXPECT_EQ(flat[i], want) << c.track << " at " << t << " [" << i << "]";
      }
    }
  }
}

// Parameters set before the animator has loaded its controller are not lost.
TEST(Animation, ParametersSetBeforeLoadingCarryOver) {
  AnimApp t(
      AssetFiles{{"animations/Spin.json", kSpin}, {"animations/controllers/Door.json", kDoor}});
  GameObject& o = t.Object("o");
  o.SetActive(false);
  o.AddComponent<Dial>();
  auto& a = o.AddComponent<Animator>();
  a.controller = "Door";
  a.SetBool("Open", true);
  a.SetTrigger("Unknown");
  o.SetActive(true);
  EXPECT_TRUE(a.GetBool("Open"));
  EXPECT_TRUE(a.IsTriggerSet("Unknown")) << "a name the controller lacks is still remembered";
  // Open was set before waking, so the first step already leaves Closed.
  a.Advance(0.1f);
  EXPECT_EQ(a.current_state(), "Opening");
  a.ResetTrigger("Unknown");
  EXPECT_FALSE(a.IsTriggerSet("Unknown"));
}

}  // namespace
}  // namespace vantrel::testing
