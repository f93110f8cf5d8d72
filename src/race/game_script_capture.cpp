// The race picture: the ring of the last seconds, its looping preview on the boards, the export
// as an animated GIF (or the finish's still) and the run's link.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "capture/gif_export.h"
#include "capture/gif_preview_script.h"
#include "capture/gif_ring.h"
#include "capture/record_camera_script.h"
#include "platform/animation/animator.h"
#include "platform/app.h"
#include "platform/files.h"
#include "platform/game_object.h"
#include "platform/image/png_codec.h"
#include "platform/log.h"
#include "platform/render/camera.h"
#include "platform/render/renderer.h"
#include "platform/render/sprite.h"
#include "platform/share_sheet.h"
#include "platform/ui/graphic.h"
#include "platform/ui/text.h"
#include "race/game_script.h"
#include "race/race_automation.h"
#include "race/race_choice.h"
#include "shell/game_data.h"
#include "shell/screen_capture.h"

namespace vantrel {

namespace {

using Mode = GameData::GameMode;

// A null object counts as hidden, so a canvas lookup can be passed in untested. The test covers
// the whole hierarchy: a board that is on under a parent that is off is not shown.
bool Shown(const GameObject* o) {
  return o && o->ActiveInHierarchy();
}

void Show(GameObject* o, bool shown) {
  if (o) o->SetActive(shown);
}

// Without a Text on the object or on its "Text" child nothing is written, so rows that lack a note
// need no test at the call.
void SetText(GameObject* o, const std::string& text) {
  if (!o) return;
  Text* t = o->GetComponent<Text>();
  // A note on a row keeps its words in a child.
  if (!t) {
    GameObject* words = o->FindChild("Text");
    t = words ? words->GetComponent<Text>() : nullptr;
  }
  if (t) t->text = text;
}

UIImage* ImageOf(GameObject* o) {
  return o ? o->GetComponent<UIImage>() : nullptr;
}

// Where the shared picture went, as the player reads it: the home folder as "~".
std::string ShortPath(const std::filesystem::path& path) {
  std::string p = path.string();
  const char* home = std::getenv("HOME");
  // Searching backwards from position 0 can match only at the start, so this is a prefix test:
  // with HOME "/home/me", "/home/me/Pictures/a.gif" reads "~/Pictures/a.gif". An empty HOME would
  // match every path, so it is ruled out first, and the path then stays whole.
  if (home && *home && p.rfind(home, 0) == 0) return "~" + p.substr(std::string(home).size());
  return p;
}

}  // namespace

// Runs again whenever the window's size stops fitting the ring. The camera's recorder is looked up
// or added only while none is known; the ring is made anew on each call.
void GameScript::InitGifCapture() {
  GameData* game_data = GameData::game_data;
  if (_main_camera && !_record_camera_script) {
    _record_camera_script = _main_camera->GetComponent<RecordCameraScript>();
    if (!_record_camera_script)
      _record_camera_script = &_main_camera->AddComponent<RecordCameraScript>();
  }
  // A null ring is how the other methods know that nothing is recorded. It stays null when
  // recording is off or when Create fails, and the race goes on without it.
  _gif_ring.reset();
  if (game_data && game_data->IsRecordingGif()) {
    Renderer& renderer = app().renderer();
    std::string error;
    _gif_ring =
        GifRing::Create(renderer, renderer.screen_width(), renderer.screen_height(), &error);
    if (!_gif_ring) Log::Warn("The race is not recorded as a GIF: {}", error);
  }
  if (!_record_camera_script) return;
  // The recorder gets a bare pointer while this object owns the ring, so each replacement of the
  // ring must be followed by Attach, also when the new ring is null.
  _record_camera_script->Attach(_gif_ring.get(), [this] { return MayCaptureGif(); });
  _record_camera_script->set_enabled(_gif_ring != nullptr);
}

// Keeps the ring to the race itself: nothing from before the start, from the podium, from a pause
// or from the end boards of the two timed modes, and nothing while an export runs.
bool GameScript::MayCaptureGif() const {
  if (!_race_started || _reached_podium || _creating_gif) return false;
  if (app().time().time_scale == 0.0f) return false;
  Mode mode = CurrentMode();
  if (mode == Mode::InfinityRun && Shown(CanvasChild("InfinityRun/RetryBoard"))) return false;
  if (mode == Mode::Bonus && Shown(_bonus_finish_board)) return false;
  return true;
}

// Call it once the board is already showing, since the visible board decides which preview box is
// fitted. The loop starts again from the oldest picture, and the first one is due at once.
void GameScript::InitPreviewGif() {
  _next_preview_gif_index = 0;
  // Unscaled time, because the preview also plays on the pause board, where the time scale may be
  // zero.
  _next_preview_gif_frame_time = static_cast<float>(app().time().unscaled_time);
  Camera* camera = _main_camera ? _main_camera->GetComponent<Camera>() : nullptr;
  float aspect = camera ? camera->aspect() : 16.0f / 9.0f;
  auto adjust = [aspect](GameObject* box) {
    if (auto* preview = box ? box->GetComponent<GifPreviewScript>() : nullptr) {
      preview->AdjustHeight(aspect);
    }
  };
  if (_gif_ring) {
    if (Shown(CanvasChild("PauseBoard"))) {
      adjust(CanvasChild("PauseBoard/GifPreview"));
    } else if (Shown(CanvasChild("PodiumBoard"))) {
      adjust(CanvasChild("PodiumBoard/ShareBoard/GifPreview"));
    } else if (CurrentMode() == Mode::InfinityRun) {
      adjust(CanvasChild("InfinityRun/RetryBoard/GifPreview"));
    } else if (CurrentMode() == Mode::Bonus && _bonus_finish_board) {
      adjust(_bonus_finish_board->FindChild("GifPreview"));
    }
    // With a ring, HandlePreviewGif fills in the picture, so the still below is left for races
    // that are not recorded.
    return;
  }
  GameData* game_data = GameData::game_data;
  // The still comes from PrintScreen and may be missing if the capture failed; the box is then
  // left as it is.
  if (!Shown(CanvasChild("PodiumBoard")) || !game_data || !game_data->_screen_shot_texture) return;
  adjust(CanvasChild("PodiumBoard/ShareBoard/GifPreview"));
  GameObject* picture = CanvasChild("PodiumBoard/ShareBoard/GifPreview/GifImage");
  Show(picture, true);
  if (UIImage* image = ImageOf(picture)) {
    image->SetSprite(Sprite::Create(game_data->_screen_shot_texture, 100.0f, {0.0f, 0.0f}));
  }
}

// Finds the one visible board that has a preview, then shows either the export's progress or the
// next picture when it is due. All boards share one index and one due time, so only one of them
// plays at a time.
void GameScript::HandlePreviewGif() {
  // A window resized since the ring was made gets a ring of its new size (the old pictures,
  // of another shape, are let go).
  const Renderer& renderer = app().renderer();
  // The ring is not replaced during an export: CreateGif reads it without a null test, and a new
  // ring would be empty or might not be made at all. A resize in that time is dealt with once the
  // export has ended.
  if (_gif_ring && !_creating_gif &&
      !_gif_ring->Fits(renderer.screen_width(), renderer.screen_height())) {
    InitGifCapture();
  }
  GameObject* board = nullptr;
  const char* picture_path = "GifPreview/GifImage";
  // The pause board is asked first, so it wins if another board is showing as well.
  if (Shown(CanvasChild("PauseBoard"))) {
    board = CanvasChild("PauseBoard");
  } else if (Shown(CanvasChild("PodiumBoard"))) {
    board = CanvasChild("PodiumBoard");
    picture_path = "ShareBoard/GifPreview/GifImage";
  } else if (Shown(CanvasChild("InfinityRun/RetryBoard"))) {
    board = CanvasChild("InfinityRun/RetryBoard");
  } else if (Shown(_bonus_finish_board)) {
    board = _bonus_finish_board;
  }
  if (!board) return;
  GameObject* picture = board->Find(picture_path);
  GameObject* box = picture ? picture->parent() : nullptr;
  if (!picture || !box) return;
  if (!_gif_ring) {
    // Without recording only the podium shows a picture: the finish's still.
    if (board != CanvasChild("PodiumBoard")) Show(box, false);
    return;
  }
  GameObject* loading = box->FindChild("Loading");
  if (_creating_gif) {
    Show(loading, true);
    Show(picture, false);
    // Before the export object exists the note reads 0%; a progress of 0.376 reads 38%.
    int percent = _gif_export ? static_cast<int>(std::lround(_gif_export->progress() * 100.0f)) : 0;
    SetText(loading ? loading->FindChild("Text") : nullptr,
            "Making the GIF " + std::to_string(percent) + "%");
    return;
  }
  Show(loading, false);
  Show(picture, true);
  const float now = static_cast<float>(app().time().unscaled_time);
  if (now < _next_preview_gif_frame_time) return;
  // The next time counts from the due time, not from now, so small delays do not slow the loop.
  // After a long stall the later value wins, so missed pictures are not rushed through. With a
  // period of 0.1 s and a picture due at 5.0, drawing at 5.03 sets 5.1, but drawing at 5.5 sets
  // 5.5.
  _next_preview_gif_frame_time =
      std::max(_next_preview_gif_frame_time + 1.0f / GifRing::RECORD_GIF_FPS, now);
  std::optional<GifRing::Pick> pick = _gif_ring->NextReady(_next_preview_gif_index);
  UIImage* image = ImageOf(picture);
  // The index is left alone here, so the next try asks from the same place.
  if (!pick) {
    Show(picture, false);
    return;
  }
  // The ordinal drives the loop and the slot only names the texture to draw. The remainder brings
  // the loop back to 0 after the last ordinal.
  _next_preview_gif_index = (pick->ordinal + 1) % GifRing::MAX_IMAGE_FRAMES;
  // The slot itself is shown: the renderer draws it without a read-back.
  if (image) {
    image->SetSprite(
        Sprite::Create(_gif_ring->_saved_texture_renders[pick->slot], 100.0f, {0.0f, 0.0f}));
  }
}

// With a ring it starts the GIF export and returns at once; without one it saves the finish's
// still before returning, and only from the podium.
void GameScript::ShareGif() {
  GameData* game_data = GameData::game_data;
  if (!game_data) return;
  if (_gif_ring) {
    if (_creating_gif) return;
    // Set before the routine starts: from here a second press is ignored, recording stops and the
    // ring is not replaced. CreateGif clears it.
    _creating_gif = true;
    ShowCanvasChild("UIFadeBlocking", true);
    if (auto* a = CanvasChild("UIFadeBlocking")->GetComponent<Animator>())
      a->SetTrigger("UIFadeIn");
    // An empty path sends the GIF to the share sheet instead of copying it to a given file.
    StartRoutine(CreateGif({}), "CreateGif");
    return;
  }
  if (!Shown(CanvasChild("PodiumBoard")) || !game_data->_screen_shot_texture) return;
  GameObject* saved = CanvasChild("PodiumBoard/ShareBoard/Saved");
  std::string error;
  std::optional<Image> still = game_data->_screen_shot_texture->ReadPixels(&error);
  std::filesystem::path file = app().files().cache_path() / "shared_img.png";
  if (!still || !Renderer::SavePng(*still, file, &error)) {
    Log::Error("The picture cannot be saved: {}", error);
    game_data->OpenDialogBox("Could not save the picture:\n" + error, true);
    return;
  }
  ShareSheet share(app().system());
  ShareSheet::Saved result = share.ShareFile(file, "Vantrel", GameData::DeviceTime());
  if (!result.ok) {
    Log::Error("{}", result.error);
    game_data->OpenDialogBox(result.error, true);
    return;
  }
  // Kept for OpenSharedPictureFolder, which opens the folder that holds this file.
  _shared_picture_path = result.path;
  SetText(saved, "Saved to " + ShortPath(result.path) + "\nThe path is on the clipboard.");
  Show(saved, true);
  Show(CanvasChild("PodiumBoard/ShareBoard/OpenFolder"), true);
}

// The caller must have a ring and must have set _creating_gif. With an empty also_to the file is
// shared and problems open a dialog; otherwise it is copied there and a failure goes to the race
// automation.
Routine GameScript::CreateGif(std::filesystem::path also_to) {
  GameData* game_data = GameData::game_data;
  const double started = app().time().realtime;
  std::string error;
  // Reading the ring back is quick (a few milliseconds for all of it); the slow part, the
  // colours and the file, runs on the worker.
  std::vector<Image> frames = _gif_ring->ReadFrames(&error);
  std::filesystem::path path = app().files().persistent_data_path() / "Vantrel.gif";
  bool ok = false;
  if (frames.empty()) {
    error = error.empty() ? "nothing has been recorded yet" : error;
  } else {
    _gif_export = std::make_unique<GifExport>(std::move(frames), path);
    Log::Line("Z51 " + std::to_string(app().time().realtime - started));
    // Waits frame by frame, so the game keeps drawing and HandlePreviewGif can show the
    // percentage.
    while (!_gif_export->done())
      co_await NextFrame();
    Log::Line("Z53 " + std::to_string(app().time().realtime - started));
    // The result and its message are taken before the reset destroys the export that holds them.
    ok = _gif_export->ok();
    error = _gif_export->error();
    _gif_export.reset();
  }
  GameObject* saved = CanvasChild("PodiumBoard/ShareBoard/Saved");
  if (!ok) {
    Log::Error("The GIF cannot be saved: {}", error);
    if (also_to.empty() && game_data) {
      game_data->OpenDialogBox("Could not save the GIF:\n" + error, true);
    }
  } else if (!also_to.empty()) {
    ok = Files::Copy(path, also_to, &error);
  } else {
    ShareSheet share(app().system());
    ShareSheet::Saved result = share.ShareFile(path, "Vantrel", GameData::DeviceTime());
    ok = result.ok;
    error = result.error;
    if (ok) {
      _shared_picture_path = result.path;
      std::string where = "Saved to " + ShortPath(result.path) + "\nThe path is on the clipboard.";
      SetText(saved, where);
      SetText(CanvasChild("PauseBoard/GifPreview/Saved"), where);
      // Every board's note gets the text, but a note is shown only if its own board is up at this
      // moment.
      Show(saved, Shown(CanvasChild("PodiumBoard")));
      Show(CanvasChild("PauseBoard/GifPreview/Saved"), Shown(CanvasChild("PauseBoard")));
      SetText(CanvasChild("InfinityRun/RetryBoard/GifPreview/Saved"), where);
      Show(CanvasChild("InfinityRun/RetryBoard/GifPreview/Saved"),
           Shown(CanvasChild("InfinityRun/RetryBoard")));
      GameObject* bonus_saved =
          _bonus_finish_board ? _bonus_finish_board->Find("GifPreview/Saved") : nullptr;
      SetText(bonus_saved, where);
      Show(bonus_saved, Shown(_bonus_finish_board));
      Show(CanvasChild("PodiumBoard/ShareBoard/OpenFolder"), Shown(CanvasChild("PodiumBoard")));
    } else if (game_data) {
      Log::Error("{}", error);
      game_data->OpenDialogBox(error, true);
    }
  }
  if (ok && game_data)
    game_data->AnalyticsEvent(GameData::AnalyticsType::Complete, "ShareGif", "", "");
  // Reached after success and failure alike; if it stayed set, sharing would ignore every later
  // press and recording would not resume.
  _creating_gif = false;
  ShowCanvasChild("UIFadeBlocking", false);
  if (!also_to.empty() && !ok) {
    if (RaceAutomation* automation = RaceAutomation::Active()) {
      automation->Fail("the GIF could not be saved: " + error);
    }
  }
}

// Waits for the end of the frame so that the picture holds everything drawn in it. If the capture
// fails the texture stays null, which its readers test for.
Routine GameScript::PrintScreen() {
  co_await WaitEndOfFrame();
  GameData* game_data = GameData::game_data;
  if (!game_data) co_return;
  game_data->_screen_shot_texture.reset();
  std::string error;
  game_data->_screen_shot_texture = CaptureScreen(app(), &error);
  if (!game_data->_screen_shot_texture) Log::Warn("The finish picture cannot be taken: {}", error);
}

void GameScript::OpenSharedPictureFolder() {
  if (_shared_picture_path.empty()) return;
  ShareSheet share(app().system());
  if (!share.OpenFolder(_shared_picture_path.parent_path())) {
    if (GameData* game_data = GameData::game_data) {
      game_data->OpenDialogBox(
          "The folder cannot be opened here:\n" + ShortPath(_shared_picture_path.parent_path()),
          false);
    }
  }
}

// The button goes away before the upload starts, so one upload loop cannot be started on top of
// another by a second press.
void GameScript::ShareButtonClicked() {
  ShowCanvasChild("PodiumBoard/PodiumBoard/TimeBoard/ShareButton", false);
  ShowCanvasChild("UploadingRun", true);
  StartRoutine(WaitForShareUpload(), "WaitForShareUpload");
}

Routine GameScript::WaitForShareUpload() {
  GameData* game_data = GameData::game_data;
  if (!game_data) co_return;
  // Cleared first, so the success of an earlier share is not taken for this one.
  game_data->_share_upload_success = false;
  int tries = 0;
  while (true) {
    if (game_data->_share_upload_success) {
      Log::Line("Share upload success file " + game_data->_upload_replay_db.file_name);
      std::string text = "Check out my Vantrel run! " + game_data->_share_upload_link;
      ShowCanvasChild("UploadingRun", false);
      ShareSheet share(app().system());
      bool copied = share.ShareText(text);
      GameObject* note = PodiumChild("TimeBoard/ShareLinkText");
      // If the clipboard refuses the text, the note shows the bare link and does not claim that it
      // was copied.
      SetText(note, copied ? "Link copied: " + game_data->_share_upload_link
                           : game_data->_share_upload_link);
      Show(note, true);
      game_data->AnalyticsEvent(GameData::AnalyticsType::Start, "ShareRun",
                                std::to_string(CurrentLevel()), "");
      co_return;
    }
    game_data->StartRoutine(game_data->UploadReplay(Mode::SharedRun), "UploadReplay");
    // Real time, so the pace does not depend on the time scale. With one wait after each upload
    // request, the loop gives up after 20 requests, about 20 seconds.
    co_await WaitRealSeconds(1.0);
    if (++tries >= 20) {
      ShowCanvasChild("UploadingRun", false);
      ShowCanvasChild("ServerError", true);
      co_return;
    }
  }
}

// Saves what was asked for in a fixed order: the single frames, the GIF, then the still. A failure
// with the frames or the still ends the routine before the race is told to continue; a failed GIF
// is reported by CreateGif, and the still is tried all the same.
Routine GameScript::SaveFinishPictures(std::filesystem::path gif_out,
                                       std::filesystem::path still_out) {
  RaceAutomation* automation = RaceAutomation::Active();
  GameData* game_data = GameData::game_data;
  std::filesystem::path frames_out = automation ? automation->options().gif_frames_out : "";
  if (!frames_out.empty() && _gif_ring) {
    std::string error;
    std::vector<Image> frames = _gif_ring->ReadFrames(&error);
    // An empty ring counts as a failure but may leave no message, hence the fallback words below.
    bool ok = !frames.empty() && Files::CreateDirectories(frames_out, &error);
    for (std::size_t i = 0; ok && i < frames.size(); ++i) {
      std::optional<std::string> png = PngCodec::Encode(frames[i], &error);
      char name[32];
      // Three digits with leading zeros keep the files in playing order when sorted by name: index
      // 7 gives "frame_007.png".
      std::snprintf(name, sizeof name, "frame_%03zu.png", i);
      ok = png && Files::WriteAllBytes(frames_out / name, *png, &error);
    }
    if (!ok && automation) {
      automation->Fail("the recorded frames could not be saved: " +
                       (error.empty() ? std::string("nothing was recorded") : error));
      co_return;
    }
  }
  if (!gif_out.empty()) {
    if (!_gif_ring) {
      if (automation) automation->Fail("--gif-out: animated pictures are not recorded");
      co_return;
    }
    // ShareGif is bypassed here, so the flag that CreateGif relies on is set by hand.
    _creating_gif = true;
    co_await CreateGif(gif_out);
  }
  if (!still_out.empty() && game_data) {
    // With recording on there is no finish still yet: the podium's screen is taken once the
    // preview plays again after the export.
    if (!game_data->_screen_shot_texture) {
      co_await WaitUnscaledSeconds(0.25);
      co_await PrintScreen();
    }
    std::string error;
    std::optional<Image> still = game_data->_screen_shot_texture
                                     ? game_data->_screen_shot_texture->ReadPixels(&error)
                                     : std::nullopt;
    if (!still || !Renderer::SavePng(*still, still_out, &error)) {
      if (automation) automation->Fail("the still picture could not be saved: " + error);
      co_return;
    }
  }
  if (automation && automation->options().touch_to_continue) TouchToContinue();
}

}  // namespace vantrel
