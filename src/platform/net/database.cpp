/*
 * Turns paths in a JSON database into REST requests and the answers into snapshots. Keys are
 * checked as a reference takes them in and escaped when RestTarget builds the address. Methods
 * that narrow or move a query work on a copy, so a query can be reused as the start of several
 * others. Reads and writes all end in DatabaseQuery::Send, which throws at the caller when there
 * is no client; later failures reach the completion instead.
 */
#include "platform/net/database.h"
#include "platform/net/json_answer.h"

#include <cstdint>
#include <stdexcept>

#include "platform/net/backend_client.h"

namespace vantrel {

namespace {

// Well-formed UTF-8 (no overlong forms, no surrogates, at most U+10FFFF).
bool IsUtf8(std::string_view s) {
  // The lead byte tells how many continuation bytes follow (n) and gives the top bits of the code
  // point (cp).
  std::size_t i = 0;
  while (i < s.size()) {
    auto c = static_cast<unsigned char>(s[i]);
    if (c < 0x80) {
      ++i;
      continue;
    }
    std::size_t n = 0;
    std::uint32_t cp = 0;
    if ((c >> 5) == 0x6) {
      n = 1;
      cp = c & 0x1F;
    } else if ((c >> 4) == 0xE) {
      n = 2;
      cp = c & 0x0F;
    } else if ((c >> 3) == 0x1E) {
      n = 3;
      cp = c & 0x07;
    } else {
      return false;
    }
    // The last continuation byte sits at i + n, so that index must exist. A lone 0xC3 at the end
    // of the text gives n = 1 and is refused here, before the loop reads past the end.
    if (i + n >= s.size()) return false;
    for (std::size_t k = 1; k <= n; ++k) {
      auto cc = static_cast<unsigned char>(s[i + k]);
      if ((cc >> 6) != 2) return false;
      // Each continuation byte adds six bits: C3 A9 starts as 0x03 and becomes (0x03 << 6) | 0x29
      // = 0xE9.
      cp = (cp << 6) | (cc & 0x3F);
    }
    // The smallest code point that needs n continuation bytes. C0 AF decodes to 0x2F, below
    // kMin[1] = 0x80, so a '/' written in two bytes is refused. Entry 0 is a filler, as ASCII
    // never gets here.
    static constexpr std::uint32_t kMin[] = {0, 0x80, 0x800, 0x10000};
    if (cp < kMin[n] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return false;
    i += n + 1;
  }
  return true;
}

// Empty parts are not skipped: "", "/a", "a//b" and "a/" all throw, because IsValidKey refuses an
// empty key.
std::vector<std::string> SplitPath(std::string_view path) {
  std::vector<std::string> keys;
  std::size_t from = 0;
  for (;;) {
    std::size_t slash = path.find('/', from);
    std::string_view key =
        path.substr(from, slash == std::string_view::npos ? path.npos : slash - from);
    if (!DatabaseReference::IsValidKey(key)) {
      throw std::invalid_argument("invalid database key '" + std::string(key) + "'");
    }
    keys.emplace_back(key);
    if (slash == std::string_view::npos) break;
    // After a trailing '/' this equals path.size(), which substr accepts; the next turn then sees
    // an empty key and throws.
    from = slash + 1;
  }
  return keys;
}

// The text as a quoted JSON string with its special characters escaped; the protocol expects the
// quotes around an orderBy value.
std::string JsonString(std::string_view text) {
  return nlohmann::ordered_json(std::string(text)).dump();
}

}  // namespace

// A body that is not an object with a text "error" adds nothing, so the result is then just the
// status, such as "HTTP 500".
std::string BackendErrorText(const HttpResponse& response) {
  if (!response.answered()) return response.error;
  std::string text = "HTTP " + std::to_string(response.status);
  auto j = ParseAnswer(response.body);
  if (j.is_object() && j.contains("error") && j["error"].is_string()) {
    text += ": " + j["error"].get<std::string>();
  }
  return text;
}

// A null would dump as the text "null"; the check turns it into empty text.
std::string DataSnapshot::GetRawJsonValue() const {
  return Exists() ? _value.dump() : std::string();
}

// Only objects have children here: an array gives none, and ChildrenCount and HasChild agree with
// that. Each child is a copy and stays valid after this snapshot is gone.
std::vector<DataSnapshot> DataSnapshot::Children() const {
  std::vector<DataSnapshot> children;
  if (!_value.is_object()) return children;
  children.reserve(_value.size());
  for (auto it = _value.begin(); it != _value.end(); ++it)
    children.emplace_back(it.key(), it.value());
  return children;
}

std::size_t DataSnapshot::ChildrenCount() const {
  return _value.is_object() ? _value.size() : 0;
}

bool DataSnapshot::HasChild(std::string_view key) const {
  return _value.is_object() && _value.contains(std::string(key));
}

// A missing child comes back as a snapshot with its key and a null value, so lookups can be
// chained without a check at each step. The key is taken literally: "a/b" is one member name, not
// a path.
DataSnapshot DataSnapshot::Child(std::string_view key) const {
  if (!HasChild(key)) return DataSnapshot(std::string(key), nullptr);
  return DataSnapshot(std::string(key), _value.at(std::string(key)));
}

// A parameter set twice keeps its place and takes the new value: LimitToFirst(5).LimitToFirst(10)
// sends only limitToFirst=10. Since orderBy is one name, the last ordering chosen wins.
DatabaseQuery DatabaseQuery::With(std::string name, std::string value) const {
  DatabaseQuery q = *this;
  for (auto& [n, v] : q._params) {
    if (n == name) {
      v = std::move(value);
      return q;
    }
  }
  q._params.emplace_back(std::move(name), std::move(value));
  return q;
}

// The path is sent whole, so "stats/elo" orders by a value two levels below each child.
DatabaseQuery DatabaseQuery::OrderByChild(std::string_view child_path) const {
  SplitPath(child_path);  // checks every key
  return With("orderBy", JsonString(child_path));
}

// "$key" and "$value" cannot be mistaken for a child's name, as IsValidKey refuses '$'.
DatabaseQuery DatabaseQuery::OrderByKey() const {
  return With("orderBy", JsonString("$key"));
}

DatabaseQuery DatabaseQuery::OrderByValue() const {
  return With("orderBy", JsonString("$value"));
}

DatabaseQuery DatabaseQuery::LimitToFirst(int n) const {
  if (n < 1) throw std::invalid_argument("a limit is at least 1");
  return With("limitToFirst", std::to_string(n));
}

DatabaseQuery DatabaseQuery::LimitToLast(int n) const {
  if (n < 1) throw std::invalid_argument("a limit is at least 1");
  return With("limitToLast", std::to_string(n));
}

// The bound goes out as JSON, which keeps types apart: the number 1400 is sent as 1400, the text
// with its quotes.
DatabaseQuery DatabaseQuery::StartAt(const nlohmann::ordered_json& value) const {
  return With("startAt", value.dump());
}

DatabaseQuery DatabaseQuery::EndAt(const nlohmann::ordered_json& value) const {
  return With("endAt", value.dump());
}

DatabaseQuery DatabaseQuery::EqualTo(const nlohmann::ordered_json& value) const {
  return With("equalTo", value.dump());
}

// Keeps the client and the keys but not the parameters: the result is the plain node.
DatabaseReference DatabaseQuery::Reference() const {
  DatabaseReference r(_client);
  r._keys = _keys;
  return r;
}

// Each key is escaped by itself, so the only bare '/' characters are the separators. The keys
// users and A give "/db/users/A.json".
std::string DatabaseQuery::RestTarget(const QueryParameters& extra) const {
  std::string target = "/db";
  for (const std::string& key : _keys)
    target += "/" + UrlEscape(key);
  // Without keys the loop adds no '/', and the root has to read "/db/.json".
  if (_keys.empty()) target += "/";
  target += ".json";
  QueryParameters all = _params;
  // Unlike With, this does not replace: a name in both lists is sent twice.
  all.insert(all.end(), extra.begin(), extra.end());
  return target + QueryString(all);
}

std::string DatabaseQuery::RestUrl(const QueryParameters& extra) const {
  return (_client ? _client->base_url() : std::string()) + RestTarget(extra);
}

void DatabaseQuery::Send(HttpRequest request, HttpClient::Completion done,
                         CancellationToken cancel) const {
  if (!_client) throw std::logic_error("there is no backend");
  _client->Send(std::move(request), std::move(done), std::move(cancel));
}

void DatabaseQuery::GetValueAsync(std::function<void(DatabaseReadResult)> done,
                                  CancellationToken cancel, double timeout_seconds) const {
  HttpRequest request;
  request.url = RestTarget();
  request.timeout_seconds = timeout_seconds;
  // Copied now, because the query may be gone when the answer arrives.
  std::string key = _keys.empty() ? std::string() : _keys.back();
  Send(
      std::move(request),
      [key, cancel, done = std::move(done)](HttpResponse r) {
        DatabaseReadResult result;
        // The token is read again here, since it may be raised after the answer came in but before
        // this completion ran. The answer is then dropped.
        result.cancelled = r.cancelled() || cancel.IsCancellationRequested();
        if (result.cancelled) {
          result.error = "cancelled";
        } else if (!r.ok()) {
          result.error = BackendErrorText(r);
        } else {
          auto value = ParseAnswer<nlohmann::ordered_json>(r.body);
          if (value.is_discarded()) {
            result.error =
                JsonNestsDeeperThan(r.body, MAX_ANSWER_DEPTH)
                    ? "the answer nests deeper than " + std::to_string(MAX_ANSWER_DEPTH) + " levels"
                    : "the answer is not JSON";
          } else {
            result.ok = true;
            // A JSON null is a successful read: ok is true and the snapshot's Exists() is false.
            result.snapshot = DataSnapshot(key, std::move(value));
          }
        }
        done(std::move(result));
      },
      cancel);
}

// Takes no token, so such a read ends only with an answer, a failure or the timeout.
void DatabaseQuery::RestGetAsync(const QueryParameters& extra, double timeout_seconds,
                                 HttpClient::Completion done) const {
  HttpRequest request;
  request.url = RestTarget(extra);
  request.timeout_seconds = timeout_seconds;
  Send(std::move(request), std::move(done));
}

DatabaseReference::DatabaseReference(std::shared_ptr<BackendClient> client) {
  _client = std::move(client);
}

DatabaseReference DatabaseReference::Child(std::string_view path) const {
  DatabaseReference r = *this;
  // An ordering or limit belongs to the node it was set on and must not follow to another one.
  r._params.clear();
  for (std::string& key : SplitPath(path))
    r._keys.push_back(std::move(key));
  return r;
}

DatabaseReference DatabaseReference::ChildKey(std::string_view key) const {
  if (!IsValidKey(key))
    throw std::invalid_argument("invalid database key '" + std::string(key) + "'");
  DatabaseReference r = *this;
  r._params.clear();
  r._keys.emplace_back(key);
  return r;
}

DatabaseReference DatabaseReference::Parent() const {
  DatabaseReference r = *this;
  r._params.clear();
  // pop_back on an empty vector is undefined, so the root stays as it is.
  if (!r._keys.empty()) r._keys.pop_back();
  return r;
}

std::string DatabaseReference::Path() const {
  return JoinPath(_keys);
}

void DatabaseReference::SetRawJsonValueAsync(std::string json, HttpClient::Completion done,
                                             double timeout_seconds) const {
  HttpRequest request;
  request.method = "PUT";
  request.url = RestTarget();
  request.body = std::move(json);
  request.content_type = "application/json; charset=utf-8";
  request.timeout_seconds = timeout_seconds;
  Send(std::move(request), std::move(done));
}

// dump() throws on text that is not valid UTF-8; that reaches the caller before a request is made.
void DatabaseReference::SetValueAsync(const nlohmann::ordered_json& value,
                                      HttpClient::Completion done, double timeout_seconds) const {
  SetRawJsonValueAsync(value.dump(), std::move(done), timeout_seconds);
}

void DatabaseReference::RemoveValueAsync(HttpClient::Completion done,
                                         double timeout_seconds) const {
  HttpRequest request;
  request.method = "DELETE";
  request.url = RestTarget();
  request.timeout_seconds = timeout_seconds;
  Send(std::move(request), std::move(done));
}

void DatabaseReference::UpdateChildrenAsync(const nlohmann::ordered_json& children,
                                            HttpClient::Completion done,
                                            double timeout_seconds) const {
  HttpRequest request;
  // PATCH leaves the members that are not named alone; a PUT would replace the whole node.
  request.method = "PATCH";
  request.url = RestTarget();
  request.body = children.dump();
  request.content_type = "application/json; charset=utf-8";
  request.timeout_seconds = timeout_seconds;
  Send(std::move(request), std::move(done));
}

// The limit counts bytes, not characters: 400 two-byte letters are 800 bytes and are refused.
bool DatabaseReference::IsValidKey(std::string_view key) {
  if (key.empty() || key.size() > MAX_KEY_BYTES) return false;
  for (char ch : key) {
    // Where char is signed, a byte from 0x80 up would be negative and pass for a control
    // character.
    auto c = static_cast<unsigned char>(ch);
    if (c < 0x20 || c == 0x7F) return false;
    if (ch == '.' || ch == '$' || ch == '#' || ch == '[' || ch == ']' || ch == '/') return false;
  }
  return IsUtf8(key);
}

}  // namespace vantrel
