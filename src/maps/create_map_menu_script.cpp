/*
 * Runs the map editor: a picture is loaded, its background cleared if it has one, its walls
 * traced, and the start, rope and finish handles placed on it before the map is raced or shared.
 * Slow work goes to a thread, one Work at a time in _work; Update notices that it is done, joins
 * it and hands it to Finish, which alone applies results to the screen and GameData. Handles are
 * kept in map units around the picture's centre, and the scale in pixels per unit ties them to the
 * picture. Placements must be copied to GameData before Save, which reads them from there.
 */
#include "maps/create_map_menu_script.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <thread>

#include "maps/map_background.h"
#include "maps/map_editor_view.h"
#include "maps/map_picture_chooser.h"
#include "maps/map_reach.h"
#include "maps/quarlet_file.h"
#include "platform/app.h"
#include "platform/files.h"
#include "platform/image/picture_decoder.h"
#include "platform/image/png_chunks.h"
#include "platform/input/input.h"
#include "platform/log.h"
#include "platform/render/renderer.h"
#include "platform/render/sprite.h"
#include "platform/render/texture.h"
#include "platform/time.h"
#include "platform/ui/controls.h"
#include "platform/ui/text.h"
#include "shell/game_data.h"

namespace vantrel {

namespace fs = std::filesystem;
using namespace map_editor;

// Points at the live editor from Awake to OnDestroy, and is null outside that span.
CreateMapMenuScript* CreateMapMenuScript::_create_map_menu = nullptr;

namespace {

// Declared ahead because ReadPicture, a class member, ends with it while its body stands further
// down.
void TraceWalls(CreateMapMenuScript::Work& w);

}  // namespace

// Reads a picture the player handed over; every fault becomes a sentence for the player.
void CreateMapMenuScript::ReadPicture(Work& w) {
  // Runs on the worker thread, so it touches nothing but w: a fault goes into w.error, and Finish
  // shows it later on the main thread.
  std::string error;
  std::optional<std::string> bytes = Files::ReadAllBytes(w.path, &error);
  if (!bytes || bytes->empty()) {
    Log::Line("SelectedMapFile File read failed");
    w.error = "The picture cannot be read" + (error.empty() ? std::string(".") : ": " + error);
    return;
  }
  // Checked before decoding, so an oversized file costs no decoding time or memory.
  if (bytes->size() > QuarletFile::MAX_FILE_SIZE) {
    w.error = "The picture is too large to become a map.";
    return;
  }
  std::optional<Image> image = PictureDecoder::Decode(*bytes, &error);
  if (!image) {
    w.error = "This file is not a picture the game can read (" + error + ").";
    return;
  }
  // A map file brings its placements; the bytes read above tell, without reading the file again.
  if (PngChunks::HasSignature(*bytes) && PngChunks::Find(*bytes, QuarletFile::CHUNK_TYPE)) {
    QuarletMapData map;
    // If the placements cannot be loaded, w.map stays empty and the picture opens like a new one,
    // with default placements.
    if (QuarletFile::LoadPNG(w.path, map)) w.map = std::move(map);
  } else if (TransparentShare(*image) < ALMOST_OPAQUE) {
    // A photo or a drawing on paper: without this its whole rectangle is one wall.
    w.original = std::make_shared<const Image>(*image);
    ClearBackground(*image);
  }
  w.picture = std::make_shared<const Image>(std::move(*image));
  TraceWalls(w);
}

namespace {

void TraceWalls(CreateMapMenuScript::Work& w) {
  // A tolerance of 0 or more asks for a fresh clearing first. It is done on a copy, because the
  // picture handed in is shared with the editor and must stay as it is.
  if (w.tolerance >= 0) {
    Image cleared = *w.picture;
    ClearBackground(cleared, w.tolerance);
    w.picture = std::make_shared<const Image>(std::move(cleared));
  }
  const std::shared_ptr<const Image>& picture = w.picture;
  // One pixel per unit: the walls in picture pixels from the centre, as the view draws them.
  std::optional<OutlinePaths> walls =
      TraceWorldOutlines(*picture, 1.0f, CreateMapMenuScript::MAX_WALL_POINTS);
  // No value here means the limit on wall points was passed; a picture without walls gives an
  // empty list instead, and that is just a warning below.
  if (!walls) {
    w.error = "The picture is too detailed to race: its walls would need more than " +
              std::to_string(CreateMapMenuScript::MAX_WALL_POINTS) + " corners.";
    return;
  }
  // The areas are signed, so an outline running the other way round takes away from the sum. One
  // pixel is one unit here, which lets the sum be compared with the pixel count: a 1000 by 800
  // picture gets the warning from 784,000 up.
  double solid = 0.0;
  for (const auto& path : *walls)
    solid += SignedArea(path);
  double whole = static_cast<double>(picture->width) * picture->height;
  if (walls->empty()) {
    w.warning = "The picture is fully transparent: the map has no walls at all.";
  } else if (solid >= whole * 0.98) {
    w.warning =
        "The picture has no transparent background: all of it is one wall, and the "
        "character starts inside it.";
  }
  w.walls = std::move(*walls);
}

void SaveMap(CreateMapMenuScript::Work& w) {
  // Reach problems become warnings and the file is written regardless; a failed write is what
  // counts as an error.
  const QuarletMapData& m = w.saved;
  switch (CheckMapReach(*m.picture, m.pixels_per_unit, m.player_start, m.level_end_p1,
                        m.level_end_p2)) {
    case MapReach::Ok:
      break;
    case MapReach::StartInsideWall:
      w.warning = "The start lies inside a wall.";
      break;
    case MapReach::FinishUnreachable:
      w.warning = "Check the map: the finish cannot be reached from the start.";
      break;
  }
  std::string error;
  if (!QuarletFile::SavePNG(w.path, w.saved, &error)) {
    w.error = "The map could not be saved: " + error;
  }
}

template <class Job>
std::shared_ptr<CreateMapMenuScript::Work> StartWork(std::shared_ptr<CreateMapMenuScript::Work> w,
                                                     Job job) {
  // The thread holds a plain pointer, so the Work must outlive it: whoever drops the last
  // reference has to join first, since destroying a joinable std::thread ends the program.
  w->thread = std::thread([w = w.get(), job] {
    job(*w);
    // The release store pairs with the acquire load in Update, which makes everything the job
    // wrote to the Work visible there. It has to be the thread's last step.
    w->done.store(true, std::memory_order_release);
  });
  return w;
}

}  // namespace

void CreateMapMenuScript::Awake() {
  _create_map_menu = this;
  app().time().time_scale = 1.0f;
}

void CreateMapMenuScript::Start() {
  GameData* g = GameData::game_data;
  if (g) g->_user_pixels_per_unit = DISPLAY_PIXELS_PER_UNIT;
  if (_loading_map) _loading_map->SetActive(false);
  // A map path left in GameData is opened again, so coming back to the editor finds the same map.
  // A _requested_path already set means a file was picked before Start ran, and then neither that
  // map nor the chooser gets in its way.
  if (g && !g->_user_map_path.empty() && _requested_path.empty()) {
    SelectedMapFile(g->_user_map_path);
  } else if (_requested_path.empty() && _chooser) {
    _chooser->Open();
  }
}

void CreateMapMenuScript::OnDestroy() {
  // Cleared only if it still points here, so an editor that has woken up in the meantime keeps its
  // own entry.
  if (_create_map_menu == this) _create_map_menu = nullptr;
  // Leaving waits for the running job, because the job still writes into the Work that goes away
  // with this object.
  if (_work && _work->thread.joinable()) _work->thread.join();
}

void CreateMapMenuScript::ShowMessage(const std::string& text) {
  if (!_message) return;
  _message->text = text;
  _message->game_object().SetActive(!text.empty());
}

void CreateMapMenuScript::SelectedMapFile(const fs::path& file_path) {
  // A second job would replace _work while the first thread still runs, so a request made
  // meanwhile is ignored.
  if (busy()) return;
  _requested_path = file_path.string();
  Log::Info("SelectedMapFile {}", _requested_path);
  if (_chooser) _chooser->Close();
  ShowMessage("");
  if (_loading_map) _loading_map->SetActive(true);
  auto w = std::make_shared<Work>();
  w->kind = Work::Kind::Load;
  w->path = file_path;
  _work = StartWork(std::move(w), ReadPicture);
}

void CreateMapMenuScript::Update() {
  if (_work && _work->done.load(std::memory_order_acquire)) {
    // The job is moved out first, so _work is empty while Finish runs and w keeps the Work alive
    // until it returns. The join is short, as setting done is the last thing the thread does.
    std::shared_ptr<Work> w = std::move(_work);
    w->thread.join();
    Finish(*w);
  }
  for (GameObject* control : _edit_controls) {
    if (control->active_self() != _map_selected) control->SetActive(_map_selected);
  }
  if (_map_selected && !busy()) {
    // The slider is polled. RescaleImages records the new value as shown, which stops this from
    // firing again until the slider moves.
    if (_slider && _slider->value != _shown_pixels_per_unit) UpdatePixelPerUnit();
    MoveWithKeys();
    // The same pointer in _picture and _cleared means the cleared version is on show; with the
    // background kept the tolerance has no effect.
    if (_tolerance_slider && _original && _picture == _cleared) {
      double now = app().time().unscaled_time;
      // Each move restarts the wait, and clearing begins once the slider has rested for
      // TOLERANCE_SETTLE_SECONDS. Dragging from 10 to 30 therefore does not trace the walls for
      // the values in between. Moves within one whole number start no job, since the shown
      // tolerance is an int.
      if (_tolerance_slider->value != _tolerance_seen) {
        _tolerance_seen = _tolerance_slider->value;
        _tolerance_moved_at = now;
        ShowTolerance();
      } else if (static_cast<int>(_tolerance_seen) != _shown_tolerance &&
                 now - _tolerance_moved_at >= TOLERANCE_SETTLE_SECONDS) {
        ClearWithTolerance();
      }
    }
  }
}

void CreateMapMenuScript::Finish(Work& w) {
  if (_loading_map) _loading_map->SetActive(false);
  if (_creating_map) _creating_map->SetActive(false);
  GameData* g = GameData::game_data;
  if (w.kind == Work::Kind::Trace) {
    // Returning here leaves the picture and walls shown so far in place.
    if (!w.error.empty()) {
      ShowMessage(w.error);
      return;
    }
    ShowPicture(w.picture);
    // A fresh clearing becomes the new _cleared. It is the very pointer ShowPicture has just
    // stored in _picture, which the comparisons of the two rely on. A background switch carries no
    // tolerance and leaves _cleared alone.
    if (w.tolerance >= 0) {
      _cleared = w.picture;
      _shown_tolerance = w.tolerance;
    }
    _walls = std::move(w.walls);
    ShowMessage(w.warning);
    ShowTolerance();
    return;
  }
  if (w.kind == Work::Kind::Load) {
    if (!w.error.empty()) {
      Log::Error("The map editor cannot open {}: {}", w.path.string(), w.error);
      ShowMessage(w.error + " Choose another picture.");
      // The message stands where the list's heading would.
      if (_chooser && !_map_selected) _chooser->Open(false);
      return;
    }
    // When no texture can be made, the earlier picture, walls and handles stay, along with the
    // message ShowPicture put up.
    if (!ShowPicture(w.picture)) return;
    _walls = std::move(w.walls);
    // Empty for a map file and for a picture that brought its own transparency; the background
    // button and the tolerance controls are then hidden.
    _original = w.original;
    _cleared = _original ? w.picture : nullptr;
    if (_background_button) _background_button->SetActive(_original != nullptr);
    if (_background_text) _background_text->text = "Keep background";
    _shown_tolerance = _original ? DEFAULT_BACKGROUND_TOLERANCE : -1;
    if (_tolerance_slider) _tolerance_slider->Set(DEFAULT_BACKGROUND_TOLERANCE, false);
    // Set along with the slider, so that Update does not take the reset for a move by the player.
    _tolerance_seen = DEFAULT_BACKGROUND_TOLERANCE;
    ShowTolerance();
    // A map brings its own scale and placements; a new picture starts at a scale that puts the
    // default placements inside it.
    float ppu = w.map ? w.map->pixels_per_unit : _picture->width / 45.0f;
    // A new picture 1800 pixels wide gets 1800 / 45 = 40 pixels per unit, unless the limits cut
    // it.
    ppu = std::clamp(std::round(ppu), MIN_PIXELS_PER_UNIT, MAX_PIXELS_PER_UNIT);
    if (g) g->_user_pixels_per_unit = ppu;
    if (_slider) _slider->Set(ppu, false);
    // Must come before the map's placements are set: it goes through RescaleImages, which puts all
    // handles back to their defaults.
    UpdatePixelPerUnit();
    if (w.map) {
      Vec2 a = w.map->level_end_p1, b = w.map->level_end_p2;
      _handles[CHARACTER] = w.map->player_start;
      _handles[ROPE_END] = w.map->rope_start;
      // The file keeps P2 and P4; P1 and P3 complete the rectangle.
      _handles[LEVEL_END_P2] = a;
      _handles[LEVEL_END_P4] = b;
      // With a = (10, 8) and b = (4, 2), P1 becomes (4, 8) and P3 (10, 2).
      _handles[LEVEL_END_P1] = {b.x, a.y};
      _handles[LEVEL_END_P3] = {a.x, b.y};
      UpdateObjects();
    }
    if (_original) {
      w.warning =
          "The picture had no transparent background: the colour around it was cleared, "
          "so only the drawing is solid.";
    }
    ShowMessage(w.warning);
    return;
  }
  // A save.
  if (!w.error.empty()) {
    Log::Error("{}", w.error);
    ShowMessage(w.error + " The earlier map file is kept.");
    return;
  }
  // Recorded once the write has succeeded, so the path that Start reopens later belongs to a file
  // that was saved.
  if (g) g->_user_map_path = w.path.string();
  if (w.race) {
    // A map that fails the check is raced all the same, once the player has been told.
    if (!w.warning.empty() && _warned_placement != _handles) {
      // The handles are remembered with the warning. Pressing Play again without moving them goes
      // on to the race; moving one brings the warning back.
      _warned_placement = _handles;
      ShowMessage(w.warning + " Press Play again to race it anyway.");
      return;
    }
    if (g) g->LoadScene("MainScene");
    return;
  }
  std::string path = w.path.string();
  // A desktop has no share sheet: the file is where the player finds it, its path at hand, and
  // when the server is reachable a link opens it in anyone's game.
  bool copied = app().system().CopyToClipboard(path);
  std::string saved =
      (w.warning.empty() ? "" : "Warning: " + w.warning + " ") + "Map saved to " + path;
  if (g && g->_backend_state == GameData::BackendState::Ready) {
    ShowMessage(saved + ". Making a link to it...");
    StartRoutine(ShareLink(w.path, saved), "ShareMapLink");
  } else {
    ShowMessage(saved + (copied ? " (path copied to the clipboard)." : "."));
  }
  if (g && g->_level != 1) g->AnalyticsEvent(GameData::AnalyticsType::Complete, "ShareMap", "", "");
}

Routine CreateMapMenuScript::ShareLink(fs::path file_path, std::string saved) {
  GameData* g = GameData::game_data;
  std::string error;
  std::optional<std::string> bytes = Files::ReadAllBytes(file_path, &error);
  if (!g || !bytes) {
    ShowMessage(saved + ". No link was made: " + error);
    co_return;
  }
  // Shared with the upload, which can outlast this routine and still needs somewhere to put its
  // result.
  auto result = std::make_shared<std::optional<GameData::MapShare>>();
  // On the game-wide object, so the upload ends even if the player leaves the editor.
  g->StartRoutine(g->ShareMap(std::move(*bytes), result), "ShareMap");
  co_await WaitUntilHasValue(*result);
  const GameData::MapShare& share = **result;
  if (!share.ok) {
    ShowMessage(saved + " (path copied to the clipboard). No link was made: " + share.error + ".");
    co_return;
  }
  _share_link = share.link;
  bool copied = app().system().CopyToClipboard(share.link);
  ShowMessage(saved + ". Link: " + share.link + (copied ? " (copied to the clipboard)." : "."));
}

bool CreateMapMenuScript::ShowPicture(std::shared_ptr<const Image> picture) {
  std::string error;
  // The texture is made before any member changes, so a failure leaves the editor as it was.
  auto texture = Texture::FromImage(app().renderer().device(), *picture, false, &error);
  if (!texture) {
    ShowMessage("The picture cannot be shown: " + error);
    return false;
  }
  _picture = std::move(picture);
  // The sprite keeps a fixed scale. The player's pixels per unit comes in through GetImageScale,
  // so changing it moves the handles over the picture without rebuilding the sprite.
  _view->picture = Sprite::Create(texture, DISPLAY_PIXELS_PER_UNIT);
  _map_selected = true;
  _map_width = _picture->width / DISPLAY_PIXELS_PER_UNIT;
  _map_height = _picture->height / DISPLAY_PIXELS_PER_UNIT;
  if (GameData* g = GameData::game_data) {
    g->_user_map_image = _picture;
    g->_user_map_texture = texture;
  }
  return true;
}

void CreateMapMenuScript::BackgroundButton() {
  if (!_original || !_cleared || busy()) return;
  bool keep = _picture == _cleared;
  auto w = std::make_shared<Work>();
  w->kind = Work::Kind::Trace;
  // Both versions are already at hand, so the job only has to trace the walls of the one switched
  // to.
  w->picture = keep ? _original : _cleared;
  if (_background_text) _background_text->text = keep ? "Clear background" : "Keep background";
  if (_creating_map) _creating_map->SetActive(true);
  if (_tolerance) _tolerance->SetActive(false);
  _work = StartWork(std::move(w), TraceWalls);
}

void CreateMapMenuScript::ClearWithTolerance() {
  if (!_original || busy()) return;
  auto w = std::make_shared<Work>();
  w->kind = Work::Kind::Trace;
  // Starts from the untouched picture: clearing _cleared again could not bring back drawing lost
  // to a higher tolerance.
  w->picture = _original;
  w->tolerance = static_cast<int>(_tolerance_seen);
  // No panel over the picture: the change shows in place a moment later.
  if (_tolerance_text) _tolerance_text->text = "Clearing...";
  _work = StartWork(std::move(w), TraceWalls);
}

void CreateMapMenuScript::ShowTolerance() {
  if (!_tolerance) return;
  _tolerance->SetActive(_original && _picture == _cleared);
  if (_tolerance_text && _tolerance_slider) {
    _tolerance_text->text =
        "Background tolerance: " + std::to_string(static_cast<int>(_tolerance_slider->value));
  }
}

float CreateMapMenuScript::GetImageScale() const {
  if (!_view || !_picture) return 0.0f;
  const UIRect& area = _view->area();
  GameData* g = GameData::game_data;
  float ppu = g ? g->_user_pixels_per_unit : DISPLAY_PIXELS_PER_UNIT;
  // The fixed display scale cancels out. A 1000 by 500 picture in a 1200 by 800 area is limited by
  // its width to 1.2 area units per pixel, so at 40 pixels per unit one map unit is 48 area units
  // long.
  return std::min(area.size.x / _map_width, area.size.y / _map_height) * ppu /
         DISPLAY_PIXELS_PER_UNIT;
}

Vec2 CreateMapMenuScript::DisplayPosition(Vec2 map) const {
  return _view->area().center() + map * GetImageScale();
}

Vec2 CreateMapMenuScript::MapPosition(Vec2 display) const {
  float s = GetImageScale();
  // The inverse of DisplayPosition. A scale of 0, as without a picture, gives the centre instead
  // of a division by zero.
  return s > 0.0f ? (display - _view->area().center()) / s : Vec2{};
}

void CreateMapMenuScript::RescaleImages() {
  _handles = DEFAULT_HANDLES;
  // On a picture too small for the placements they shrink together towards its centre, so
  // every handle starts on the picture and the finish stays a rectangle.
  GameData* g = GameData::game_data;
  if (g && _picture) {
    // Half the picture's size in map units, which is how far from the centre a handle can lie and
    // still be on it.
    float half_x = _picture->width * 0.5f / g->_user_pixels_per_unit;
    float half_y = _picture->height * 0.5f / g->_user_pixels_per_unit;
    float reach_x = 0.0f, reach_y = 0.0f;
    for (Vec2 p : DEFAULT_HANDLES) {
      reach_x = std::max(reach_x, std::fabs(p.x));
      reach_y = std::max(reach_y, std::fabs(p.y));
    }
    // The 1.0 keeps placements from growing on a large picture, and 0.9 leaves a margin at the
    // edge. With a half width of 9 units and the farthest handle 18 out, k is at most 0.9 * 9 / 18
    // = 0.45. One factor serves both axes, so the layout keeps its proportions.
    float k = std::min({1.0f, 0.9f * half_x / reach_x, 0.9f * half_y / reach_y});
    for (Vec2& p : _handles)
      p = p * k;
  }
  _shown_pixels_per_unit = g ? g->_user_pixels_per_unit : DISPLAY_PIXELS_PER_UNIT;
  // The handles have just been put back, so no drag may carry on from the old positions.
  _dragged_object.reset();
  UpdateObjects();
}

void CreateMapMenuScript::UpdateObjects() {
  if (!_map_selected) return;
  // The rules get the handle being moved, or the character when none is. The podium follows, so
  // that it is placed from the handles as the rules leave them.
  ApplyRules(_handles, _dragged_object.value_or(CHARACTER));
  _podium = PlacePodium(_handles);
}

void CreateMapMenuScript::UpdatePixelPerUnit() {
  GameData* g = GameData::game_data;
  if (!g || !_slider) return;
  // Has to be stored before RescaleImages, which reads the scale from GameData to fit the handles.
  g->_user_pixels_per_unit = _slider->value;
  Log::Info("UpdatePixelPerUnit {}", _slider->value);
  if (_slider_text) {
    _slider_text->text = "Scale: " + std::to_string(static_cast<int>(_slider->value)) + " px/unit";
  }
  RescaleImages();
}

void CreateMapMenuScript::OnPointerDown(Vec2 screen) {
  if (!_map_selected || busy()) return;
  std::array<Vec2, HANDLE_COUNT> on_screen;
  for (int i = 0; i < HANDLE_COUNT; ++i)
    on_screen[i] = _view->ToScreen(DisplayPosition(_handles[i]));
  // Picking compares positions in screen coordinates, so the handles are converted first. The
  // picked one stays in _dragged_object, which lets the arrow keys go on moving it.
  _dragged_object =
      PickHandle(on_screen, screen, static_cast<float>(app().renderer().screen_height()));
  // Moves the handle under the pointer at once, without waiting for the first drag event.
  if (_dragged_object) OnDrag(screen);
}

void CreateMapMenuScript::OnDrag(Vec2 screen) {
  if (!_map_selected || busy() || !_dragged_object) return;
  _handles[*_dragged_object] = MapPosition(_view->FromScreen(screen));
  UpdateObjects();
}

void CreateMapMenuScript::MoveWithKeys() {
  Input& input = app().input();
  if (input.GetKeyDown(Key::Tab)) {
    // With nothing picked, -1 + 1 selects handle 0; after the last handle the remainder wraps back
    // to it.
    _selected_by_keys = (_dragged_object.value_or(-1) + 1) % HANDLE_COUNT;
    _dragged_object = _selected_by_keys;
  }
  if (!_dragged_object) return;
  Vec2 move;
  if (input.GetKey(Key::Left)) move.x -= 1;
  if (input.GetKey(Key::Right)) move.x += 1;
  if (input.GetKey(Key::Down)) move.y -= 1;
  if (input.GetKey(Key::Up)) move.y += 1;
  // Without a key held, or with opposite keys cancelling out, the rules need not run again.
  if (move == Vec2{}) return;
  // Ten units a second, whatever the scale.
  _handles[*_dragged_object] +=
      move * (10.0f * static_cast<float>(app().time().unscaled_delta_time));
  UpdateObjects();
}

void CreateMapMenuScript::SaveObjectsToGameData() {
  GameData* g = GameData::game_data;
  if (!g) return;
  g->_user_map_player_start_position = _handles[CHARACTER];
  g->_user_map_rope_start = true;
  g->_user_map_rope_start_position = _handles[ROPE_END];
  g->_user_map_podium_right = _podium.right;
  g->_user_map_podium_position = _podium.position;
  // The four finish handles are stored as two corners; Finish completes the rectangle when the map
  // is opened again.
  auto corners = FinishCorners(_handles);
  g->_user_map_level_end_p1 = corners[0];
  g->_user_map_level_end_p2 = corners[1];
}

// The path is taken by value because the routine is suspended below, after the caller's temporary
// is gone.
Routine CreateMapMenuScript::Save(fs::path file_path, bool race) {
  if (_creating_map) _creating_map->SetActive(true);
  ShowMessage("");
  // One frame with the panel drawn before the work starts.
  co_await WaitRealSeconds(0.1);
  GameData* g = GameData::game_data;
  // Checked again after the wait, in which another job may have started.
  if (!g || busy()) co_return;
  auto w = std::make_shared<Work>();
  w->kind = Work::Kind::Save;
  w->path = std::move(file_path);
  w->race = race;
  // The placements come from GameData, so SaveObjectsToGameData must run before this routine. The
  // worker gets its own copies and shares the unchanging picture.
  w->saved.player_start = g->_user_map_player_start_position;
  w->saved.rope_start = g->_user_map_rope_start_position;
  w->saved.podium = g->_user_map_podium_position;
  w->saved.podium_right = g->_user_map_podium_right;
  w->saved.level_end_p1 = g->_user_map_level_end_p1;
  w->saved.level_end_p2 = g->_user_map_level_end_p2;
  w->saved.rope_start_flag = g->_user_map_rope_start;
  w->saved.pixels_per_unit = g->_user_pixels_per_unit;
  w->saved.picture = _picture;
  _work = StartWork(std::move(w), SaveMap);
}

void CreateMapMenuScript::PlayButton() {
  GameData* g = GameData::game_data;
  if (!g || !_map_selected || busy()) return;
  g->_game_mode = GameData::GameMode::TimeTrial;
  g->_user_map = true;
  SaveObjectsToGameData();
  // The race does not start here: Finish loads the scene once the file is written, so a failed
  // save keeps the player in the editor.
  StartRoutine(Save(app().files().persistent_data_path() / USER_MAP_NAME, true), "SaveMap");
}

void CreateMapMenuScript::ShareMapButtonClicked() {
  GameData* g = GameData::game_data;
  if (!g || !_map_selected || busy()) return;
  Log::Line("Share map");
  SaveObjectsToGameData();
  // With race false, Finish stays in the editor and tells the player where the file is.
  StartRoutine(Save(app().files().persistent_data_path() / CUSTOM_MAP_NAME, false), "ShareMap");
}

void CreateMapMenuScript::BackButton() {
  if (GameData* g = GameData::game_data) g->LoadScene("MainMenuScene");
}

}  // namespace vantrel
