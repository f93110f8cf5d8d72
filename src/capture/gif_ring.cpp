/*
 * Keeps a cyclic clip of quarter-size pictures in render targets. Create allocates every target up
 * front, Store fills the slot at the index and steps on, and NextReady and ReadFrames walk from
 * that same index, so they meet the oldest picture first. Clear resets only the flags and the
 * index, leaving the targets for reuse.
 */
#include "capture/gif_ring.h"

#include <algorithm>

#include "platform/render/renderer.h"
#include "platform/render/texture.h"

namespace vantrel {

std::unique_ptr<GifRing> GifRing::Create(Renderer& renderer, int screen_width, int screen_height,
                                         std::string* error) {
  std::unique_ptr<GifRing> ring(new GifRing());
  ring->_screen_width = screen_width;
  ring->_screen_height = screen_height;
  ring->GIF_WIDTH = screen_width / 4;
  ring->GIF_HEIGHT = screen_height / 4;
  // Integer division makes a side under 4 pixels come out as 0, which is refused; 1920 x 1080
  // gives 480 x 270.
  if (ring->GIF_WIDTH < 1 || ring->GIF_HEIGHT < 1) {
    if (error) *error = "the screen is too small to record";
    return nullptr;
  }
  const auto& device = renderer.device();
  ring->_gif_render_texture =
      Texture::CreateRenderTarget(device, screen_width, screen_height, error);
  ring->_half = Texture::CreateRenderTarget(device, std::max(1, screen_width / 2),
                                            std::max(1, screen_height / 2), error);
  if (!ring->_gif_render_texture || !ring->_half) return nullptr;
  ring->_gif_render_texture->name = "gif capture";
  for (auto& slot : ring->_saved_texture_renders) {
    slot = Texture::CreateRenderTarget(device, ring->GIF_WIDTH, ring->GIF_HEIGHT, error);
    if (!slot) return nullptr;
    slot->name = "gif ring";
  }
  return ring;
}

bool GifRing::Store(Renderer& renderer, bool keep) {
  Texture& slot = *_saved_texture_renders[_saved_image_arrays_index];
  // A failed copy returns before the flag and index change, so the next Store uses the same slot.
  if (!renderer.CopyTexture(*_gif_render_texture, _half.get()) ||
      !renderer.CopyTexture(*_half, &slot)) {
    return false;
  }
  if (keep) {
    _saved_ready[_saved_image_arrays_index] = true;
    _saved_image_arrays_index = (_saved_image_arrays_index + 1) % MAX_IMAGE_FRAMES;
  }
  return true;
}

int GifRing::ReadyCount() const {
  return static_cast<int>(std::count(_saved_ready.begin(), _saved_ready.end(), true));
}

std::optional<GifRing::Pick> GifRing::NextReady(int ordinal) const {
  for (int k = 0; k < MAX_IMAGE_FRAMES; ++k) {
    // `at` is not wrapped: with the index at 3 and only slots 0 to 2 ready, ordinal 0 finds slot 0
    // at ordinal 102.
    int at = ordinal + k;
    int slot = (at + _saved_image_arrays_index) % MAX_IMAGE_FRAMES;
    if (_saved_ready[slot]) return Pick{slot, at};
  }
  return std::nullopt;
}

std::vector<Image> GifRing::ReadFrames(std::string* error) const {
  std::vector<Image> frames;
  frames.reserve(MAX_IMAGE_FRAMES);
  for (int k = 0; k < MAX_IMAGE_FRAMES; ++k) {
    int slot = (_saved_image_arrays_index + k) % MAX_IMAGE_FRAMES;
    if (!_saved_ready[slot]) continue;
    std::optional<Image> image = _saved_texture_renders[slot]->ReadPixels(error);
    // One failed read drops the whole clip rather than returning it with a gap.
    if (!image) return {};
    frames.push_back(std::move(*image));
  }
  return frames;
}

void GifRing::Clear() {
  _saved_ready.fill(false);
  _saved_image_arrays_index = 0;
}

}  // namespace vantrel
