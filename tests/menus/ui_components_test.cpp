// The game's reusable interface pieces.
#include <gtest/gtest.h>

#include "menus/button_script.h"
#include "menus/outlined_text_script.h"
#include "menus/scroll_list_script.h"
#include "menus/ui_sprite_scripts.h"
#include "platform/animation/animator.h"
#include "platform/files.h"
#include "platform/reflection/component_registry.h"
#include "platform/render/sprite_renderer.h"
#include "platform/render/text_label.h"
#include "platform/resources/resources.h"
#include "platform/ui/controls.h"
#include "platform/ui/text.h"
#include "platform/ui_test_scene.h"

namespace vantrel::testing {
namespace {

// Stands in for a button's action: the number of calls tells a tap that went through from one that
// did not.
class Counter : public Component {
 public:
  int calls = 0;
  void Hit() { ++calls; }
};

// Makes the class and its method available by name. CallHit looks both up as strings, so the names
// here and there must agree.
VANTREL_REGISTER_COMPONENT(Counter, [](auto& t) { t.Method("Hit", &Counter::Hit); });

// Builds by hand the kind of call a button keeps in its list. The target must carry a Counter,
// since the method belongs to that type.
MethodCall CallHit(GameObject& target) {
  const ComponentType* type = ComponentRegistry::Instance().Find("Counter");
  MethodCall call;
  call.target = &target;
  call.type = type;
  call.method = type->FindMethod("Hit");
  return call;
}

TEST(ButtonScript, TapsCallTheActionPressesAnimateAndDragsStayWithTheButton) {
  UITestScene t;
  GameObject& view = t.Box(*t.canvas, "View", 0, 0, 600, 600);
  // The content is 1000 high in a view of 600, so there is room to scroll. Without it the drag
  // check below would pass even if the button let its drags through.
  auto& scroll = view.AddComponent<ScrollRect>();
  GameObject& content = t.Element(view, "Content", 0, -400, 600, 1000);
  scroll.content = content.GetComponent<RectTransform>();
  GameObject& button_object = t.Box(content, "Button", 0, 500, 300, 300);
  // Kept inactive while it is put together, so that the button starts up with its counter, its
  // animator and its call already in place.
  button_object.SetActive(false);
  auto& counter = button_object.AddComponent<Counter>();
  auto& animator = button_object.AddComponent<Animator>();
  animator.triggers = {"Normal", "Pressed"};
  auto& button = button_object.AddComponent<ButtonScript>();
  button._function.push_back(CallHit(button_object));
  button_object.SetActive(true);
  t.Frames();

  t.Down({100, 300});
  EXPECT_TRUE(button._button_down);
  // The animator may or may not have used up the trigger by this frame, so either the waiting
  // trigger or the state it leads to is accepted.
  EXPECT_TRUE(animator.IsTriggerSet("Pressed") || animator.current_state() == "Pressed");
  t.Up({100, 300});
  EXPECT_EQ(counter.calls, 1);
  EXPECT_FALSE(button._button_down);

  // The finger travels 120 pixels and comes up still on the button. The content must not follow
  // it, and the release must not count as a tap.
  float before = scroll.content->anchored_position.y;
  t.Down({100, 300});
  t.MoveTo({100, 360});
  t.MoveTo({100, 420});
  t.Up({100, 420});
  EXPECT_EQ(scroll.content->anchored_position.y, before) << "the button keeps its drags";
  EXPECT_EQ(counter.calls, 1) << "and a drag is no tap";

  // The count stays at 1 from the first tap, so a button that is switched off ignores touches.
  button.SetInteractable(false);
  t.Tap({100, 300});
  EXPECT_EQ(counter.calls, 1);
}

// A row record that writes its name into the row's text.
struct NameRow : ScrollListRowData {
  std::string name;
  explicit NameRow(std::string n) : name(std::move(n)) {}
  // Needs a Text on the row object, which the NameRow prefab written in the test below provides.
  void FillRow(GameObject& row) const override { row.GetComponent<Text>()->text = name; }
};

TEST(ScrollListScript, RowsFollowTheTemplatesAndTheContentGrows) {
  UITestScene t;
  // The prefab is written to disk before the app is created with this directory as its asset root,
  // so that the list can find it by name.
  std::filesystem::create_directories(t.dir / "assets" / "prefabs");
  ASSERT_TRUE(Files::WriteAllBytes(t.dir / "assets" / "prefabs" / "NameRow.json",
                                   R"({"name": "NameRow", "components": [
                                       {"type": "RectTransform", "size_delta": [500, 90]},
                                       {"type": "Text"}]})"));
  AppOptions o;
  o.headless = true;
  o.data_dir = t.dir / "data";
  o.asset_roots = {t.dir / "assets"};
  // Replaces the fixture's app and destroys the first one with its scenes. Objects must therefore
  // come from the new app, which is why the test builds its own canvas.
  t.app = std::make_unique<App>(o);
  Scene& scene = t.app->scenes().active_scene();
  GameObject& canvas = scene.CreateObject("Canvas");
  canvas.AddComponent<Canvas>();
  GameObject& list = canvas.CreateChild("List");
  list.SetActive(false);
  GameObject& content = list.CreateChild("Viewport").CreateChild("Content");
  content.AddComponent<RectTransform>();
  // Anchored to the top centre, so a negative y counts downwards from the content's upper edge.
  auto place = [&](const char* name, float y) {
    auto& rt = content.CreateChild(name).AddComponent<RectTransform>();
    rt.anchor_min = rt.anchor_max = {0.5f, 1.0f};
    rt.anchored_position = {0, y};
  };
  // The two templates set the pattern for the rows: the first gives the start, and their
  // difference the step of 100.
  place("RowObject1", -60);
  place("RowObject2", -160);
  auto& script = list.AddComponent<ScrollListScript>();
  script.row_prefab = "NameRow";
  list.SetActive(true);
  EXPECT_FALSE(content.FindChild("RowObject1")->active_self()) << "the templates hide";

