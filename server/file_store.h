#pragma once

#include <filesystem>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "server/auth_service.h"
#include "server/database.h"

namespace vantrel::server {

// Replay files by folder and name, beside the database. A file is written atomically (temporary
// file, flushed, renamed, folder flushed) after its owner is recorded, and belongs to the player
// who stored it first. Only an operator replaces a stored file; its owner may store the same
// bytes again (a retried upload).
class FileStore {
 public:
  static const char* const kSchema[];  // on SQLite
  static const char* const kPostgresSchema[];
  static bool IsValidFolder(const std::string& folder);
  // Letters, digits, '_', '-' and '.', at most 128 characters, no "..", not starting with '.'.
  static bool IsValidName(const std::string& name);

  FileStore(std::filesystem::path root, Database& db);

  enum class PutResult { Stored, NotOwner, Replaces, Failed };
  PutResult Put(const std::string& folder, const std::string& name, const std::string& bytes,
                const Identity& who, std::string& error);
  std::optional<std::string> Get(const std::string& folder, const std::string& name);
  // Many files at once (a fresh world's content): the owners recorded in one transaction and
  // the files flushed to the disk together, each one whole or absent after a crash. Names are
  // not checked against earlier owners: for a folder that holds none of them.
  struct NewFile {
    std::string name;
    std::string bytes;
  };
  PutResult PutMany(const std::string& folder, const std::vector<NewFile>& files,
                    const Identity& who, std::string& error);
  // The uid of the player who stored the file ("operator" for the operators); nothing when the
  // name was never stored.
  std::optional<std::string> Owner(const std::string& folder, const std::string& name);

 private:
  // Drops the owner row of a first write whose file could not be stored.
  void ForgetNewFile(const std::string& folder, const std::string& name);

  std::filesystem::path _root;
  Database& _db;
  std::mutex _write_mutex;
};

// Writes bytes to path so that a reader or a crash sees the old file or the new one, whole.
bool WriteFileAtomically(const std::filesystem::path& path, const std::string& bytes,
                         std::string& error);

}  // namespace vantrel::server
