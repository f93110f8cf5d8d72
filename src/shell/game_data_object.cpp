/*
 * Builds two interface trees in code: the game-wide object with its audio, dialog and ad curtain,
 * and the main canvas of a scene with its swipe and fade. Object names are part of the contract,
 * since other code finds the pieces by path, as GameData::OpenDialogBox does with
 * "Canvas/DialogBox/Box/Text". The dialog, the curtain and the swipe pieces are built complete and
 * then deactivated, so showing one later is only a matter of activating it. The game-wide canvas
 * sorts at 1000 and the main canvas at 100, which keeps a dialog above a scene's fade.
 */
#include "shell/game_data_object.h"

#include "platform/animation/animator.h"
#include "platform/app.h"
#include "platform/game_object.h"
#include "platform/scene.h"
#include "platform/scene_manager.h"
#include "platform/ui/canvas.h"
#include "platform/ui/controls.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/text.h"
#include "shell/fade_script.h"
#include "shell/game_audio_script.h"
#include "shell/game_data.h"

namespace vantrel {

namespace {

// Reuses a RectTransform that is already there, so calling it again on the same object does not
// add a second one.
RectTransform& Rect(GameObject& o) {
  auto* rt = o.GetComponent<RectTransform>();
  return rt ? *rt : o.AddComponent<RectTransform>();
}

RectTransform& Stretched(GameObject& o) {
  RectTransform& rt = Rect(o);
  rt.Stretch();
  return rt;
}

}  // namespace

GameObject& CreateGameDataObject(Scene& scene) {
  GameObject& root = scene.CreateObject("GameData");
  GameAudioScript::Create(root.CreateChild("AudioObject"), scene.manager().app().resources());
  GameObject& canvas = root.CreateChild("Canvas");
  auto& c = canvas.AddComponent<Canvas>();
  c.sort_order = 1000;  // above every scene's own interface

  // The game-wide dialog: the screen dims, a panel shows the message, a tap anywhere closes it.
  GameObject& dialog = canvas.CreateChild("DialogBox");
  Stretched(dialog);
  dialog.AddComponent<UIImage>().color = {0.0f, 0.0f, 0.0f, 0.6f};
  // Looks the instance up at the moment of the tap instead of capturing it, so a tap with no
  // instance does nothing. The button sits on the full-screen dimmer, which is what makes the
  // whole screen a close area.
  dialog.AddComponent<Button>().listeners.push_back([] {
    if (GameData::game_data) GameData::game_data->DialogBoxButton();
  });
  GameObject& box = dialog.CreateChild("Box");
  Rect(box).size_delta = {1200, 460};
  auto& panel = box.AddComponent<UIImage>();
  panel.sprite = "UI/panel";
  panel.type = UIImage::Type::Sliced;
  // Lets taps on the panel through to the dialog's button behind it.
  panel.raycast_target = false;
  GameObject& text_object = box.CreateChild("Text");
  RectTransform& text_rect = Stretched(text_object);
  // On a stretched rectangle the size is relative to the parent: the 1200 by 460 box leaves 1080
  // by 350 for the message. The shift of 15 upwards leaves more room below for the hint.
  text_rect.size_delta = {-120, -110};
  text_rect.anchored_position = {0, 15};
  auto& text = text_object.AddComponent<Text>();
  text.font_size = 46;
  text.wrap = true;
  text.outline_width = 2;
  GameObject& hint_object = box.CreateChild("Hint");
  RectTransform& hint_rect = Rect(hint_object);
  // Anchored across the box's bottom edge with its pivot at the bottom, so the hint covers the
  // strip from 22 to 72 units above that edge, whatever the box's width.
  hint_rect.anchor_min = {0, 0};
  hint_rect.anchor_max = {1, 0};
  hint_rect.pivot = {0.5f, 0};
  hint_rect.anchored_position = {0, 22};
  hint_rect.size_delta = {0, 50};
  auto& hint = hint_object.AddComponent<Text>();
  hint.text = "Tap to close";
  hint.font_size = 30;
  hint.color = {0.96f, 0.72f, 0.0f, 1.0f};
  dialog.SetActive(false);

  // The curtain shown while an ad loads: it fades in over the screen with its text, and takes
  // every touch meanwhile.
  GameObject& curtain = canvas.CreateChild("InterstitialAd");
  Stretched(curtain);
  curtain.AddComponent<UIImage>().color = {0.03f, 0.04f, 0.09f, 1.0f};
  // The image itself is opaque; the group starts at 0 so that one alpha value fades the backdrop
  // and its text together.
  curtain.AddComponent<CanvasGroup>().alpha = 0.0f;
  GameObject& curtain_text = curtain.CreateChild("Text");
  RectTransform& curtain_rect = Rect(curtain_text);
  curtain_rect.size_delta = {1400, 240};
  auto& loading = curtain_text.AddComponent<Text>();
  loading.text = "Loading Ad...";
  loading.font_size = 56;
  loading.wrap = true;
  loading.outline_width = 3;
  curtain.SetActive(false);
  // Added last, so the audio object, dialog and curtain already exist when the component's
  // creation step runs.
  root.AddComponent<GameData>();
  return root;
}

namespace {

// The swipe into a race: the frozen old screen, cut by a radial fill, and the wedge carrying the
// player's character on their rope. Both hidden until a scene enters with the swipe.
void CreateSwipe(GameObject& canvas) {
  GameObject& mask = canvas.CreateChild("ScreenMask");
  Stretched(mask);
  auto& cut = mask.AddComponent<UIImage>();
  cut.color = Color::White().WithAlpha(0.0f);  // the cut shows through the picture below
  cut.type = UIImage::Type::Filled;
  cut.fill_method = UIImage::FillMethod::Radial360;
  GameObject& screen = mask.CreateChild("Screen");
  Stretched(screen);
  auto& picture = screen.AddComponent<UIImage>();
  picture.raycast_target = false;
  picture.type = UIImage::Type::Filled;
  picture.fill_method = UIImage::FillMethod::Radial360;
  mask.SetActive(false);

  // Rope and character are children of this small centre object, so turning it swings both
  // together like the hand of a clock.
  GameObject& wedge = canvas.CreateChild("RopeTransition");
  RectTransform& centre = Rect(wedge);
  centre.size_delta = {10, 10};
  GameObject& rope = wedge.CreateChild("Rope");
  RectTransform& line = Rect(rope);
  // Anchor and pivot are both at the bottom centre, so the rope reaches 1400 units outwards from
  // the centre object instead of lying across it.
  line.anchor_min = line.anchor_max = {0.5f, 0.0f};
  line.pivot = {0.5f, 0.0f};
  line.size_delta = {40, 1400};
  rope.AddComponent<UIImage>().raycast_target = false;
  GameObject& character = wedge.CreateChild("Character");
  RectTransform& body = Rect(character);
  body.anchor_min = body.anchor_max = {0.5f, 0.0f};
  // Measured from the same bottom anchor as the rope, which puts the character at 700 of its 1400
  // units, halfway along.
  body.anchored_position = {0, 700};
  body.size_delta = {200, 260};
  auto& look = character.AddComponent<UIImage>();
  look.raycast_target = false;
  look.preserve_aspect = true;
  wedge.SetActive(false);
}

}  // namespace

GameObject& CreateMainCanvas(Scene& scene) {
  GameObject& canvas = scene.CreateObject("Canvas");
  canvas.set_tag("MainCanvas");
  canvas.AddComponent<Canvas>().sort_order = 100;
  CreateSwipe(canvas);
  GameObject& fade = canvas.CreateChild("Fade");
  Stretched(fade);
  // Starts opaque, so the new scene is covered from its first frame until the fade-in requested
  // below clears it.
  fade.AddComponent<UIImage>().color = {0.05f, 0.06f, 0.1f, 1.0f};
  auto& animator = fade.AddComponent<Animator>();
  animator.triggers = {"FadeOut", "FadeIn"};
  animator.unscaled_time = true;  // a paused race fades out too
  fade.AddComponent<FadeScript>().fade_in_on_start = true;
  return canvas;
}

}  // namespace vantrel
