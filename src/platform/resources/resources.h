#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "platform/image/image.h"

namespace vantrel {

class Audio;
class AudioClip;
class MainThreadQueue;
class Material;
struct RenderDevice;
struct Sprite;
class Texture;

// A background load: done on a later frame, on the main thread; `asset` is null when the
// resource is missing or unreadable.
template <class T>
struct ResourceRequest {
  bool is_done = false;
  std::shared_ptr<T> asset;
};

// Art, sounds and materials by name ("Rope3/rope3", "LootBoxes/gold sprite"): a path under an
// assets folder without its extension. The folders are searched in order: generated assets of
// the build, the source tree's assets, then "assets" next to the program and the installed
// share folder. Loaded resources are cached by name. A missing or unreadable resource gives null
// and one log line; the caller has a fallback.
//
// Pictures: .png, .svg (rasterised at the size drawn), .jpg. A sprite may have a sidecar
// "<name>.sprite.json" with "pixels_per_unit", "pivot" [x, y], "rect" [x, y, w, h] and "border"
// [left, bottom, right, top]. Sounds: .wav, .ogg (names under "Music/" are streamed). Materials:
// "<name>.material.json" with "textures", "colors" and "floats" objects.
class Resources {
 public:
  // Larger pictures are refused (a picture that claims a huge size must not take the memory).
  static constexpr std::uint32_t MAX_PICTURE_SIDE = 8192;

  // `device` is the renderer's own handle, read at each load, so it must outlive this.
  // `roots`: the asset folders, searched in order (App::asset_roots).
  Resources(const std::shared_ptr<RenderDevice>& device, Audio& audio, MainThreadQueue& main_thread,
            std::vector<std::filesystem::path> roots);
  ~Resources();
  Resources(const Resources&) = delete;
  Resources& operator=(const Resources&) = delete;

  // The renderer's device changed (the window opened): cached pictures belonged to the old one.
  void DeviceChanged();

  const std::vector<std::filesystem::path>& roots() const { return _roots; }
  // Searched before the others (tests, mods).
  void AddRoot(std::filesystem::path root);
  // False for names that could leave the assets folders (absolute paths, "..").
  static bool IsSafeName(std::string_view name);
  // The file for `name` with one of the extensions (or as given), in the first root that has it.
  std::optional<std::filesystem::path> Find(std::string_view name,
                                            std::initializer_list<const char*> extensions) const;

  std::shared_ptr<Texture> LoadTexture(std::string_view name);
  std::shared_ptr<Sprite> LoadSprite(std::string_view name);
  std::shared_ptr<AudioClip> LoadAudioClip(std::string_view name);
  std::shared_ptr<Material> LoadMaterial(std::string_view name);
  // Pixels in memory (PNG or JPEG), for code that reads pictures.
  std::optional<Image> LoadImage(std::string_view name);

  // The file is read and decoded on a worker thread; the texture is made on the main thread.
  std::shared_ptr<ResourceRequest<Texture>> LoadTextureAsync(
      std::string_view name, std::function<void(std::shared_ptr<Texture>)> done = {});
  std::shared_ptr<ResourceRequest<Sprite>> LoadSpriteAsync(
      std::string_view name, std::function<void(std::shared_ptr<Sprite>)> done = {});

  // Forgets cached resources nobody else holds.
  void UnloadUnused();
  std::size_t cached_count() const;

  // Decoding, usable without a cache: null with a reason for anything unreadable.
  static std::shared_ptr<Texture> DecodeTexture(const std::shared_ptr<RenderDevice>& device,
                                                const std::string& bytes, bool svg,
                                                std::string* error);
  static std::optional<Image> DecodeImage(const std::string& bytes, std::string* error);

 private:
  struct Decoded;
  std::shared_ptr<Sprite> MakeSprite(std::string_view name, std::shared_ptr<Texture> texture);
  std::shared_ptr<Texture> FinishTexture(const std::string& name, Decoded& decoded);
  void Worker();
  void RunOnWorker(std::function<void()> job);
  void ReportMissing(std::string_view kind, std::string_view name);
  // The one load sequence of a file resource: the file for `name` under the roots (a missing
  // one reported once as a `kind`), its bytes handed to `decode` (bytes, path, error), which
  // gives the resource or nothing with a reason; a file that cannot be read or decoded is
  // logged. Empty on any failure.
  template <class Result, class Decode>
  Result ReadResource(std::string_view name, std::initializer_list<const char*> extensions,
                      std::string_view kind, Decode decode);

  const std::shared_ptr<RenderDevice>& _device;
  Audio& _audio;
  MainThreadQueue& _main_thread;
  std::vector<std::filesystem::path> _roots;
  std::map<std::string, std::shared_ptr<Texture>, std::less<>> _textures;
  std::map<std::string, std::shared_ptr<Sprite>, std::less<>> _sprites;
  std::map<std::string, std::shared_ptr<AudioClip>, std::less<>> _clips;
  std::map<std::string, std::shared_ptr<Material>, std::less<>> _materials;
  std::map<std::string, bool, std::less<>> _reported;

  std::mutex _mutex;
  std::condition_variable _wake;
  std::deque<std::function<void()>> _jobs;
  bool _stop = false;
  std::thread _thread;
  std::shared_ptr<bool> _alive = std::make_shared<bool>(true);
};

}  // namespace vantrel
