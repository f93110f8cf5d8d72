#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "maps/map_editor_rules.h"
#include "maps/map_record.h"
#include "platform/component.h"
#include "platform/image/outline_tracer.h"
#include "platform/routine.h"

namespace vantrel {

class MapEditorView;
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

  // Set by the scene's builder.
  GameObject* _canvas = nullptr;
  GameObject* _fade_object = nullptr;
  GameObject* _loading_map = nullptr;
  GameObject* _creating_map = nullptr;
  Text* _message = nullptr;  // what went wrong, or what the player should know
  MapEditorView* _view = nullptr;
  Slider* _slider = nullptr;
  Text* _slider_text = nullptr;

  float _map_width = 0.0f;  // picture pixels / 100
  float _map_height = 0.0f;
  bool _map_selected = false;
  std::optional<int> _dragged_object;
  map_editor::Handles _handles = map_editor::DEFAULT_HANDLES;
  map_editor::Podium _podium;
  std::shared_ptr<const Image> _picture;
  // The walls as traced at one pixel per unit: picture pixels from its centre, y up.
  OutlinePaths _walls;

  // Starts reading (and tracing) a picture; a map file also brings its placements.
  void SelectedMapFile(const std::filesystem::path& file_path);
  bool busy() const { return static_cast<bool>(_work); }

  void PlayButton();
  void ShareMapButtonClicked();
  void BackButton();
  void UpdatePixelPerUnit();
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

  struct Work;  // a job on the worker thread

 protected:
  void Awake() override;
  void Start() override;
  void Update() override;
  void OnDestroy() override;

 private:
  void ShowMessage(const std::string& text);
  void Finish(Work& work);
  Routine Save(std::filesystem::path file_path, bool race);
  void MoveWithKeys();

  std::shared_ptr<Work> _work;
  std::string _requested_path;
  float _shown_pixels_per_unit = 0.0f;
  int _selected_by_keys = 0;
};

// The editor's scene, built in code: the game-wide state, the main canvas with its fade, and the
// editor's interface.
void BuildCreateMapScene(Scene& scene);

}  // namespace vantrel
