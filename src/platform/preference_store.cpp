/*
 * Keeps typed key-value preferences in memory and saves them as one JSON file, with a backup
 * refreshed at each good load. Changes mark the store dirty; Tick later serializes the whole map
 * and hands the text to the writer thread, or saves directly when there is none. Save writes on
 * the calling thread. Each snapshot takes a rising generation number, so an older one cannot
 * replace a newer one on disk. The map and the dirty state have no lock and belong to the calling
 * thread; _mutex guards the handover and _file_mutex the file.
 */
#include "platform/preference_store.h"

#include <cmath>
#include <limits>
#include <nlohmann/json.hpp>

#include "platform/files.h"
#include "platform/log.h"

namespace vantrel {

PreferenceStore::PreferenceStore(std::filesystem::path folder, bool writer_thread)
    : _path(folder / FILE_NAME), _backup_path(folder / (std::string(FILE_NAME) + ".bak")) {
  Load();
  // Started last, when the members it uses are constructed and Load is done.
  if (writer_thread) _writer = std::thread([this] { WriterLoop(); });
}

PreferenceStore::~PreferenceStore() {
  // Covers changes not yet handed over. A snapshot already waiting needs no Save: the writer loop
  // writes it before it obeys _stop, and the join waits for that.
  if (_dirty) Save();
  {
    std::lock_guard lock(_mutex);
    _stop = true;
  }
  _wake.notify_all();
  if (_writer.joinable()) _writer.join();
}

void PreferenceStore::Load() {
  // Saves cut off by a kill leave their temporary files; nothing else ever removes them.
  int stale = Files::RemoveStaleTemporaries(_path) + Files::RemoveStaleTemporaries(_backup_path);
  if (stale > 0) Log::Info("Preferences: removed {} unfinished save(s)", stale);
  std::string error;
  if (!Files::Exists(_path)) {
    if (Files::Exists(_backup_path)) {
      Log::Warn("Preferences: {} is missing, using the backup", _path.string());
    } else {
      // Neither file exists, as on a first start: the store stays empty and nothing is logged as
      // an error.
      return;
    }
  } else if (auto text = Files::ReadAllBytes(_path, &error)) {
    if (auto values = FromJson(*text, &error)) {
      _values = std::move(*values);
      // The backup is written only from text that has just parsed, so a damaged main file never
      // replaces it.
      if (!Files::WriteAllBytes(_backup_path, *text, &error)) {
        Log::Warn("Preferences backup not written: {}", error);
      }
      return;
    }
    Log::Error("Preferences file {} is damaged ({}); trying the backup", _path.string(), error);
    // Keep the damaged file for a person to look at; never write over it.
    auto kept = _path;
    kept += ".damaged";
    Files::Copy(_path, kept);
  } else {
    Log::Error("Preferences file unreadable: {}; trying the backup", error);
  }
  if (auto text = Files::ReadAllBytes(_backup_path, &error)) {
    if (auto values = FromJson(*text, &error)) {
      _values = std::move(*values);
      // Marks the recovered values as unsaved, so that a later Tick or the destructor writes the
      // main file again.
      Changed();
      return;
    }
  }
  Log::Error("Preferences backup unusable ({}); starting with an empty store", error);
}

std::optional<std::map<std::string, PreferenceStore::Value, std::less<>>> PreferenceStore::FromJson(
    std::string_view text, std::string* error) {
  // The last argument turns exceptions off: bad text gives a discarded value, tested below.
  nlohmann::json doc = nlohmann::json::parse(text, nullptr, false);
  if (doc.is_discarded() || !doc.is_object()) {
    if (error) *error = "not a JSON object";
    return std::nullopt;
  }
  std::map<std::string, Value, std::less<>> values;
  for (auto& [key, v] : doc.items()) {
    // The kind follows from how the number is written: 2 loads as an integer and 2.0 as a float.
    // The library writes a whole float with its .0, so the kind survives a save and load.
    if (v.is_number_integer()) {
      auto n = v.get<std::int64_t>();
      if (n < std::numeric_limits<std::int32_t>::min() ||
          n > std::numeric_limits<std::int32_t>::max()) {
        Log::Warn("Preferences: {} holds {}, outside the integer range; ignored", key, n);
        continue;
      }
      values[key] = static_cast<std::int32_t>(n);
    } else if (v.is_number_float()) {
      values[key] = v.get<float>();
    } else if (v.is_string()) {
      values[key] = v.get<std::string>();
    } else {
      Log::Warn("Preferences: {} holds a value of an unknown kind; ignored", key);
    }
  }
  return values;
}

std::string PreferenceStore::Serialize() const {
  // A text that is not valid UTF-8 (a name typed on some keyboard) must not stop a save.
  return ToJson().dump(1, ' ', false, nlohmann::json::error_handler_t::replace);
}

nlohmann::json PreferenceStore::ToJson() const {
  nlohmann::json doc = nlohmann::json::object();
  for (const auto& entry : _values) {
    const std::string& key = entry.first;
    std::visit([&doc, &key](const auto& x) { doc[key] = x; }, entry.second);
  }
  return doc;
}

// There is no conversion between kinds: after SetFloat with 2.0, GetInt on that key returns the
// default. The other getters work alike.
std::int32_t PreferenceStore::GetInt(std::string_view key, std::int32_t default_value) const {
  auto it = _values.find(key);
  if (it == _values.end()) return default_value;
  if (auto* v = std::get_if<std::int32_t>(&it->second)) return *v;
  return default_value;
}

float PreferenceStore::GetFloat(std::string_view key, float default_value) const {
  auto it = _values.find(key);
  if (it == _values.end()) return default_value;
  if (auto* v = std::get_if<float>(&it->second)) return *v;
  return default_value;
}

std::string PreferenceStore::GetString(std::string_view key, std::string_view default_value) const {
  auto it = _values.find(key);
  if (it == _values.end()) return std::string(default_value);
  if (auto* v = std::get_if<std::string>(&it->second)) return *v;
  return std::string(default_value);
}

void PreferenceStore::SetInt(std::string_view key, std::int32_t value) {
  // A value of another kind under this key is replaced, kind included.
  _values.insert_or_assign(std::string(key), value);
  Changed();
}

void PreferenceStore::SetFloat(std::string_view key, float value) {
  // JSON has no infinity or NaN: such a value would be saved as null and lost on the next start,
  // so it is refused at once and the key keeps what it held.
  if (!std::isfinite(value)) {
    Log::Error("Preferences: {} cannot hold {}; kept as it was", key, value);
    return;
  }
  _values.insert_or_assign(std::string(key), value);
  Changed();
}

void PreferenceStore::SetString(std::string_view key, std::string value) {
  _values.insert_or_assign(std::string(key), std::move(value));
  Changed();
}

// True for a value of whatever kind, so a getter may still return its default for the key.
bool PreferenceStore::HasKey(std::string_view key) const {
  return _values.contains(key);
}

void PreferenceStore::DeleteKey(std::string_view key) {
  auto it = _values.find(key);
  // Deleting an absent key leaves the store clean and causes no write.
  if (it == _values.end()) return;
  _values.erase(it);
  Changed();
}

void PreferenceStore::DeleteAll() {
  _values.clear();
  Changed();
}

void PreferenceStore::Changed() {
  _dirty = true;
  // Only the first change since the last save sets the time. Later ones do not push the save back,
  // so a value that changes constantly is still saved.
  if (!_dirty_since) _dirty_since = _last_tick;
}

bool PreferenceStore::Save() {
  std::uint64_t generation;
  {
    std::lock_guard lock(_mutex);
    generation = ++_generation;
    _pending.reset();  // this write supersedes whatever waited
  }
  // Cleared before the write; a failure sets it again through Changed below.
  _dirty = false;
  _dirty_since.reset();
  if (WriteSnapshot(generation, Serialize())) return true;
  Changed();  // still unsaved: the next Tick tries again
  return false;
}

void PreferenceStore::Tick(double realtime_seconds) {
  _last_tick = realtime_seconds;
  // The writer thread only raises this flag, because the dirty state is not locked. Picking it up
  // here marks the store unsaved, and the write is tried again after the delay.
  if (_write_failed.exchange(false)) Changed();
  if (!_dirty) return;
  if (!_dirty_since) _dirty_since = realtime_seconds;
  if (realtime_seconds - *_dirty_since < AUTOSAVE_DELAY) return;
  if (!_writer.joinable()) {
    Save();
    return;
  }
  {
    std::lock_guard lock(_mutex);
    // Serialized on this thread, so the writer never touches the map. A snapshot still waiting is
    // replaced, as the new one holds the whole store.
    _pending.emplace(++_generation, Serialize());
  }
  _dirty = false;
  _dirty_since.reset();
  _wake.notify_one();
}

void PreferenceStore::Flush() {
  std::unique_lock lock(_mutex);
  // Waits only for what Tick has handed over: changes still dirty are not written, and a failed
  // write also ends the wait. Without a writer thread it returns at once.
  _idle.wait(lock, [this] { return !_pending && !_writing; });
}

bool PreferenceStore::WriteSnapshot(std::uint64_t generation, const std::string& text) {
  std::lock_guard file_lock(_file_mutex);
  // Say the writer holds generation 4 while Save takes 5. If Save gets the file lock first, 4 is
  // dropped here; otherwise 4 is written and 5 then replaces it.
  if (generation <= _written_generation) return true;  // a newer one is on disk already
  std::string error;
  if (!Files::WriteAllBytes(_path, text, &error)) {
    Log::Error("Preferences not saved: {}", error);
    return false;
  }
  _written_generation = generation;
  return true;
}

void PreferenceStore::WriterLoop() {
  std::unique_lock lock(_mutex);
  while (true) {
    _wake.wait(lock, [this] { return _stop || _pending; });
    if (!_pending) break;  // stopping with nothing left to write
    auto [generation, text] = std::move(*_pending);
    _pending.reset();
    // Set under the same lock that empties _pending, so Flush cannot see both clear before the
    // write is done.
    _writing = true;
    // The disk write runs unlocked, so that Tick can hand over a new snapshot without waiting for
    // it.
    lock.unlock();
    if (!WriteSnapshot(generation, text)) _write_failed = true;
    lock.lock();
    _writing = false;
    _idle.notify_all();
  }
  _idle.notify_all();
}

}  // namespace vantrel
