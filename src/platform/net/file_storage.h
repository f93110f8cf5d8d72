#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/net/cancellation.h"

namespace vantrel {

class BackendClient;

struct StorageResult {
  bool ok = false;
  bool cancelled = false;
  bool missing = false;  // the store answered that it holds no such file
  std::string error;
  std::string bytes;  // a download's bytes
};

// A place in the backend's file store: the root, a folder ("replays", "shares", ...) or a file
// in a folder. Names are checked when the reference is made, so a name from the network can
// never leave its folder.
class StorageReference {
 public:
  StorageReference() = default;
  explicit StorageReference(std::shared_ptr<BackendClient> client) : _client(std::move(client)) {}

  // The folder below the root, or the file below a folder. Throws std::invalid_argument for a
  // name the store refuses or a third level.
  StorageReference Child(std::string_view name) const;
  // "replays/R_abc"; empty for the root.
  std::string Path() const;
  const std::vector<std::string>& names() const { return _names; }

  // Stores the bytes as this file. `done` runs on the main thread. Throws std::logic_error for
  // a reference that is not a file or belongs to no backend.
  void PutBytesAsync(std::string bytes, std::function<void(StorageResult)> done,
                     double timeout_seconds = 60.0) const;
  // Downloads the file; more than max_size_bytes fails the download.
  void GetBytesAsync(std::size_t max_size_bytes, std::function<void(StorageResult)> done,
                     CancellationToken cancel = {}, double timeout_seconds = 60.0) const;

  // Letters, digits, '_', '-' and '.', 1 to 128 characters, not starting with '.', no "..".
  static bool IsValidName(std::string_view name);

 private:
  std::string Target() const;

  std::shared_ptr<BackendClient> _client;
  std::vector<std::string> _names;
};

}  // namespace vantrel
