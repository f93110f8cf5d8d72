/*
 * Drives the interface through queued finger, text and key events on a headless app and checks
 * which objects react. The touch helpers of UITestScene queue one event and run one frame, so a
 * tap takes two frames. EventJournal records the order in which an object gets its pointer events,
 * while CountTaps shows whether a button really fired. The later tests use the same touches to
 * work toggles, sliders, scroll lists and input fields. Positions are screen pixels counted up
 * from the bottom left, and the canvases are set up so that their units match.
 */
#include <gtest/gtest.h>

#include "platform/ui/controls.h"
#include "platform/ui/text.h"
#include "platform/ui/ui_system.h"
#include "platform/ui_test_scene.h"

namespace vantrel::testing {
namespace {

// Writes every interface event it gets into a journal.
class EventJournal : public Component,
                     public IPointerDownHandler,
                     public IPointerUpHandler,
                     public IPointerClickHandler,
                     public IPointerEnterHandler,
                     public IPointerExitHandler,
                     public IBeginDragHandler,
                     public IDragHandler,
                     public IEndDragHandler {
 public:
  explicit EventJournal(std::vector<std::string>& out) : _out(out) {}
  void OnPointerDown(PointerEventData&) override { Note("down"); }
  void OnPointerUp(PointerEventData&) override { Note("up"); }
  void OnPointerClick(PointerEventData&) override { Note("click"); }
  void OnPointerEnter(PointerEventData&) override { Note("enter"); }
  void OnPointerExit(PointerEventData&) override { Note("exit"); }
  void OnBeginDrag(PointerEventData&) override { Note("begin drag"); }
  void OnDrag(PointerEventData&) override { Note("drag"); }
  void OnEndDrag(PointerEventData&) override { Note("end drag"); }

 private:
  // The object's name comes first, so several journals can share one vector and still be told
  // apart.
  void Note(const char* what) { _out.push_back(game_object().name() + " " + what); }
  std::vector<std::string>& _out;
};

// Counts the taps of a button through a code listener.
void CountTaps(Button& b, int& taps) {
  // The counter is held by reference, so it has to outlive the last touch that can reach the
  // button.
  b.listeners.push_back([&taps] { ++taps; });
}

TEST(UIEvents, ATapClicksADragNeverDoes) {
  std::vector<std::string> out;
  UITestScene t;
  GameObject& a = t.Box(*t.canvas, "A", 100, 100, 200, 200);
  a.AddComponent<EventJournal>(out);
  t.Tap({150, 150});
  // The finger enters before it presses, and exits once lifted because it no longer points at
  // anything.
  EXPECT_EQ(out, (std::vector<std::string>{"A enter", "A down", "A up", "A click", "A exit"}));

  out.clear();
  t.Down({150, 150});
  t.MoveTo({152, 150});  // within the threshold: still a tap
  // 40 pixels from the press, past the threshold: this one move gives both the begin and the first
  // drag. The release at 200 is still on A, which spans 100 to 300, so the missing click is due to
  // the drag and not to the place.
  t.MoveTo({190, 150});
  t.MoveTo({200, 150});
  t.Up({200, 150});
  EXPECT_EQ(out, (std::vector<std::string>{"A enter", "A down", "A begin drag", "A drag", "A drag",
                                           "A up", "A end drag", "A exit"}));
}

TEST(UIEvents, ReleasingElsewhereIsNoClick) {
  UITestScene t;
  auto& button = t.Box(*t.canvas, "Button", 100, 100, 100, 100).AddComponent<Button>();
  int taps = 0;
  CountTaps(button, taps);
  t.Down({150, 150});
  t.MoveTo({154, 150});
  t.Up({600, 600});
  EXPECT_EQ(taps, 0);
  // A plain tap still counts after the abandoned press, so that press left nothing behind in the
  // button.
  t.Tap({150, 150});
  EXPECT_EQ(taps, 1);
}

TEST(UIEvents, WhatIsInFrontTakesTheTouchUnlessItLetsItThrough) {
  UITestScene t;
  auto& back = t.Box(*t.canvas, "Back", 100, 100, 300, 300).AddComponent<Button>();
  // Created after Back under the same parent, so it lies in front. It spans 150 to 250, which
  // leaves (120, 120) on Back alone for the last check.
  GameObject& cover = t.Box(*t.canvas, "Cover", 150, 150, 100, 100);
  int back_taps = 0;
  CountTaps(back, back_taps);

  t.Tap({200, 200});
  EXPECT_EQ(back_taps, 0) << "the cover blocks the touch";
  std::vector<UISystem::Hit> hits;
  UISystem::Of(*t.app).RaycastAll({200, 200}, hits);
  ASSERT_EQ(hits.size(), 2u);
  EXPECT_EQ(hits[0].object, &cover) << "front to back";
  EXPECT_EQ(hits[1].object, back.game_object().parent()->FindChild("Back"));

  cover.AddComponent<CanvasGroup>().blocks_raycasts = false;
  t.Tap({200, 200});
  EXPECT_EQ(back_taps, 1) << "a group that does not block lets it through";

  // The group blocks again here, so the picture's own flag is the one thing that can let this tap
  // through.
  cover.GetComponent<UIImage>()->raycast_target = false;
  cover.GetComponent<CanvasGroup>()->blocks_raycasts = true;
  t.Tap({200, 200});
  EXPECT_EQ(back_taps, 2) << "a picture that takes no touches is not in the way";

  // The group sits on the canvas, above the button, so this also shows that the switch reaches
  // down to descendants.
  t.canvas->AddComponent<CanvasGroup>().interactable = false;
  t.Tap({120, 120});
  EXPECT_EQ(back_taps, 2) << "a group that is not interactable switches its buttons off";
}

TEST(UIEvents, HigherCanvasesComeFirstAndDragsGoToTheAncestorThatTakesThem) {
  std::vector<std::string> out;
  UITestScene t;
  GameObject& top_canvas = t.app->scenes().active_scene().CreateObject("Top");
  auto& top = top_canvas.AddComponent<Canvas>();
  // The same reference as the scene's own canvas, so positions on both are the same screen pixels.
  top.reference_resolution = {1280, 720};
  top.sort_order = 5;
  GameObject& list = t.Box(*t.canvas, "List", 0, 0, 600, 600);
  list.AddComponent<EventJournal>(out);
  GameObject& row = t.Box(list, "Row", 0, 0, 600, 100);
  auto& row_button = row.AddComponent<Button>();
  int row_taps = 0;
  CountTaps(row_button, row_taps);
  GameObject& popup = t.Box(top_canvas, "Popup", 500, 0, 200, 200);
  popup.AddComponent<EventJournal>(out);

  // This point lies on Row, List and Popup alike. The higher sort order decides, although Popup
  // belongs to another canvas.
  t.Tap({550, 50});
  EXPECT_EQ(row_taps, 0) << "the popup's canvas is on top";
  EXPECT_EQ(out.front(), "Popup enter");

  out.clear();
  t.Down({50, 50});
  // 30 pixels up is still on Row, which is 100 high. Row has a button but no drag handler, so the
  // drag climbs to List, and the button gets no click although the finger is lifted over it.
  t.MoveTo({50, 80});
  t.Up({50, 80});
  EXPECT_EQ(row_taps, 0);
  EXPECT_NE(std::find(out.begin(), out.end(), "List begin drag"), out.end())
      << "the row does not drag, so its list does";
}

TEST(UIEvents, TwoFingersPressTwoButtonsAtOnce) {
  UITestScene t;
  std::vector<std::string> out;
  t.Box(*t.canvas, "Left", 0, 0, 200, 200).AddComponent<EventJournal>(out);
  t.Box(*t.canvas, "Right", 1000, 0, 200, 200).AddComponent<EventJournal>(out);
  // Queued directly, since the helper runs a frame after each event: here both presses must arrive
  // in the same frame, told apart by finger number.
  t.app->input().Queue(InputEvent::Finger(InputEvent::Type::FingerDown, 1, {100, 100}));
  t.app->input().Queue(InputEvent::Finger(InputEvent::Type::FingerDown, 2, {1100, 100}));
  t.Frames();
  EXPECT_NE(std::find(out.begin(), out.end(), "Left down"), out.end());
  EXPECT_NE(std::find(out.begin(), out.end(), "Right down"), out.end());
}

TEST(UIControls, TogglesSlidersAndScrollLists) {
  UITestScene t;
  GameObject& toggle_object = t.Box(*t.canvas, "Toggle", 0, 0, 100, 100);
  GameObject& check = t.Box(toggle_object, "Check", 10, 10, 80, 80);
  auto& toggle = toggle_object.AddComponent<Toggle>();
  toggle.graphic = &check;
  t.Frames();
  // The point lies on Check, the child in front, and the tap still reaches the Toggle on its
  // parent. The toggle starts on, so one tap turns it off and hides its graphic.
  t.Tap({50, 50});
  EXPECT_FALSE(toggle.is_on);
  EXPECT_FALSE(check.active_self());

  GameObject& slider_object = t.Box(*t.canvas, "Slider", 200, 0, 400, 50);
  auto& slider = slider_object.AddComponent<Slider>();
  slider.min_value = 10;
  slider.max_value = 50;
  slider.whole_numbers = true;
  // The slider spans 200 to 600, so 300 is a share of 0.25, and 10 + 0.25 * 40 gives 20.
  t.Tap({300, 25});  // a quarter of the way
  EXPECT_EQ(slider.value, 20.0f);
  t.Down({300, 25});
  t.MoveTo({700, 25});  // past the end
  t.Up({700, 25});
  EXPECT_EQ(slider.value, 50.0f);

  GameObject& view = t.Box(*t.canvas, "View", 700, 0, 300, 300);
  auto& scroll = view.AddComponent<ScrollRect>();
  GameObject& content = t.Element(view, "Content", 0, -700, 300, 1000);  // top at the view's top
  scroll.content = content.GetComponent<RectTransform>();
  scroll.inertia = false;
  t.Frames();
  t.Down({800, 150});
  t.MoveTo({800, 250});
  // The view ends at 300, but the drag stays with the list it began on. The whole way from 150 to
  // 400 counts, the first move included: -700 + 250 = -450.
  t.MoveTo({800, 400});
  t.Up({800, 400});
  EXPECT_NEAR(scroll.content->anchored_position.y, -700 + 250, 1e-3f) << "moved with the finger";
  scroll.inertia = true;
  t.Down({800, 150});
  t.MoveTo({800, 170});
  t.Up({800, 170});
  float after_release = scroll.content->anchored_position.y;
  t.Frames(10);
  EXPECT_GT(scroll.content->anchored_position.y, after_release) << "a flick glides on";
  t.Down({800, 150});
  // Far more travel than the list has. At 0 the bottom of the content meets the bottom of the
  // view; any higher and empty space would show below it. The frames that follow let it come to
  // rest there.
  t.MoveTo({800, 1400});
  t.MoveTo({800, 2600});
  t.Up({800, 2600});
  t.Frames(60);
  EXPECT_NEAR(scroll.content->anchored_position.y, 0.0f, 1e-3f) << "the end stays in view";
}

TEST(UIControls, AnInputFieldTakesTypedTextAndEndsOnReturn) {
  UITestScene t;
  GameObject& field_object = t.Box(*t.canvas, "Field", 100, 100, 400, 80);
  GameObject& label = t.Element(field_object, "Text", 0, 0, 400, 80);
  GameObject& hint = t.Element(field_object, "Placeholder", 0, 0, 400, 80);
  auto& field = field_object.AddComponent<InputField>();
  field.text_component = &label.AddComponent<Text>();
  field.placeholder = &hint;
  field.character_limit = 5;
  t.Frames();
  EXPECT_TRUE(hint.active_self());
  t.Tap({150, 150});
  EXPECT_TRUE(field.is_focused());
  EXPECT_TRUE(t.app->input().text_input_active());
  t.app->input().Queue(InputEvent::TextTyped("Zoë"));
  t.Frames();
  // Three characters are in already and the limit is five, so just the first two of these are
  // taken. The ë is two bytes in UTF-8, so the result is six bytes long.
  t.app->input().Queue(InputEvent::TextTyped("lala"));
  t.Frames();
  EXPECT_EQ(field.text, "Zoëla") << "five characters, not five bytes";
  t.app->input().Queue(InputEvent::KeyDown(Key::Backspace));
  t.Frames();
  EXPECT_EQ(field.text, "Zoël");
  t.app->input().Queue(InputEvent::KeyDown(Key::Return));
  t.Frames();
  EXPECT_FALSE(field.is_focused());
  EXPECT_EQ(field.text_component->text, "Zoël");
  // The placeholder stays hidden after editing ends because the field still holds text.
  EXPECT_FALSE(hint.active_self());

  t.Tap({150, 150});
  t.Tap({900, 600});  // elsewhere
  EXPECT_FALSE(field.is_focused()) << "a touch elsewhere ends the editing";
}

}  // namespace
}  // namespace vantrel::testing
