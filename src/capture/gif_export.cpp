/*
 * Runs one GIF encode on its own thread, started by the constructor and joined by the destructor,
 * while other threads read its atomic progress and done flags.
 */
#include "capture/gif_export.h"

namespace vantrel {

GifExport::GifExport(std::vector<Image> frames, std::filesystem::path path, GifOptions options)
    : _frames(std::move(frames)),
      _path(std::move(path)),
      _options(options),
      _frame_count(static_cast<int>(_frames.size())) {
  _worker = std::thread([this] {
    _ok = GifEncoder::Write(_frames, _path, _options, &_error, &_progress);
    _frames.clear();
    _frames.shrink_to_fit();
    // Stored last, so a thread that sees done() return true also sees the final _ok and _error.
    _done.store(true);
  });
}

GifExport::~GifExport() {
  _progress.cancel.store(true);
  if (_worker.joinable()) _worker.join();
}

float GifExport::progress() const {
  int total = _progress.frames_total.load();
  return total > 0 ? static_cast<float>(_progress.frames_done.load()) / static_cast<float>(total)
                   : 0.0f;
}

}  // namespace vantrel
