/*
 * Turns resource names into textures, sprites, sounds, materials and in-memory images. A load
 * looks in its cache, lets Find turn the name into a file under one of the roots, then decodes the
 * bytes and caches the result; images skip the cache. Asynchronous picture loads resolve the name
 * on the calling thread, read the file on one worker thread, and post the result to the main
 * thread, where FinishTexture makes the texture. The worker shares only the job queue and the stop
 * flag under _mutex; the caches, _roots and _reported have no lock and are left to the main
 * thread. Failures come back empty and are not cached, so a later call tries the file again.
 */
#include "platform/resources/resources.h"

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <nlohmann/json.hpp>

#include "platform/audio/audio.h"
#include "platform/audio/audio_clip.h"
#include "platform/files.h"
#include "platform/log.h"
#include "platform/main_thread_queue.h"
#include "platform/render/material.h"
#include "platform/render/sprite.h"
#include "platform/render/texture.h"

namespace vantrel {

namespace fs = std::filesystem;

namespace {

// The order is a preference: within one root, Find takes "rope3.png" before "rope3.svg".
constexpr std::initializer_list<const char*> kPictures = {".png", ".svg", ".jpg"};
constexpr std::initializer_list<const char*> kSounds = {".wav", ".ogg"};

// Lower-cases only `s`, so `end` must be given in lower case: "Map.PNG" ends with ".png", but
// nothing ends with ".PNG".
bool EndsWith(std::string_view s, std::string_view end) {
  if (s.size() < end.size()) return false;
  for (std::size_t i = 0; i < end.size(); ++i) {
    if (std::tolower(static_cast<unsigned char>(s[s.size() - end.size() + i])) != end[i])
      return false;
  }
  return true;
}

// nanosvg draws whatever it could parse; a cut-off document would show half a picture.
bool CompleteSvg(const std::string& bytes) {
  if (bytes.find("<svg") == std::string::npos) return false;
  // Trailing blanks and line breaks are skipped, so a file ending in "</svg>\n" still counts as
  // complete.
  std::size_t end = bytes.find_last_not_of(" \t\r\n");
  if (end == std::string::npos) return false;
  return EndsWith(std::string_view(bytes).substr(0, end + 1), "</svg>");
}

// A PNG states its size in its first chunk: refuse pictures too large to be ours before
// decoding allocates for them.
bool PngSizeOk(const std::string& bytes, std::string* error) {
  static const unsigned char kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
  // Anything that is not a PNG, or is too short to state a size, passes here and is left for the
  // decoder to judge. The 24 bytes are the signature (8), the chunk length (4), the chunk type
  // (4), the width (4) and the height (4).
  if (bytes.size() < 24 || std::memcmp(bytes.data(), kSignature, 8) != 0) return true;
  // PNG numbers are big-endian: the bytes 00 00 20 00 give 8192, still accepted, and 00 00 20 01
  // give 8193, refused. The cast through unsigned char keeps bytes from 0x80 up from being
  // sign-extended over the others.
  auto be32 = [&](std::size_t at) {
    return static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[at])) << 24 |
           static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[at + 1])) << 16 |
           static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[at + 2])) << 8 |
           static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[at + 3]));
  };
  std::uint32_t w = be32(16), h = be32(20);
  if (w > 0 && h > 0 && w <= Resources::MAX_PICTURE_SIDE && h <= Resources::MAX_PICTURE_SIDE)
    return true;
  if (error) *error = "picture too large: " + std::to_string(w) + "x" + std::to_string(h);
  return false;
}

// The caller owns the returned surface and must free it. Runs on the worker as well as on the main
// thread, so it touches no member of Resources.
SDL_Surface* DecodeSurface(const std::string& bytes, std::string* error) {
  if (!PngSizeOk(bytes, error)) return nullptr;
  // SDL reads straight from `bytes` without copying, so the string must live until the decoding
  // below is over. The 1 passed to IMG_Load_RW makes it close `rw`, also when it fails.
  SDL_RWops* rw = SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size()));
  SDL_Surface* surface = rw ? IMG_Load_RW(rw, 1) : nullptr;
  // SDL keeps its error text per thread, so it has to be fetched here, on the thread that decoded,
  // and carried along as a string.
  if (!surface && error) *error = IMG_GetError();
  return surface;
}

