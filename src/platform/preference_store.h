#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <variant>

#include <nlohmann/json_fwd.hpp>

namespace vantrel {

// The player's lasting state: integers, floats and strings by key. Every read names its default.
// A write is visible to later reads at once and reaches the disk shortly after (Tick), when Save
// is called, when the app is suspended, and when the store is destroyed.
//
// On disk it is one JSON object in prefs.json (integers as JSON integers, floats as JSON numbers
// with a fraction, strings as strings), always replaced whole: a crash leaves the old or the new
// file, never a mix. The last file that loaded cleanly is kept as prefs.json.bak and used if the
// main file is ever unreadable. Main thread only, except for the store's own writer thread.
class PreferenceStore {
 public:
  using Value = std::variant<std::int32_t, float, std::string>;

  // Loads the store from folder/prefs.json (empty when there is none). Without a writer thread
  // every write happens on the caller's thread (a process that copies itself with fork()).
  explicit PreferenceStore(std::filesystem::path folder, bool writer_thread = true);
  ~PreferenceStore();
  PreferenceStore(const PreferenceStore&) = delete;
  PreferenceStore& operator=(const PreferenceStore&) = delete;

  std::int32_t GetInt(std::string_view key, std::int32_t default_value = 0) const;
  void SetInt(std::string_view key, std::int32_t value);
  float GetFloat(std::string_view key, float default_value = 0.0f) const;
  // An infinite or NaN value is refused (logged): the key keeps what it held.
  void SetFloat(std::string_view key, float value);
  std::string GetString(std::string_view key) const { return GetString(key, ""); }
  void SetString(std::string_view key, std::string value);
  std::string GetString(std::string_view key, std::string_view default_value) const;
  bool HasKey(std::string_view key) const;
  void DeleteKey(std::string_view key);
  void DeleteAll();

  // Writes the store to disk now and waits for it. False (with a log line) when it failed.
  bool Save();
  // Called each frame: a change older than AUTOSAVE_DELAY is written in the background.
  void Tick(double realtime_seconds);
  // Waits until every background write has finished.
  void Flush();

  const std::map<std::string, Value, std::less<>>& values() const { return _values; }
  bool dirty() const { return _dirty; }
  const std::filesystem::path& file_path() const { return _path; }

  nlohmann::json ToJson() const;
  std::string Serialize() const;
  static std::optional<std::map<std::string, Value, std::less<>>> FromJson(std::string_view text,
                                                                           std::string* error);

  static constexpr double AUTOSAVE_DELAY = 0.5;
  static constexpr const char* FILE_NAME = "prefs.json";

 private:
  void Changed();
  void Load();
  void WriterLoop();
  bool WriteSnapshot(std::uint64_t generation, const std::string& text);

  std::filesystem::path _path;
  std::filesystem::path _backup_path;
  std::map<std::string, Value, std::less<>> _values;
  bool _dirty = false;
  std::optional<double> _dirty_since;
  double _last_tick = 0.0;

  // The background writer: the newest snapshot waits in _pending; older ones are dropped.
  std::mutex _mutex;
  std::condition_variable _wake;
  std::condition_variable _idle;
  std::optional<std::pair<std::uint64_t, std::string>> _pending;
  bool _writing = false;
  bool _stop = false;
  std::uint64_t _generation = 0;
  std::mutex _file_mutex;
  std::uint64_t _written_generation = 0;
  std::atomic<bool> _write_failed{false};  // set by the writer; the next Tick tries again
  std::thread _writer;
};

}  // namespace vantrel
