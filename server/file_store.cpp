#include "server/file_store.h"

#include <fcntl.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <iterator>

#include "platform/net/stored_file_name.h"

namespace vantrel::server {

const char* const FileStore::kSchema[] = {
    "CREATE TABLE IF NOT EXISTS stored_file(folder TEXT NOT NULL, name TEXT NOT NULL,"
    " owner TEXT NOT NULL, size INTEGER NOT NULL, PRIMARY KEY(folder, name))",
    nullptr};

const char* const FileStore::kPostgresSchema[] = {
    "CREATE TABLE IF NOT EXISTS stored_file(folder TEXT NOT NULL, name TEXT NOT NULL,"
    " owner TEXT NOT NULL, size BIGINT NOT NULL, PRIMARY KEY(folder, name))",
    nullptr};

namespace {

constexpr std::array<const char*, 5> kFolders = {"replays", "shares", "challenge_friends",
                                                 "replays_team_battles", "maps"};

bool SyncPath(const std::filesystem::path& path, int flags) {
  int fd = ::open(path.c_str(), flags | O_CLOEXEC);
  if (fd < 0) return false;
  bool ok = ::fsync(fd) == 0;
  ::close(fd);
  return ok;
}

}  // namespace

namespace {

std::filesystem::path TempPath(const std::filesystem::path& path) {
  return path.parent_path() / ("." + path.filename().string() + ".tmp");
}

// Writes bytes to the temporary file beside path, flushed to the disk when sync is set.
bool WriteTemp(const std::filesystem::path& path, const std::string& bytes, bool sync,
               std::string& error) {
  auto temp = TempPath(path);
  int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) {
    error = std::string("cannot create file: ") + std::strerror(errno);
    return false;
  }
  std::size_t done = 0;
  while (done < bytes.size()) {
    ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      error = std::string("cannot write file: ") + std::strerror(errno);
      ::close(fd);
      ::unlink(temp.c_str());
      return false;
    }
    done += static_cast<std::size_t>(n);
  }
  bool synced = !sync || ::fsync(fd) == 0;
  ::close(fd);
  if (!synced) {
    error = std::string("cannot store file: ") + std::strerror(errno);
    ::unlink(temp.c_str());
  }
  return synced;
}

// Puts the written temporary file in place of path.
bool CommitTemp(const std::filesystem::path& path, std::string& error) {
  auto temp = TempPath(path);
  if (::rename(temp.c_str(), path.c_str()) != 0) {
    error = std::string("cannot store file: ") + std::strerror(errno);
    ::unlink(temp.c_str());
    return false;
  }
  return true;
}

}  // namespace

bool WriteFileAtomically(const std::filesystem::path& path, const std::string& bytes,
                         std::string& error) {
  if (!WriteTemp(path, bytes, true, error) || !CommitTemp(path, error)) return false;
  SyncPath(path.parent_path(), O_RDONLY | O_DIRECTORY);
  return true;
}

bool FileStore::IsValidFolder(const std::string& folder) {
  for (const char* f : kFolders) {
    if (folder == f) return true;
  }
  return false;
}

bool FileStore::IsValidName(const std::string& name) {
  return IsStoredFileName(name);
}

FileStore::FileStore(std::filesystem::path root, Database& db) : _root(std::move(root)), _db(db) {
  for (const char* f : kFolders) {
    std::filesystem::create_directories(_root / f);
    // A write cut off by a crash leaves its temporary file; nothing else starts with '.'.
    for (const auto& entry : std::filesystem::directory_iterator(_root / f)) {
      if (entry.path().filename().string().starts_with('.')) {
        std::error_code ignored;
        std::filesystem::remove(entry.path(), ignored);
      }
    }
  }
}