// [1, 0.5, 0] gives an alpha of 1. Anything but an array of three or more entries gives the
// default Color; an entry that is not a number throws, which LoadMaterial catches.
Color ColorFrom(const nlohmann::json& j) {
  Color c;
  if (j.is_array() && j.size() >= 3) {
    c.r = j[0].get<float>();
    c.g = j[1].get<float>();
    c.b = j[2].get<float>();
    c.a = j.size() >= 4 ? j[3].get<float>() : 1.0f;
  }
  return c;
}

}  // namespace

// What the worker hands to the main thread: a decoded surface, or the untouched text of an SVG, or
// neither and an error. It owns the surface, so a result that is dropped unused still frees it. It
// travels by shared_ptr; a copy would free the surface twice.
struct Resources::Decoded {
  SDL_Surface* surface = nullptr;
  std::string svg;
  std::string error;
  ~Decoded() {
    if (surface) SDL_FreeSurface(surface);
  }
};

Resources::Resources(const std::shared_ptr<RenderDevice>& device, Audio& audio,
                     MainThreadQueue& main_thread, std::vector<fs::path> roots)
    : _device(device), _audio(audio), _main_thread(main_thread), _roots(std::move(roots)) {
  // Once, here on the main thread, before the worker decodes anything.
  IMG_Init(IMG_INIT_PNG | IMG_INIT_JPG);
}

Resources::~Resources() {
  {
    // The flag is set under the lock so that the worker cannot check it, find it false, and fall
    // asleep just after the notify.
    std::lock_guard lock(_mutex);
    _stop = true;
  }
  _wake.notify_all();
  // Waits for the job in hand to end, as jobs use members of this object. Jobs still queued are
  // dropped.
  if (_thread.joinable()) _thread.join();
}

// Clips stay, as they do not depend on the renderer. Background loads under way need no care:
// their decoded data names no device, and FinishTexture reads _device when it runs.
void Resources::DeviceChanged() {
  _textures.clear();
  _sprites.clear();
  _materials.clear();
}

// The root added last is searched first. Names already cached keep their old resource, because the
// caches are asked before Find.
void Resources::AddRoot(fs::path root) {
  _roots.insert(_roots.begin(), std::move(root));
}

bool Resources::IsSafeName(std::string_view name) {
  if (name.empty() || name.front() == '/' || name.front() == '\\') return false;
  // A zero byte would end the path early once it reaches the system, and a backslash separates
  // folders on some platforms, so neither may hide in a name.
  if (name.find('\0') != std::string_view::npos || name.find('\\') != std::string_view::npos)
    return false;
  fs::path p{std::string(name)};
  if (p.has_root_name() || p.has_root_directory()) return false;
  // Compares whole path parts: "a/../b" is refused while "a..b" is allowed.
  for (const auto& part : p)
    if (part == "..") return false;
  return true;
}

// A root is tried with every extension before the next one is looked at, so a .jpg in the first
// root wins over a .png in the second. A name that already has an extension is tried as given
// first: "a.png", then "a.png.png".
std::optional<fs::path> Resources::Find(std::string_view name,
                                        std::initializer_list<const char*> extensions) const {
  if (!IsSafeName(name)) return std::nullopt;
  bool has_extension = std::any_of(extensions.begin(), extensions.end(),
                                   [&](const char* e) { return EndsWith(name, e); });
  std::error_code ec;
  for (const fs::path& root : _roots) {
    if (has_extension) {
      fs::path p = root / std::string(name);
      // With the error code overload a file that cannot be examined counts as absent instead of
      // throwing.
      if (fs::is_regular_file(p, ec)) return p;
    }
    for (const char* e : extensions) {
      fs::path p = root / (std::string(name) + e);
      if (fs::is_regular_file(p, ec)) return p;
    }
  }
  return std::nullopt;
}

// The key joins kind and name, such as "picture:Rope3/rope3", so the same name may be reported
// once as a picture and once as a sound.
void Resources::ReportMissing(std::string_view kind, std::string_view name) {
  std::string key = std::string(kind) + ":" + std::string(name);
  if (_reported.count(key)) return;
  _reported[key] = true;
  Log::Warn("Missing {} resource \"{}\"", kind, name);
}

std::shared_ptr<Texture> Resources::DecodeTexture(const std::shared_ptr<RenderDevice>& device,
                                                  const std::string& bytes, bool svg,
                                                  std::string* error) {
  if (svg) {
    if (!CompleteSvg(bytes)) {
      if (error) *error = "not a complete SVG document";
      return nullptr;
    }
    // The SVG text itself goes to the texture, without a surface in between.
    return Texture::FromSvg(device, bytes, error);
  }
  SDL_Surface* surface = DecodeSurface(bytes, error);
  if (!surface) return nullptr;
  std::shared_ptr<Texture> t = Texture::FromSurface(device, surface, error);
  // The surface is still ours after FromSurface, whether or not a texture came of it.
  SDL_FreeSurface(surface);
  return t;
}

