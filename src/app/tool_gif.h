#pragma once

#include <filesystem>

#include "platform/image/gif_encoder.h"

namespace CLI {
class App;
}

namespace vantrel {

// vantrel-tool gif FRAMES_DIR OUT.gif: the game's GIF encoder over a folder of PNG frames (in
// name order, all of one size) at 15 frames a second; for comparing it with other encoders.
void AddGifCommands(CLI::App& cli);
int EncodeGifFolder(const std::filesystem::path& frames_dir, const std::filesystem::path& out,
                    const GifOptions& options);

}  // namespace vantrel