FileStore::PutResult FileStore::Put(const std::string& folder, const std::string& name,
                                    const std::string& bytes, const Identity& who,
                                    std::string& error) {
  std::lock_guard lock(_write_mutex);
  auto owner = Owner(folder, name);
  if (owner && !who.is_operator && *owner != who.uid) return PutResult::NotOwner;
  // Every folder holds runs or shared maps, and a run's record and its ghosts were checked
  // against the bytes first stored (a map's link was handed out for them): they are never
  // replaced, except by the same bytes (a retried upload).
  if (owner && !who.is_operator) {
    std::optional<std::string> stored = Get(folder, name);
    if (stored) return *stored == bytes ? PutResult::Stored : PutResult::Replaces;
  }
  // The owner is durable before the file appears: a crash in between leaves a claimed name
  // with no file (its owner may write it again), never a file that anyone may replace.
  // Another server sharing the database may have claimed the name since: the owner is
  // compared again by the write itself.
  bool taken = false;
  bool recorded = _db.Write([&](SqlConnection& c) {
    StatementUse st(c,
                    "INSERT INTO stored_file(folder, name, owner, size) VALUES (?1,?2,?3,?4)"
                    " ON CONFLICT(folder, name) DO UPDATE SET size=excluded.size"
                    " WHERE stored_file.owner=excluded.owner OR ?5=1");
    st->Bind(1, std::string_view(folder));
    st->Bind(2, std::string_view(name));
    st->Bind(3, std::string_view(who.is_operator ? std::string("operator") : who.uid));
    st->Bind(4, static_cast<std::int64_t>(bytes.size()));
    st->Bind(5, std::int64_t{who.is_operator ? 1 : 0});
    st->Step();
    taken = c.Changes() == 0;
    return !taken;
  });
  if (taken) return PutResult::NotOwner;
  if (!recorded) {
    error = "cannot record the file's owner";
    return PutResult::Failed;
  }
  if (!WriteFileAtomically(_root / folder / name, bytes, error)) {
    if (!owner) ForgetNewFile(folder, name);
    return PutResult::Failed;
  }
  return PutResult::Stored;
}

FileStore::PutResult FileStore::PutMany(const std::string& folder,
                                        const std::vector<NewFile>& files, const Identity& who,
                                        std::string& error) {
  std::lock_guard lock(_write_mutex);
  std::string owner = who.is_operator ? std::string("operator") : who.uid;
  bool recorded = _db.Write([&](SqlConnection& c) {
    for (const NewFile& file : files) {
      StatementUse st(c,
                      "INSERT INTO stored_file(folder, name, owner, size) VALUES (?1,?2,?3,?4)"
                      " ON CONFLICT(folder, name) DO UPDATE SET size=excluded.size");
      st->Bind(1, std::string_view(folder));
      st->Bind(2, std::string_view(file.name));
      st->Bind(3, std::string_view(owner));
      st->Bind(4, static_cast<std::int64_t>(file.bytes.size()));
      st->Step();
    }
    return true;
  });
  if (!recorded) {
    error = "cannot record the files' owner";
    return PutResult::Failed;
  }
  // Nothing of a batch that failed stays: no file without its owner, no owner without a file.
  auto forget = [&] {
    for (const NewFile& file : files) {
      ::unlink(TempPath(_root / folder / file.name).c_str());
      ::unlink((_root / folder / file.name).c_str());
      ForgetNewFile(folder, file.name);
    }
  };
  for (const NewFile& file : files) {
    if (!WriteTemp(_root / folder / file.name, file.bytes, false, error)) {
      forget();
      return PutResult::Failed;
    }
  }
  // One flush of the file system makes every temporary file durable before any takes its name.
  int dir = ::open((_root / folder).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  bool synced = dir >= 0 && ::syncfs(dir) == 0;
  if (dir >= 0) ::close(dir);
  if (!synced) {
    error = std::string("cannot store files: ") + std::strerror(errno);
    forget();
    return PutResult::Failed;
  }
  for (const NewFile& file : files) {
    if (!CommitTemp(_root / folder / file.name, error)) {
      forget();
      return PutResult::Failed;
    }
  }
  SyncPath(_root / folder, O_RDONLY | O_DIRECTORY);
  return PutResult::Stored;
}

void FileStore::ForgetNewFile(const std::string& folder, const std::string& name) {
  _db.Write([&](SqlConnection& c) {
    StatementUse st(c, "DELETE FROM stored_file WHERE folder=?1 AND name=?2");
    st->Bind(1, std::string_view(folder));
    st->Bind(2, std::string_view(name));
    st->Step();
    return true;
  });
}

std::optional<std::string> FileStore::Owner(const std::string& folder, const std::string& name) {
  return _db.Read([&](SqlConnection& c) -> std::optional<std::string> {
    StatementUse st(c, "SELECT owner FROM stored_file WHERE folder=?1 AND name=?2");
    st->Bind(1, std::string_view(folder));
    st->Bind(2, std::string_view(name));
    if (!st->Step()) return std::nullopt;
    return st->Text(0);
  });
}

std::optional<std::string> FileStore::Get(const std::string& folder, const std::string& name) {
  std::ifstream in(_root / folder / name, std::ios::binary);
  if (!in) return std::nullopt;
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace vantrel::server