std::optional<Image> Resources::DecodeImage(const std::string& bytes, std::string* error) {
  SDL_Surface* surface = DecodeSurface(bytes, error);
  if (!surface) return std::nullopt;
  // RGBA32 means the bytes R, G, B, A in memory on any byte order, which is what makes the plain
  // row copies below possible.
  SDL_Surface* rgba = SDL_ConvertSurfaceFormat(surface, SDL_PIXELFORMAT_RGBA32, 0);
  SDL_FreeSurface(surface);
  if (!rgba) {
    if (error) *error = SDL_GetError();
    return std::nullopt;
  }
  Image image(rgba->w, rgba->h);
  SDL_LockSurface(rgba);
  for (int y = 0; y < rgba->h; ++y) {
    // Copied row by row because a surface row may be padded: a picture 3 pixels wide has 12 bytes
    // of pixels per row, but its pitch can be larger.
    std::memcpy(image.pixel(0, y), static_cast<const std::uint8_t*>(rgba->pixels) + y * rgba->pitch,
                static_cast<std::size_t>(rgba->w) * 4);
  }
  SDL_UnlockSurface(rgba);
  SDL_FreeSurface(rgba);
  return image;
}

template <class Result, class Decode>
Result Resources::ReadResource(std::string_view name, std::initializer_list<const char*> extensions,
                               std::string_view kind, Decode decode) {
  std::optional<fs::path> path = Find(name, extensions);
  if (!path) {
    ReportMissing(kind, name);
    return Result();
  }
  std::string error;
  // Result is a shared_ptr or an optional; for both, the default value is the empty one and
  // `!result` tests for it.
  Result result = Result();
  if (std::optional<std::string> bytes = Files::ReadAllBytes(*path, &error)) {
    result = decode(std::move(*bytes), *path, &error);
  }
  if (!result) {
    std::string what(kind);
    if (!what.empty())
      what[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(what[0])));
    Log::Error("{} {} cannot be read: {}", what, path->string(), error);
  }
  return result;
}

std::shared_ptr<Texture> Resources::LoadTexture(std::string_view name) {
  if (auto it = _textures.find(name); it != _textures.end()) return it->second;
  auto texture = ReadResource<std::shared_ptr<Texture>>(
      name, kPictures, "picture", [this](std::string bytes, const fs::path& path, std::string* e) {
        // The found path decides about SVG, since the name usually comes without its extension.
        return DecodeTexture(_device, bytes, EndsWith(path.string(), ".svg"), e);
      });
  if (!texture) return nullptr;
  texture->name = std::string(name);
  _textures.emplace(std::string(name), texture);
  return texture;
}

// Builds and caches the sprite for a texture; a null texture gives null and caches nothing. The
// optional settings of "LootBoxes/gold" come from "LootBoxes/gold.sprite.json".
std::shared_ptr<Sprite> Resources::MakeSprite(std::string_view name,
                                              std::shared_ptr<Texture> texture) {
  if (!texture) return nullptr;
  std::shared_ptr<Sprite> sprite = Sprite::Create(texture);
  if (std::optional<fs::path> side = Find(std::string(name) + ".sprite", {".json"})) {
    try {
      // A sidecar that cannot be read counts as an empty object, which leaves the defaults.
      nlohmann::json j = nlohmann::json::parse(Files::ReadAllBytes(*side).value_or("{}"));
      sprite->pixels_per_unit = j.value("pixels_per_unit", 100.0f);
      // Zero and negative values fall back to 100; written as a negation, the test would also
      // catch a NaN.
      if (!(sprite->pixels_per_unit > 0.0f)) sprite->pixels_per_unit = 100.0f;
      if (j.contains("pivot"))
        sprite->pivot = {j["pivot"][0].get<float>(), j["pivot"][1].get<float>()};
      if (j.contains("rect")) {
        const auto& r = j["rect"];
        sprite->rect = {r[0].get<float>(), r[1].get<float>(), r[2].get<float>(), r[3].get<float>()};
      }
      if (j.contains("border")) {
        const auto& b = j["border"];
        sprite->border_left = b[0].get<float>();
        sprite->border_bottom = b[1].get<float>();
        sprite->border_right = b[2].get<float>();
        sprite->border_top = b[3].get<float>();
      }
      if (j.value("wrap", std::string()) == "repeat")
        texture->wrap_mode = Texture::WrapMode::Repeat;
    } catch (const std::exception& e) {
      // Bad settings do not cost the sprite: what was read before the error stays, the rest keeps
      // its defaults, and the sprite is cached and returned.
      Log::Error("Sprite settings {} cannot be read: {}", side->string(), e.what());
    }
  }
  _sprites.emplace(std::string(name), sprite);
  return sprite;
}

