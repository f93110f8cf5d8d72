/*
 * Writes scene and prefab JSON into a temporary directory, loads it through SceneFiles and checks
 * the objects that come out. Sample is the probe: it is registered under names the JSON can use,
 * and it records what Awake saw and which methods ran. Good scenes go through the app's scene
 * loading and appear after a stepped frame, while bad ones are loaded directly so that the error
 * text can be read. Prefabs are tested both nested in a scene and instantiated alone. The last
 * test uses no files and drives MethodCall and the component registry by hand.
 */
#include "platform/scene_file/scene_files.h"

#include <gtest/gtest.h>

#include "platform/files.h"
#include "platform/reflection/component_registry.h"
#include "platform/reflection/method_call.h"
#include "platform/test_app.h"
#include "platform/ui/text.h"

namespace vantrel::testing {
namespace {

// A component with one field of each kind a scene file can set.
class Sample : public Component {
 public:
  int count = 0;
  float speed = 0.0f;
  bool flag = false;
  std::string label;
  Vec2 offset;
  Vec3 where;
  std::vector<int> levels;
  GameObject* target = nullptr;
  Text* text = nullptr;
  MethodCallList on_tap;
  // What Awake saw: fields are set before any handler runs.
  int count_at_awake = -1;
  // Poke adds one and Add adds its argument to this same counter, so a test must know which of
  // them ran to read it.
  int calls = 0;
  std::string last_argument;

  // The initial -1 means Awake has not run. A loader that set fields after Awake would leave 0
  // here, the default of count, instead of the file's number.
  void Awake() override { count_at_awake = count; }
  void Poke() { ++calls; }
  void Say(std::string what) { last_argument = std::move(what); }
  void Add(int n) { calls += n; }
};

// The strings are the names that the JSON below and FindMethod look up, so renaming one means
// changing both sides. The members that record results are not registered.
VANTREL_REGISTER_COMPONENT(Sample, [](auto& t) {
  t.Field("count", &Sample::count)
      .Field("speed", &Sample::speed)
      .Field("flag", &Sample::flag)
      .Field("label", &Sample::label)
      .Field("offset", &Sample::offset)
      .Field("where", &Sample::where)
      .Field("levels", &Sample::levels)
      .Field("target", &Sample::target)
      .Field("text", &Sample::text)
      .Field("on_tap", &Sample::on_tap)
      .Method("Poke", &Sample::Poke)
      .Method("Say", &Sample::Say)
      .Method("Add", &Sample::Add);
});

struct Assets {
  TempDir dir;
  // Both folders are made up front, so a test can write scenes and prefabs in either order or
  // leave one folder empty.
  Assets() {
    std::filesystem::create_directories(dir / "scenes");
    std::filesystem::create_directories(dir / "prefabs");
  }
  // The name is the file's stem: Scene("Menu", ...) writes scenes/Menu.json, which is later loaded
  // as "Menu".
  void Scene(const std::string& name, const std::string& text) {
    EXPECT_TRUE(Files::WriteAllBytes(dir / "scenes" / (name + ".json"), text));
  }
  void Prefab(const std::string& name, const std::string& text) {
    EXPECT_TRUE(Files::WriteAllBytes(dir / "prefabs" / (name + ".json"), text));
  }
  // Gives a new SceneFiles on each call, with this directory as its single root.
  SceneFiles files() const { return SceneFiles({dir.path()}); }
};

// The target path starts with a slash and the prefab's own root name, yet it has to resolve
// wherever the prefab is placed. The text field names an object, and the loader turns that into
// the object's Text component.
constexpr const char* kBoxPrefab = R"({
  "name": "Box",
  "components": [{"type": "Sample", "count": 1, "target": "/Box/Inner", "text": "Inner"}],
  "children": [{"name": "Inner", "components": [{"type": "Text", "text": "inside"}]}]
})";

