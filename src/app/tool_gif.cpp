/*
 * Encodes a folder of PNG files as one animated GIF. AddGifCommands binds the command's options,
 * and its callback passes them to EncodeGifFolder, which lists, sorts and decodes the frames
 * before handing them to the encoder together. All the decoded frames are in memory at once, so a
 * long recording needs room for each of its pictures.
 */
#include "app/tool_gif.h"

#include <CLI/CLI.hpp>

#include <algorithm>
#include <iostream>
#include <memory>
#include <vector>

#include "platform/files.h"
#include "platform/image/gif_encoder.h"
#include "platform/image/png_codec.h"

namespace vantrel {

int EncodeGifFolder(const std::filesystem::path& frames_dir, const std::filesystem::path& out,
                    const GifOptions& options) {
  std::vector<std::filesystem::path> files;
  std::error_code ec;
  // With ec given, a folder that cannot be opened yields an empty range instead of an exception,
  // so the loop is skipped and the failure is reported below.
  for (const auto& entry : std::filesystem::directory_iterator(frames_dir, ec)) {
    if (entry.is_regular_file() && entry.path().extension() == ".png")
      files.push_back(entry.path());
  }
  if (ec) {
    std::cerr << "vantrel-tool gif: cannot read " << frames_dir << ": " << ec.message() << "\n";
    return 1;
  }
  // Directory order is unspecified. Paths sort as text, so frame_10 would come before frame_2;
  // numbers need leading zeros, as in frame_002.
  std::sort(files.begin(), files.end());
  if (files.empty()) {
    std::cerr << "vantrel-tool gif: no PNG frames in " << frames_dir << "\n";
    return 1;
  }
  std::vector<Image> frames;
  frames.reserve(files.size());
  for (const auto& file : files) {
    std::string error;
    std::optional<std::string> bytes = Files::ReadAllBytes(file, &error);
    // Reading and decoding share one error text, so a single test covers both. One bad frame stops
    // the whole run before anything is encoded.
    std::optional<Image> image = bytes ? PngCodec::Decode(*bytes, &error) : std::nullopt;
    if (!image) {
      std::cerr << "vantrel-tool gif: " << file << ": " << error << "\n";
      return 1;
    }
    frames.push_back(std::move(*image));
  }
  std::string error;
  if (!GifEncoder::Write(frames, out, options, &error)) {
    std::cerr << "vantrel-tool gif: " << error << "\n";
    return 1;
  }
  return 0;
}

void AddGifCommands(CLI::App& cli) {
  CLI::App* gif = cli.add_subcommand("gif", "Encode a folder of PNG frames as an animated GIF");
  auto frames = std::make_shared<std::filesystem::path>();
  auto out = std::make_shared<std::filesystem::path>();
  auto options = std::make_shared<GifOptions>();
  gif->add_option("frames_dir", *frames, "Folder of PNG frames, played in name order")->required();
  gif->add_option("out", *out, "The GIF to write")->required();
  gif->add_option("--fps", options->frames_per_second, "Frames a second")
      ->check(CLI::Range(1, 100))
      ->capture_default_str();
  gif->add_option("--speed", options->speed, "Colour search: 1 slowest and best, 10 fastest")
      ->check(CLI::Range(1, 10))
      ->capture_default_str();
  gif->add_option("--dither", options->dithering, "Dithering, 0 (none) to 1 (full)")
      ->check(CLI::Range(0.0f, 1.0f))
      ->capture_default_str();
  gif->add_option("--palette-step", options->palette_sample_step,
                  "Every n-th frame teaches the palette")
      ->check(CLI::Range(1, 1000))
      ->capture_default_str();
  // Copies the shared pointers, not the values, so the callback sees what the parse stored in
  // them.
  gif->callback([=] { throw CLI::RuntimeError(EncodeGifFolder(*frames, *out, *options)); });
}

}  // namespace vantrel
