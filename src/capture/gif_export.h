#pragma once

#include <atomic>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "platform/image/gif_encoder.h"
#include "platform/image/image.h"

namespace vantrel {

// One GIF written on a worker thread, so the board keeps drawing (and shows the progress) while
// the colours are chosen and the file is written. The frames are moved in; the main thread
// polls done() once a frame. Destroying a running export cancels it and waits for the worker,
// which then removes its partial file.
class GifExport {
 public:
  GifExport(std::vector<Image> frames, std::filesystem::path path, GifOptions options = {});
  ~GifExport();
  GifExport(const GifExport&) = delete;
  GifExport& operator=(const GifExport&) = delete;

  bool done() const { return _done.load(); }
  // 0 to 1, the share of frames written.
  float progress() const;
  // Valid once done().
  bool ok() const { return _ok; }
  const std::string& error() const { return _error; }
  const std::filesystem::path& path() const { return _path; }
  int frames() const { return _frame_count; }

 private:
  std::vector<Image> _frames;
  std::filesystem::path _path;
  GifOptions _options;
  GifProgress _progress;
  int _frame_count = 0;
  bool _ok = false;
  std::string _error;
  std::atomic<bool> _done{false};
  std::thread _worker;
};

}  // namespace vantrel
