#pragma once

#include <atomic>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "maps/map_editor_rules.h"
#include "maps/map_record.h"
#include "platform/component.h"
#include "platform/image/outline_tracer.h"
#include "platform/routine.h"

namespace vantrel {

class MapEditorView;
class MapPictureChooser;
class Scene;
class Slider;
class Text;

// The map editor: a picture fitted into the "MapImage" area, with the character's start, the end
// of its starting rope and the finish's four corners dragged into place, the scale set by the
// slider, and the map saved and raced ("Play") or saved for sharing ("Share"). Reading and
// tracing a picture, and saving the map, run on a worker thread so the frame never waits.
class CreateMapMenuScript : public Component {
 public:
  static CreateMapMenuScript* _create_map_menu;
  static constexpr float DISPLAY_PIXELS_PER_UNIT = 100.0f;
  static constexpr float MIN_PIXELS_PER_UNIT = 25.0f;
  static constexpr float MAX_PIXELS_PER_UNIT = 400.0f;
  // Beyond this many outline points a picture is too detailed to race (noise, a photo's grain).
  static constexpr std::size_t MAX_WALL_POINTS = 200000;
  static constexpr const char* USER_MAP_NAME = "user_map.png";
  static constexpr const char* CUSTOM_MAP_NAME = "custom_map.png";
  static constexpr float MAX_TOLERANCE = 160.0f;
  // A moved tolerance slider clears the background again once it has rested this long.
  static constexpr double TOLERANCE_SETTLE_SECONDS = 0.2;

  // Set by the scene's builder.
  GameObject* _canvas = nullptr;
  GameObject* _fade_object = nullptr;
  GameObject* _loading_map = nullptr;
  GameObject* _creating_map = nullptr;
  Text* _message = nullptr;  // what went wrong, or what the player should know
  MapEditorView* _view = nullptr;
  MapPictureChooser* _chooser = nullptr;    // offered while no picture was handed over
  std::vector<GameObject*> _edit_controls;  // shown once a picture is open (Play, Share, scale)
  Slider* _slider = nullptr;
  Text* _slider_text = nullptr;
  GameObject* _background_button = nullptr;  // shown for a picture whose background was cleared
  Text* _background_text = nullptr;
  GameObject* _tolerance = nullptr;  // the background tolerance, shown while it is cleared
  Slider* _tolerance_slider = nullptr;
  Text* _tolerance_text = nullptr;

  float _map_width = 0.0f;  // picture pixels / 100
  float _map_height = 0.0f;
  bool _map_selected = false;
  std::optional<int> _dragged_object;
  map_editor::Handles _handles = map_editor::DEFAULT_HANDLES;
  map_editor::Podium _podium;
  std::shared_ptr<const Image> _picture;
  std::string _share_link;  // the last shared map's link
  // The walls as traced at one pixel per unit: picture pixels from its centre, y up.
  OutlinePaths _walls;

  // Starts reading (and tracing) a picture; a map file also brings its placements.
  void SelectedMapFile(const std::filesystem::path& file_path);
  bool busy() const { return static_cast<bool>(_work); }

  void PlayButton();
  void ShareMapButtonClicked();
  void BackButton();
  void UpdatePixelPerUnit();
  // Switches between the picture with its background cleared and the picture as it came.
  void BackgroundButton();
  // Screen pixels, y up.
  void OnPointerDown(Vec2 screen);
  void OnDrag(Vec2 screen);

  // Interface units of "MapImage" per map unit.
  float GetImageScale() const;
  Vec2 DisplayPosition(Vec2 map) const;  // in "MapImage"'s own units
  Vec2 MapPosition(Vec2 display) const;
  void RescaleImages();
  void UpdateObjects();
  void SaveObjectsToGameData();

  // A job for the worker thread: reading and tracing a picture, or saving a map. The thread owns
  // nothing of the scene; it fills this and sets `done`, and the frame picks the result up.
  struct Work {
    enum class Kind { Load, Trace, Save };
    Kind kind = Kind::Load;
    std::filesystem::path path;
    std::atomic<bool> done{false};
    std::thread thread;
    // Load: the picture, its walls and, from a map file, its placements.
    std::shared_ptr<const Image> picture;
    OutlinePaths walls;
    std::optional<QuarletMapData> map;
    // Load of a picture without transparency: the picture as it came, before its background was
    // cleared.
    std::shared_ptr<const Image> original;
    // Trace with a tolerance: `picture` is the picture as it came, cleared on the worker first.
    int tolerance = -1;
    // Save: the map written; its traced walls come back in map.paths.
    QuarletMapData saved;
    bool race = false;
    std::string error;  // empty on success
    std::string warning;
  };

  // What the worker does to open a picture: read, decode, clear a missing background, trace.
  static void ReadPicture(Work& work);

 protected:
  void Awake() override;
  void Start() override;
  void Update() override;
  void OnDestroy() override;

 private:
  void ShowMessage(const std::string& text);
  bool ShowPicture(std::shared_ptr<const Image> picture);
  void Finish(Work& work);
  Routine Save(std::filesystem::path file_path, bool race);
  // Publishes the shared map and puts its link at hand.
  Routine ShareLink(std::filesystem::path file_path, std::string saved);
  void MoveWithKeys();
  // Clears the picture as it came with the slider's tolerance, off the main thread.
  void ClearWithTolerance();
  void ShowTolerance();

  std::shared_ptr<Work> _work;
  std::shared_ptr<const Image> _original, _cleared;
  std::optional<map_editor::Handles> _warned_placement;  // the placement last warned about
  std::string _requested_path;
  float _shown_pixels_per_unit = 0.0f;
  int _selected_by_keys = 0;
  int _shown_tolerance = -1;         // the tolerance the shown picture was cleared with
  float _tolerance_seen = -1.0f;     // the slider's value when it last moved
  double _tolerance_moved_at = 0.0;  // real time of that move
};

// The editor's scene, built in code: the game-wide state, the main canvas with its fade, and the
// editor's interface.
void BuildCreateMapScene(Scene& scene);

}  // namespace vantrel
