#pragma once

#include <array>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/image/image.h"

namespace vantrel {

class Renderer;
class Texture;

// The last seconds of the race as small pictures on the renderer: the camera draws a capture
// frame into `_gif_render_texture` (screen-sized), which is halved twice into the ring slot, a
// box-filtered quarter of the screen, as a mipmap level would be. Everything is allocated once
// and nothing is read back while racing; pixels are read only for the preview's sprite and the
// export. Slots fill from `_saved_image_arrays_index`, which is therefore also the oldest.
class GifRing {
 public:
  static constexpr int GIF_MIP = 2;  // the ring keeps screen / 2^GIF_MIP
  static constexpr int RECORD_GIF_FPS = 15;
  static constexpr int MAX_IMAGE_FRAMES = 105;  // 7 seconds at 15 a second

  // Null with the reason when the renderer cannot make the targets.
  static std::unique_ptr<GifRing> Create(Renderer& renderer, int screen_width, int screen_height,
                                         std::string* error);

  int GIF_WIDTH = 0;
  int GIF_HEIGHT = 0;
  std::shared_ptr<Texture> _gif_render_texture;
  std::array<std::shared_ptr<Texture>, MAX_IMAGE_FRAMES> _saved_texture_renders;
  std::array<bool, MAX_IMAGE_FRAMES> _saved_ready{};
  int _saved_image_arrays_index = 0;

  // Shrinks the picture in `_gif_render_texture` into the slot at the index; with `keep`, marks
  // it ready and moves the index on (a capture not kept is overwritten by the next one).
  bool Store(Renderer& renderer, bool keep);
  // The screen size the targets were made for: a window resized since makes a new ring.
  bool Fits(int screen_width, int screen_height) const {
    return screen_width == _screen_width && screen_height == _screen_height;
  }
  int ReadyCount() const;
  // The ready slot shown `ordinal` pictures after the oldest (skipping unready ones, cyclically),
  // and the ordinal it was found at; nullopt when no slot is ready.
  struct Pick {
    int slot;
    int ordinal;
  };
  std::optional<Pick> NextReady(int ordinal) const;
  // The ready pictures from the oldest to the newest (read back from the renderer).
  std::vector<Image> ReadFrames(std::string* error) const;
  // Forgets every picture (a retry starts a new clip).
  void Clear();

 private:
  GifRing() = default;
  std::shared_ptr<Texture> _half;  // the first halving
  int _screen_width = 0;
  int _screen_height = 0;
};

}  // namespace vantrel