std::shared_ptr<Sprite> Resources::LoadSprite(std::string_view name) {
  if (auto it = _sprites.find(name); it != _sprites.end()) return it->second;
  return MakeSprite(name, LoadTexture(name));
}

// Without an audio device the result is null with no log line, so callers must expect null even
// for a sound that exists.
std::shared_ptr<AudioClip> Resources::LoadAudioClip(std::string_view name) {
  if (auto it = _clips.find(name); it != _clips.end()) return it->second;
  if (!_audio.has_device()) return nullptr;  // nothing would play it
  // Music plays as the one stream; everything else is decoded whole.
  bool streamed = name.substr(0, 6) == "Music/";
  auto clip = ReadResource<std::shared_ptr<AudioClip>>(
      name, kSounds, "sound", [&](std::string bytes, const fs::path&, std::string* error) {
        return _audio.LoadClip(std::move(bytes), std::string(name), streamed, error);
      });
  if (!clip) return nullptr;
  _clips.emplace(std::string(name), clip);
  return clip;
}

std::shared_ptr<Material> Resources::LoadMaterial(std::string_view name) {
  if (auto it = _materials.find(name); it != _materials.end()) return it->second;
  std::optional<fs::path> path = Find(std::string(name) + ".material", {".json"});
  if (!path) {
    ReportMissing("material", name);
    return nullptr;
  }
  auto material = std::make_shared<Material>(std::string(name));
  try {
    // Unlike a sprite's sidecar, a material is nothing without its file: a failed read becomes
    // empty text, which the parser rejects with an exception, and the load ends in null.
    nlohmann::json j = nlohmann::json::parse(Files::ReadAllBytes(*path).value_or(""));
    // Stands in for absent sections so that their loops run zero times. The references below may
    // point to it, so it must outlive them.
    const nlohmann::json empty = nlohmann::json::object();
    const nlohmann::json& textures = j.contains("textures") ? j["textures"] : empty;
    const nlohmann::json& colors = j.contains("colors") ? j["colors"] : empty;
    const nlohmann::json& floats = j.contains("floats") ? j["floats"] : empty;
    for (auto it = textures.begin(); it != textures.end(); ++it)
      material->SetTexture(it.key(), LoadTexture(it.value().get<std::string>()));
    for (auto it = colors.begin(); it != colors.end(); ++it)
      material->SetColor(it.key(), ColorFrom(it.value()));
    for (auto it = floats.begin(); it != floats.end(); ++it)
      material->SetFloat(it.key(), it.value().get<float>());
  } catch (const std::exception& e) {
    Log::Error("Material {} cannot be read: {}", path->string(), e.what());
    return nullptr;
  }
  _materials.emplace(std::string(name), material);
  return material;
}

// Nothing is cached, so each call reads and decodes the file again. SVG is left out, as
// DecodeImage handles only what decodes to a surface.
std::optional<Image> Resources::LoadImage(std::string_view name) {
  return ReadResource<std::optional<Image>>(
      name, {".png", ".jpg"}, "picture",
      [](std::string bytes, const fs::path&, std::string* error) {
        return DecodeImage(bytes, error);
      });
}

void Resources::Worker() {
  for (;;) {
    std::function<void()> job;
    {
      std::unique_lock lock(_mutex);
      _wake.wait(lock, [&] { return _stop || !_jobs.empty(); });
      // Checked before the queue, so stopping does not wait for jobs that have not begun.
      if (_stop) return;
      job = std::move(_jobs.front());
      _jobs.pop_front();
    }
    // Runs without the lock, so the main thread can queue more work during a long decode.
    job();
  }
}

// The thread is started by the first job; a program that never loads in the background has none.
// With a single worker, jobs run in the order they were queued.
void Resources::RunOnWorker(std::function<void()> job) {
  {
    std::lock_guard lock(_mutex);
    _jobs.push_back(std::move(job));
    if (!_thread.joinable()) _thread = std::thread([this] { Worker(); });
  }
  _wake.notify_one();
}