TEST(SceneFiles, ASceneFileLoadsByNameWithItsFieldsReferencesAndPrefabs) {
  Assets assets;
  assets.Prefab("Box", kBoxPrefab);
  // Logic is a root, so "../Canvas/Label" climbs out of it to the level of the roots and goes down
  // again. The Dialog entry renames and moves the Box prefab where it is placed.
  assets.Scene("Menu", R"({"objects": [
    {"name": "Canvas", "tag": "MainCanvas", "position": [1, 2, 3], "rotation": 45,
     "scale": [2, 3],
     "children": [
       {"name": "Label", "components": [{"type": "Text", "text": "Hello"}]},
       {"name": "Panel", "active": false},
       {"prefab": "Box", "name": "Dialog", "position": [5, 0]}
     ]},
    {"name": "Logic", "components": [{"type": "Sample", "count": 7, "speed": 2.5, "flag": true,
      "label": "go", "offset": [1, -1], "where": [1, 2, 3], "levels": [2, 3, 5],
      "target": "/Canvas/Panel", "text": "../Canvas/Label",
      "on_tap": [{"target": ".", "component": "Sample", "method": "Add", "argument": 4}]}]}
  ]})");
  TestApp t;
  // The SceneFiles here is a temporary that is gone before the scene is loaded, so what it
  // registers must not depend on it staying alive.
  assets.files().RegisterScenes(t.app->scenes());
  ASSERT_TRUE(t.app->scenes().HasScene("Menu"));
  t.app->scenes().LoadSceneAsync("Menu");
  // The load takes effect while frames run; one frame is enough for the new scene to become
  // active.
  t.Frames(1);
  Scene& scene = t.app->scenes().active_scene();
  ASSERT_EQ(scene.name(), "Menu");

  GameObject* canvas = scene.Find("/Canvas");
  ASSERT_NE(canvas, nullptr);
  EXPECT_EQ(canvas->tag(), "MainCanvas");
  EXPECT_EQ(canvas->transform().local_position, (Vec3{1, 2, 3}));
  EXPECT_EQ(canvas->transform().local_rotation, 45.0f);
  EXPECT_EQ(canvas->transform().local_scale, (Vec2{2, 3}));
  // Panel is inactive, and the lookup still has to find it.
  EXPECT_FALSE(scene.Find("Canvas/Panel")->active_self());
  EXPECT_EQ(scene.Find("Canvas/Label")->GetComponent<Text>()->text, "Hello");

  auto* logic = scene.Find("/Logic")->GetComponent<Sample>();
  ASSERT_NE(logic, nullptr);
  EXPECT_EQ(logic->count_at_awake, 7);
  EXPECT_EQ(logic->speed, 2.5f);
  EXPECT_TRUE(logic->flag);
  EXPECT_EQ(logic->label, "go");
  EXPECT_EQ(logic->offset, (Vec2{1, -1}));
  EXPECT_EQ(logic->where, (Vec3{1, 2, 3}));
  EXPECT_EQ(logic->levels, (std::vector<int>{2, 3, 5}));
  EXPECT_EQ(logic->target, scene.Find("Canvas/Panel"));
  EXPECT_EQ(logic->text, scene.Find("Canvas/Label")->GetComponent<Text>());
  // The call's target "." is the object holding the list, so Add(4) lands on this same Sample and
  // takes calls from 0 to 4.
  InvokeAll(logic->on_tap);
  EXPECT_EQ(logic->calls, 4);

  GameObject* dialog = scene.Find("Canvas/Dialog");
  ASSERT_NE(dialog, nullptr) << "the prefab root takes the placing object's name";
  // The file gives two numbers, [5, 0], and z stays 0.
  EXPECT_EQ(dialog->transform().local_position, (Vec3{5, 0, 0}));
  auto* box = dialog->GetComponent<Sample>();
  // The root is now called Dialog and sits under Canvas, but "/Box/Inner" still reaches the inner
  // object.
  EXPECT_EQ(box->target, dialog->FindChild("Inner")) << "prefab paths start at the prefab root";
  EXPECT_EQ(box->text->text, "inside");
}

// One scene text that must be refused, with fragments that must all occur somewhere in the error,
// in whatever order.
struct BadCase {
  const char* scene;
  std::vector<std::string> message_parts;
};

class SceneFileErrors : public ::testing::TestWithParam<BadCase> {};

TEST_P(SceneFileErrors, NameTheFileTheObjectAndTheField) {
  Assets assets;
  assets.Prefab("Box", kBoxPrefab);
  // This prefab contains itself, so loading it can end only through a limit on nesting; one of the
  // cases below places it.
  assets.Prefab("Loop", R"({"name": "Loop", "children": [{"prefab": "Loop"}]})");
  assets.Scene("Bad", GetParam().scene);
  TestApp t;
  Scene& scene = t.scene();
  std::string error;
  // Loading by path, without the scene manager, hands back the error text.
  EXPECT_FALSE(assets.files().LoadScene(scene, assets.dir / "scenes" / "Bad.json", &error));
  // The file name is required in every case, even where the text does not parse and there is no
  // object to name.
  EXPECT_NE(error.find("Bad.json"), std::string::npos) << error;
  for (const std::string& part : GetParam().message_parts) {
    EXPECT_NE(error.find(part), std::string::npos) << "missing '" << part << "' in: " << error;
  }
}

// Where an object is nested, the message is expected to give its path, as in "A/B". The misspelt
// "cuont" is deliberate. The last two cases fail before any object is read: one text is cut off,
// the other has a list at the top.
INSTANTIATE_TEST_SUITE_P(
    Cases, SceneFileErrors,
    ::testing::Values(
        BadCase{R"({"objects": [{"name": "A", "children": [{"name": "B",
                   "components": [{"type": "Nope"}]}]}]})",
                {"A/B", "unknown component Nope"}},
        BadCase{R"({"objects": [{"name": "A", "components": [{"type": "Sample", "cuont": 1}]}]})",
                {": A: Sample.cuont", "no such field"}},
        BadCase{R"({"objects": [{"name": "A", "components": [{"type": "Sample", "count": "x"}]}]})",
                {"Sample.count", "whole number"}},
        BadCase{R"({"objects": [{"name": "A", "components": [{"type": "Sample",
                   "target": "../Missing"}]}]})",
                {"A: Sample.target", "no object at ../Missing"}},
        BadCase{R"({"objects": [{"name": "A", "components": [{"type": "Sample",
                   "text": "."}]}]})",
                {"Sample.text", "no such component"}},
        BadCase{R"({"objects": [{"name": "A", "components": [{"type": "Sample",
                   "on_tap": [{"target": ".", "component": "Sample", "method": "Jump"}]}]}]})",
                {"Sample.on_tap", "no method Jump"}},
        BadCase{R"({"objects": [{"name": "A", "colour": 1}]})", {"A: colour", "unknown key"}},
        BadCase{R"({"objects": [{"name": "A", "children": [{"prefab": "Gone"}]}]})",
                {"no prefab named Gone"}},
        BadCase{R"({"objects": [{"prefab": "Loop"}]})", {"nest too deeply"}},
        BadCase{R"({"objects": [{"name": "A", "position": [1]}]})", {"A: position"}},
        BadCase{R"({"objects": [{"components": []}]})", {"needs a name"}},
        BadCase{R"({"objects": [)", {"not valid JSON"}}, BadCase{R"([1, 2])", {"objects"}}));

