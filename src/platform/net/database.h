#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <vector>

#include "platform/net/cancellation.h"
#include "platform/net/http_client.h"
#include "platform/net/url.h"

namespace vantrel {

class BackendClient;

// A node's value as read: its key, and its JSON with members in the order the server sent them
// (a query's order). A node that does not exist has a null value.
class DataSnapshot {
 public:
  DataSnapshot() = default;
  DataSnapshot(std::string key, nlohmann::ordered_json value)
      : _key(std::move(key)), _value(std::move(value)) {}

  const std::string& Key() const { return _key; }
  bool Exists() const { return !_value.is_null(); }
  const nlohmann::ordered_json& Value() const { return _value; }
  // The value as JSON text; empty when the node does not exist.
  std::string GetRawJsonValue() const;
  // The members of an object in order; none for a leaf or a missing node.
  std::vector<DataSnapshot> Children() const;
  std::size_t ChildrenCount() const;
  bool HasChild(std::string_view key) const;
  DataSnapshot Child(std::string_view key) const;

 private:
  std::string _key;
  nlohmann::ordered_json _value;
};

struct DatabaseReadResult {
  bool ok = false;
  bool cancelled = false;
  std::string error;  // why it failed: the transport's text, or the status and the server's reason
  DataSnapshot snapshot;
};

class DatabaseReference;

// A node of the backend database with an optional ordering, range and limit of its children,
// as the REST protocol has them:
//
//   replays/level7.json?orderBy="elo_rating"&limitToFirst=20&startAt=1400&endAt=1600
//
// (sent escaped: orderBy=%22elo_rating%22). Values are copied cheaply and never change; each
// method returns a new query. Keys are checked when a reference is made (DatabaseReference::
// Child), so a key that came from the network can never turn into another path.
class DatabaseQuery {
 public:
  DatabaseQuery() = default;

  DatabaseQuery OrderByChild(std::string_view child_path) const;
  DatabaseQuery OrderByKey() const;
  DatabaseQuery OrderByValue() const;
  // n >= 1 (std::invalid_argument otherwise).
  DatabaseQuery LimitToFirst(int n) const;
  DatabaseQuery LimitToLast(int n) const;
  DatabaseQuery StartAt(const nlohmann::ordered_json& value) const;
  DatabaseQuery EndAt(const nlohmann::ordered_json& value) const;
  DatabaseQuery EqualTo(const nlohmann::ordered_json& value) const;

  // The node the query reads.
  DatabaseReference Reference() const;
  // "/db/PATH.json" followed by the query's parameters, then `extra` (each escaped).
  std::string RestTarget(const QueryParameters& extra = {}) const;
  // The same with the backend's address in front; just the target without a backend.
  std::string RestUrl(const QueryParameters& extra = {}) const;

  // Reads the value once; `done` runs on the main thread. A raised token ends it as cancelled.
  // Throws std::logic_error when the query belongs to no backend.
  void GetValueAsync(std::function<void(DatabaseReadResult)> done, CancellationToken cancel = {},
                     double timeout_seconds = 60.0) const;
  // A REST read of the same address plus `extra`: the raw answer.
  void RestGetAsync(const QueryParameters& extra, double timeout_seconds,
                    HttpClient::Completion done) const;

  // Keys from the root down; empty for the root.
  const std::vector<std::string>& keys() const { return _keys; }
  const QueryParameters& parameters() const { return _params; }
  bool has_backend() const { return static_cast<bool>(_client); }

 protected:
  DatabaseQuery With(std::string name, std::string value) const;
  void Send(HttpRequest request, HttpClient::Completion done, CancellationToken cancel = {}) const;

  std::shared_ptr<BackendClient> _client;
  std::vector<std::string> _keys;
  QueryParameters _params;
};

// A node of the database: children by path, and writes.
class DatabaseReference : public DatabaseQuery {
 public:
  // The root of no backend: paths work, reads and writes fail.
  DatabaseReference() = default;
  // The root of the backend's database.
  explicit DatabaseReference(std::shared_ptr<BackendClient> client);

  // "a/b/c" or one key; the path is split at '/'. Throws std::invalid_argument for an empty or
  // invalid key.
  DatabaseReference Child(std::string_view path) const;
  // Exactly one key, for keys that come from outside (a user id, a file name): a '/' in it is
  // refused like any invalid key (std::invalid_argument), so it can never reach another node.
  DatabaseReference ChildKey(std::string_view key) const;
  // The node above; the root is its own parent.
  DatabaseReference Parent() const;
  bool IsRoot() const { return _keys.empty(); }
  // The last key; empty for the root.
  std::string Key() const { return _keys.empty() ? std::string() : _keys.back(); }
  // "users/A/user_data"; empty for the root.
  std::string Path() const;

  // Replaces the node's value (REST PUT). `done`, when given, receives the answer on the main
  // thread: check ok(), error and body. Like reads, writes throw std::logic_error when the
  // reference belongs to no backend.
  void SetRawJsonValueAsync(std::string json, HttpClient::Completion done = {},
                            double timeout_seconds = 60.0) const;
  void SetValueAsync(const nlohmann::ordered_json& value, HttpClient::Completion done = {},
                     double timeout_seconds = 60.0) const;
  void RemoveValueAsync(HttpClient::Completion done = {}, double timeout_seconds = 60.0) const;
  // Sets several nodes below this one in one request (REST PATCH): the object's keys are child
  // paths ("a/b"), a null value removes that node. The backend applies all of them or none.
  void UpdateChildrenAsync(const nlohmann::ordered_json& children, HttpClient::Completion done = {},
                           double timeout_seconds = 60.0) const;

  // A key the database accepts: 1 to 768 bytes of UTF-8 without '.', '$', '#', '[', ']', '/' or
  // control characters.
  static bool IsValidKey(std::string_view key);
  static constexpr std::size_t MAX_KEY_BYTES = 768;

 private:
  friend class DatabaseQuery;
};

// The reason of a failed answer: the transport's text, or "HTTP 403: " and the server's own
// {"error": ...} text.
std::string BackendErrorText(const HttpResponse& response);

}  // namespace vantrel