  std::vector<NameRow> rows{NameRow("Ann"), NameRow("Bo"), NameRow("Cy")};
  script.UpdateList(rows);
  ASSERT_EQ(script._rows.size(), 3u);
  // The third row has no template. Its place is worked out as -60 - 2 * 100 = -260.
  EXPECT_EQ(script._rows[2]->GetComponent<RectTransform>()->anchored_position, (Vec2{0, -260}));
  EXPECT_EQ(script._rows[1]->GetComponent<Text>()->text, "Bo");
  // Three rows make two steps of 100, plus 120, so 320 in all. That leaves 60 below the last row's
  // position, as much as there is above the first.
  EXPECT_FLOAT_EQ(content.GetComponent<RectTransform>()->size_delta.y, 100 * 2 + 120);

  // A shorter list reuses row 0 with the new name and only hides rows 1 and 2, so the count of row
  // objects stays at 3.
  script.UpdateList(std::vector<NameRow>{NameRow("Dee")});
  EXPECT_EQ(script._rows.size(), 3u) << "rows are kept for later";
  EXPECT_TRUE(script._rows[0]->active_self());
  EXPECT_FALSE(script._rows[1]->active_self());
  EXPECT_EQ(script._rows[0]->GetComponent<Text>()->text, "Dee");
}

TEST(OutlinedTextScript, TheOutlineFadesFasterThanTheText) {
  UITestScene t;
  GameObject& label = t.app->scenes().active_scene().CreateObject("Name");
  label.SetActive(false);
  auto& text = label.AddComponent<TextLabel>();
  text.text = "Zebo";
  auto& outlined = label.AddComponent<OutlinedTextScript>();
  label.SetActive(true);
  // The test sets no width itself, so an outline here shows that the script gave the label one
  // when it became active.
  EXPECT_GT(text.outline_width, 0.0f);
  outlined.UpdateAlpha(0.5f);
  EXPECT_FLOAT_EQ(text.color.a, 0.5f);
  // The text takes the alpha as given, while the outline gets its fourth power: 0.5 * 0.5 * 0.5 *
  // 0.5 = 0.0625.
  EXPECT_FLOAT_EQ(text.outline_color.a, 0.0625f);
}

TEST(SpriteScripts, HandsFollowTheirSpriteAndPlaceholdersVanish) {
  UITestScene t;
  GameObject& hand = t.Box(*t.canvas, "Hand", 0, 0, 100, 100);
  auto& renderer = hand.AddComponent<SpriteRenderer>();
  renderer.sprite = t.app->resources().LoadSprite("UI/panel");
  ASSERT_TRUE(renderer.sprite);
  auto& script = hand.AddComponent<UIHandScript>();
  // Both ends are connected by hand: the renderer the sprite is read from and the image it is
  // shown on.
  script._sprite_renderer = &renderer;
  script._image = hand.GetComponent<UIImage>();
  t.Frames();
  // Compares pointers, so the image must show the very sprite the renderer holds and not one that
  // looks like it.
  EXPECT_EQ(hand.GetComponent<UIImage>()->current_sprite(), renderer.sprite.get());

  GameObject& marker = t.app->scenes().active_scene().CreateObject("Marker");
  // Starts with a real sprite, so that finding none after the frames proves it was taken away. The
  // renderer itself stays on the object.
  marker.AddComponent<SpriteRenderer>().sprite = renderer.sprite;
  marker.AddComponent<RemoveSpriteScript>();
  t.Frames();
  EXPECT_EQ(marker.GetComponent<SpriteRenderer>()->sprite, nullptr);
}

}  // namespace
}  // namespace vantrel::testing