TEST(SceneFiles, ASceneThatFailsToLoadIsAbandonedAndTheOldOneStays) {
  Assets assets;
  assets.Scene("Good", R"({"objects": [{"name": "Here"}]})");
  assets.Scene("Broken", R"({"objects": [{"name": "A", "components": [{"type": "Nope"}]}]})");
  TestApp t;
  assets.files().RegisterScenes(t.app->scenes());
  t.app->scenes().LoadSceneAsync("Good");
  t.Frames(1);
  // The handle is kept because the outcome shows up on it later, not in the return value: an
  // unknown component type is met while loading.
  auto load = t.app->scenes().LoadSceneAsync("Broken");
  t.Frames(2);
  EXPECT_TRUE(load->abandoned);
  EXPECT_EQ(t.app->scenes().active_scene().name(), "Good");
  EXPECT_NE(t.scene().Find("Here"), nullptr);
}

TEST(SceneFiles, PrefabsInstantiateAwakeWithTheirFieldsOrLeaveNothingBehind) {
  Assets assets;
  assets.Prefab("Box", kBoxPrefab);
  // A list where count needs a number makes this prefab fail on a field, after its component type
  // has been recognised.
  assets.Prefab("Broken", R"({"name": "Broken", "components": [{"type": "Sample", "count": []}]})");
  TestApp t;
  GameObject& parent = t.Object("Parent");
  SceneFiles files = assets.files();
  std::string error;
  GameObject* box = files.Instantiate("Box", t.scene(), &parent, &error);
  ASSERT_NE(box, nullptr) << error;
  EXPECT_EQ(box->parent(), &parent);
  auto* sample = box->GetComponent<Sample>();
  // No frame has been stepped yet, so Awake ran inside Instantiate, with count already set to 1.
  EXPECT_EQ(sample->count_at_awake, 1);
  EXPECT_EQ(sample->target, box->FindChild("Inner"));
  EXPECT_TRUE(sample->IsActiveAndEnabled());

  EXPECT_EQ(files.Instantiate("Broken", t.scene(), &parent, &error), nullptr);
  EXPECT_NE(error.find("Sample.count"), std::string::npos) << error;
  EXPECT_EQ(files.Instantiate("../scenes/x", t.scene(), &parent, &error), nullptr);
  // Destroyed objects go at the end of a frame, so one is stepped before counting. The child that
  // remains is the good Box.
  t.Frames(1);
  EXPECT_EQ(parent.child_count(), 1u) << "failed instances are removed";
}

TEST(MethodCalls, GlobalTargetsAreFoundWhenCalledAndWrongArgumentsAreHarmless) {
  TestApp t;
  GameObject& keeper = t.Object("Keeper");
  auto& kept = keeper.AddComponent<Sample>();
  t.app->scenes().DontDestroyOnLoad(keeper);
  GameObject& button = t.Object("Button");

  const ComponentType* type = ComponentRegistry::Instance().Find("Sample");
  ASSERT_NE(type, nullptr);
  MethodCall call;
  call.owner = &button;
  // The target is held as a name and looked up on each Invoke, which is why changing the name
  // below redirects the same call.
  call.global_target = "Keeper";
  call.type = type;
  call.method = type->FindMethod("Say");
  call.argument = "hi";
  EXPECT_TRUE(call.Invoke());
  EXPECT_EQ(kept.last_argument, "hi");
  call.argument = 12;  // not a text: the method gets an empty one
  EXPECT_TRUE(call.Invoke());
  EXPECT_EQ(kept.last_argument, "");

  // A missing target makes Invoke return false, whereas the argument of the wrong kind above still
  // counted as a call.
  call.global_target = "Nobody";
  EXPECT_FALSE(call.Invoke());
  EXPECT_EQ(ComponentRegistry::Instance().TypeOf(kept), type);
  // Number fields are read and written as float through the registry, even count, which is an int.
  EXPECT_EQ(type->FindField("count")->get_number(kept), 0.0f);
  type->FindField("speed")->set_number(kept, 3.5f);
  EXPECT_EQ(kept.speed, 3.5f);
}

}  // namespace
}  // namespace vantrel::testing