// The cache is asked first because the same name may have been loaded while this one was being
// decoded: of two requests for one picture, the second gets the first one's texture and its own
// pixels are dropped.
std::shared_ptr<Texture> Resources::FinishTexture(const std::string& name, Decoded& decoded) {
  if (auto it = _textures.find(name); it != _textures.end()) return it->second;
  std::string error = decoded.error;
  std::shared_ptr<Texture> texture;
  if (decoded.surface) {
    texture = Texture::FromSurface(_device, decoded.surface, &error);
  } else if (!decoded.svg.empty()) {
    texture = DecodeTexture(_device, decoded.svg, true, &error);
  }
  if (!texture) {
    Log::Error("Picture {} cannot be read: {}", name, error);
    return nullptr;
  }
  texture->name = name;
  _textures.emplace(name, texture);
  return texture;
}

std::shared_ptr<ResourceRequest<Texture>> Resources::LoadTextureAsync(
    std::string_view name, std::function<void(std::shared_ptr<Texture>)> done) {
  auto request = std::make_shared<ResourceRequest<Texture>>();
  // The work outlives this call, so it keeps its own copy of the name; the caller's view may be
  // gone by then.
  std::string key(name);
  std::weak_ptr<bool> alive = _alive;
  auto finish = [this, alive, request, key, done](std::shared_ptr<Decoded> decoded) {
    // The posted call may run after this object is destroyed. `alive` expires with it, and `this`
    // must not be touched before the check. In that case the request stays unfinished and `done`
    // is not called.
    if (alive.expired()) return;
    request->asset = decoded ? FinishTexture(key, *decoded) : nullptr;
    // Set before the callback, so that `done` already sees a finished request.
    request->is_done = true;
    if (done) done(request->asset);
  };
  std::optional<fs::path> path =
      _textures.count(key) ? std::optional<fs::path>() : Find(name, kPictures);
  if (!path) {
    if (!_textures.count(key)) ReportMissing("picture", name);
    // Still completes on a later frame, as a caller waiting for it expects.
    _main_thread.Post([finish, cached = _textures.count(key) != 0] {
      finish(cached ? std::make_shared<Decoded>() : nullptr);
    });
    return request;
  }
  RunOnWorker([this, path = *path, finish, alive] {
    auto decoded = std::make_shared<Decoded>();
    std::optional<std::string> bytes = Files::ReadAllBytes(path, &decoded->error);
    if (bytes && EndsWith(path.string(), ".svg")) {
      // Only the reading happens here for an SVG; turning it into a texture needs the device and
      // waits for the main thread.
      decoded->svg = std::move(*bytes);
      // FinishTexture takes an empty string for no SVG at all, so the reason for its log line must
      // be given here.
      if (decoded->svg.empty()) decoded->error = "empty file";
    } else if (bytes) {
      decoded->surface = DecodeSurface(*bytes, &decoded->error);
    }
    if (alive.expired()) return;
    _main_thread.Post([finish, decoded] { finish(decoded); });
  });
  return request;
}

// Rides on the texture request: once that completes, the sprite is made on the main thread, where
// its sidecar is also read. A texture that failed gives a null sprite, and the request still
// completes.
std::shared_ptr<ResourceRequest<Sprite>> Resources::LoadSpriteAsync(
    std::string_view name, std::function<void(std::shared_ptr<Sprite>)> done) {
  auto request = std::make_shared<ResourceRequest<Sprite>>();
  std::string key(name);
  std::weak_ptr<bool> alive = _alive;
  LoadTextureAsync(name, [this, alive, request, key, done](std::shared_ptr<Texture> texture) {
    if (alive.expired()) return;
    if (auto it = _sprites.find(key); it != _sprites.end()) {
      request->asset = it->second;
    } else {
      request->asset = MakeSprite(key, std::move(texture));
    }
    request->is_done = true;
    if (done) done(request->asset);
  });
  return request;
}

// A count of 1 means that only the cache holds the resource. A texture used by one forgotten
// sprite counts 2; erasing the sprite brings it to 1, so both go in the same call.
void Resources::UnloadUnused() {
  auto prune = [](auto& map) {
    for (auto it = map.begin(); it != map.end();) {
      if (it->second.use_count() <= 1) {
        it = map.erase(it);
      } else {
        ++it;
      }
    }
  };
  // Sprites and materials hold textures: drop them first.
  prune(_sprites);
  prune(_materials);
  prune(_textures);
  prune(_clips);
}

std::size_t Resources::cached_count() const {
  return _textures.size() + _sprites.size() + _clips.size() + _materials.size();
}

}  // namespace vantrel
