/*
 * Builds a backend out of its services and carries each HTTP request to the one that answers it.
 * Start() reads the rules, opens the database, creates the services in order of need, installs the
 * endpoints and opens the listener last. A request then goes through Dispatch() to the first
 * matching endpoint, whose Route() wrapper limits, times and guards the handler; a signed route
 * checks the token in between. One mutex guards the public methods' view of _parts and _port.
 * Handlers do not take it, so Stop() has to end the HTTP front before the parts they use are
 * destroyed.
 */
#include "server/backend_server.h"

#include <array>
#include <chrono>
#include <ctime>
#include <fstream>
#include <iterator>

#include "platform/asset_paths.h"
#include "platform/image/png_chunks.h"
#include "platform/log.h"
#include "platform/net/json_answer.h"
#include "server/access_rules.h"
#include "server/admin_report.h"
#include "server/analytics_store.h"
#include "server/auth_service.h"
#include "server/database.h"
#include "server/db_service.h"
#include "server/file_store.h"
#include "server/http_front.h"
#include "server/link_service.h"
#include "server/metrics.h"
#include "server/postgres_db.h"
#include "server/rate_limiter.h"
#include "server/sqlite_db.h"
#include "server/tree_table.h"

namespace vantrel::server {

namespace {
// The operators' settings a new server starts with: every challenge level, the battle rules
// this game speaks, no aggressive ads.
constexpr const char* kDefaultServerData =
    R"({"challenge_levels": "2,3,4,5,16,7,8,9,10,11,12,13,14,15", "battle_version": 1,
        "aggressive_ads_time": 0})";
}  // namespace

namespace {

constexpr const char* kJson = "application/json; charset=utf-8";
constexpr const char* kText = "text/plain; charset=utf-8";
// The version of the database file's layout; a change of any table raises it. Files from
// kUpgradableFrom on are brought up to date at start (version 2 added the tree's counts,
// version 3 packs each object's leaves into one row and keeps only the declared indexes).
constexpr int kLayoutVersion = 3;
constexpr int kUpgradableFrom = 1;

// A body nesting deeper than the tree can hold is refused before it is parsed: the handlers copy
// and walk values recursively, and a body of a few hundred thousand levels would overflow the
// stack. Discarded when it is no JSON or nests too deep.
nlohmann::json ParseBody(const std::string& text, int max_depth) {
  // The depth is measured on the raw text, so the parser never sees a body that is too deep. The
  // discarded value is also what parse() gives for malformed text, which leaves callers one test
  // for both cases.
  if (JsonNestsDeeperThan(text, max_depth))
    return nlohmann::json(nlohmann::json::value_t::discarded);
  // The last argument turns exceptions off: malformed text comes back as a discarded value instead
  // of a throw.
  return nlohmann::json::parse(text, nullptr, false);
}

// Joins the statements of the five table owners into one list, in the order the arrays name them.
// The pointers are borrowed from the static arrays, not copied.
std::vector<const char*> Schema(SqlDialect dialect) {
  using Parts = std::array<const char* const*, 5>;
  // Parts has a fixed length, so a new table owner needs a larger size and an entry in both lists.
  // An entry left out would be a null pointer, which the inner loop below dereferences.
  const Parts sqlite{TreeTable::kSchema, AuthService::kSchema, FileStore::kSchema,
                     LinkService::kSchema, AnalyticsStore::kSchema};
  const Parts postgres{TreeTable::kPostgresSchema, AuthService::kPostgresSchema,
                       FileStore::kPostgresSchema, LinkService::kPostgresSchema,
                       AnalyticsStore::kPostgresSchema};
  std::vector<const char*> all;
  for (const char* const* part : dialect == SqlDialect::Postgres ? postgres : sqlite) {
    // Each schema array must end in a null pointer; that is the only thing that stops this loop.
    for (const char* const* sql = part; *sql; ++sql)
      all.push_back(*sql);
  }
  return all;
}

// Returns nothing, so a handler can answer and leave in one statement. dump() escapes quotes in
// the message but throws when it is not valid UTF-8; inside Route() that throw becomes a 500.
void JsonError(HttpResponse& res, int status, const std::string& message) {
  res.status = status;
  res.Set(nlohmann::json({{"error", message}}).dump(), kJson);
}

// Takes the token from the Authorization header, or from the "auth" parameter when the header does
// not begin with "Bearer ". A header with nothing after that prefix yields an empty token and does
// not fall back to the parameter.
std::string Token(const HttpRequest& req) {
  auto header = req.Header("Authorization");
  static const std::string bearer = "Bearer ";
  // rfind() with position 0 can match only at the start, so this is a prefix test that does not
  // search the whole header.
  if (header.rfind(bearer, 0) == 0) return header.substr(bearer.size());
  return req.Param("auth");
}

// A PNG picture with an intact map record chunk; what the record says is the game's to check.
bool IsMapFile(std::string_view bytes) {
  if (!PngChunks::HasSignature(bytes)) return false;
  auto chunk = PngChunks::Find(bytes, "roPe");
  // Finding the chunk is not enough: its data must be readable too, or the picture does not count
  // as a map.
  return chunk && PngChunks::Data(bytes, *chunk).has_value();
}

// "/files/FOLDER/NAME" and "/l/CODE": the segments after prefix, when there are exactly n.
std::optional<std::vector<std::string>> Segments(const std::string& path, std::string_view prefix,
                                                 std::size_t n) {
  // A path shorter than the prefix compares unequal here, so the offsets below start inside the
  // path or exactly at its end.
  if (path.compare(0, prefix.size(), prefix) != 0) return std::nullopt;
  std::vector<std::string> parts;
  std::size_t at = prefix.size();
  // With "/files/maps/a.png" and prefix "/files/", at starts at 7; the slash at 11 gives "maps",
  // then at is 12 and the rest is "a.png". The test is <= so that a path ending in a slash gets
  // one more round, finds an empty part and is refused; with < "/files/maps/a.png/" would pass as
  // two segments.
  while (at <= path.size()) {
    auto slash = path.find('/', at);
    std::string part = path.substr(at, slash == std::string::npos ? std::string::npos : slash - at);
    if (part.empty()) return std::nullopt;
    parts.push_back(std::move(part));
    if (slash == std::string::npos) break;
    at = slash + 1;
  }
  if (parts.size() != n) return std::nullopt;
  return parts;
}

}  // namespace

// Everything that lives from one Start() to the matching Stop(). Members are destroyed in reverse
// order, so db stands before the services that are given a reference to it. Route handlers keep a
// plain pointer to this object, so it must stay at one address; BackendServer holds it in a
// unique_ptr for that.
struct BackendServer::Parts {
  ServerLimits limits;
  // Has no slash at its end, since short links are made by appending "/l/" and the code. Start()
  // fills it after listening, because the port may be chosen only then.
  std::string public_url;
  std::unique_ptr<Database> db;
  TreeIndexes indexes;
  std::unique_ptr<AccessRules> rules;
  std::unique_ptr<AuthService> auth;
  std::unique_ptr<DbService> tree;
  std::unique_ptr<FileStore> files;
  std::unique_ptr<RunRecords> runs;
  std::unique_ptr<LinkService> links;
  std::unique_ptr<AnalyticsStore> analytics;
  Metrics metrics;
  // Set when the parts are created, so the reported uptime counts from the latest Start() and not
  // from the start of the process.
  std::chrono::steady_clock::time_point started = std::chrono::steady_clock::now();
  std::unique_ptr<RateLimiter> requests;
  // A second limit for sign-ups alone; a sign-up must pass the general limiter in Route() first.
  std::unique_ptr<RateLimiter> signups;
  std::unique_ptr<HttpFront> http;

  using Handler = std::function<void(const HttpRequest&, HttpResponse&)>;
  using Signed = std::function<void(const HttpRequest&, HttpResponse&, const Identity&)>;
  // One endpoint: its method, and a test of the path that fills the route's captures.
  struct Endpoint {
    std::string method;
    std::function<bool(const std::string& path, std::vector<std::string>& captures)> match;
    Handler handler;
  };
  // Searched front to back by Dispatch(). Install() fills it before the HTTP front exists and
  // nothing changes it afterwards, so the workers can read it without a lock.
  std::vector<Endpoint> endpoints;

  // Times and counts every answer, turns an unexpected failure into a 500 that names nothing
  // internal, and keeps floods out.
  Handler Route(std::string name, Handler handler) {
    return [this, name = std::move(name), handler = std::move(handler)](const HttpRequest& req,
                                                                        HttpResponse& res) {
      // Taken before the limiter runs, so refused requests are timed and counted like the others.
      auto start = std::chrono::steady_clock::now();
      if (!requests->Allow(req.remote_addr)) {
        JsonError(res, 429, "too many requests");
      } else {
        try {
          handler(req, res);
        } catch (const std::exception& e) {
          // The exception's text goes to the log only; the client gets a fixed message.
          Log::Error("server: {} {} failed: {}", req.method, name, e.what());
          // The handler may have set headers or a body before it threw. Starting from a fresh
          // response keeps those out of the error answer.
          res = HttpResponse();
          JsonError(res, 500, "internal error");
        }
      }
      double seconds =
          std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
      // The label is the route's fixed name and not the requested path, so the number of distinct
      // labels does not grow with the paths clients ask for.
      metrics.Record(name, req.method, res.status, seconds);
    };
  }

  // A route that needs a signed-in user (or an operator).
  Handler SignedRoute(std::string name, Signed handler) {
    // The check runs inside Route(), so the request limit applies before a token is looked up, and
    // a 401 is counted under the route's name. The handler gets the identity by reference, valid
    // for the length of the call.
    return Route(std::move(name),
                 [this, handler = std::move(handler)](const HttpRequest& req, HttpResponse& res) {
                   std::string token = Token(req);
                   if (token.empty()) return JsonError(res, 401, "sign-in required");
                   auto who = auth->Check(token);
                   if (!who) return JsonError(res, 401, "invalid token");
                   handler(req, res, *who);
                 });
  }

  void On(std::string method, std::string exact, Handler handler) {
    // The path must be equal to the last character: "/time/" does not reach "/time".
    endpoints.push_back(
        {std::move(method),
         [exact = std::move(exact)](const std::string& path, std::vector<std::string>&) {
           return path == exact;
         },
         std::move(handler)});
  }
  void OnSegments(std::string method, std::string prefix, std::size_t n, Handler handler) {
    endpoints.push_back(
        {std::move(method),
         [prefix = std::move(prefix), n](const std::string& path, std::vector<std::string>& out) {
           // The captures are replaced only on a match, so an endpoint that does not fit leaves
           // the request as it was.
           auto parts = Segments(path, prefix, n);
           if (!parts) return false;
           out = std::move(*parts);
           return true;
         },
         std::move(handler)});
  }

  // The first endpoint whose method and path both fit answers. A known path with a method nobody
  // registered gets the same 404 as an unknown path; only POST on the database has a 405 of its
  // own.
  void Dispatch(HttpRequest& req, HttpResponse& res) {
    for (const auto& e : endpoints) {
      if (e.method == req.method && e.match(req.path, req.captures)) return e.handler(req, res);
    }
    JsonError(res, 404, "unknown endpoint");
    // No Route() wrapper ran for this request, so the miss is counted here, with no time measured.
    metrics.Record("other", req.method, 404, 0);
  }

  void Install();
  void HandleDb(const HttpRequest& req, HttpResponse& res, const Identity& who);
};

// Registers all endpoints. The handlers capture `this` and read its members when a request
// arrives, which is why Start() may set public_url after this call. The services themselves must
// be in place before the first request.
void BackendServer::Parts::Install() {
  // Takes "/db" and anything below "/db/", but not a longer word such as "/dbx". Paths without the
  // ".json" ending match as well and are refused in HandleDb() with a message of their own.
  auto is_db = [](const std::string& path, std::vector<std::string>&) {
    return path == "/db" || path.rfind("/db/", 0) == 0;
  };
  auto db = [this](const HttpRequest& req, HttpResponse& res, const Identity& who) {
    HandleDb(req, res, who);
  };
  for (const char* method : {"GET", "PUT", "PATCH", "DELETE"})
    endpoints.push_back({method, is_db, SignedRoute("db", db)});
  // Answered without a token, since the method is refused for everyone.
  endpoints.push_back({"POST", is_db, Route("db", [](const HttpRequest&, HttpResponse& res) {
                         JsonError(res, 405, "use PUT, PATCH, GET or DELETE");
                       })});

  On("POST", "/auth/anonymous", Route("auth", [this](const HttpRequest& req, HttpResponse& res) {
       if (!signups->Allow(req.remote_addr)) {
         return JsonError(res, 429, "too many sign-ups from this address, try again later");
       }
       auto account = auth->SignUpAnonymous();
       res.Set(nlohmann::json({{"uid", account.uid}, {"token", account.token}}).dump(), kJson);
     }));

  // Reads and checks the two captures, which exist because both callers register with n = 2. On
  // false the answer is already written, so the caller must return without touching it.
  auto file_target = [](const HttpRequest& req, HttpResponse& res, std::string& folder,
                        std::string& name) {
    folder = req.captures.at(0);
    name = req.captures.at(1);
    if (!FileStore::IsValidFolder(folder)) {
      JsonError(res, 404, "unknown folder");
      return false;
    }
    if (!FileStore::IsValidName(name)) {
      JsonError(res, 400, "file names are letters, digits, '_', '-' and '.'");
      return false;
    }
    return true;
  };
  OnSegments(
      "PUT", "/files/", 2,
      SignedRoute("files", [this, file_target](const HttpRequest& req, HttpResponse& res,
                                               const Identity& who) {
        std::string folder, name;
        if (!file_target(req, res, folder, name)) return;
        // The HTTP front's limit is the larger of the file and body limits, so a body it lets
        // through can still be too large for a file.
        if (req.body.size() > limits.max_file_bytes) {
          return JsonError(
              res, 413, "a file holds at most " + std::to_string(limits.max_file_bytes) + " bytes");
        }
        // A shared map is raced by whoever opens its link: only a picture carrying a map
        // record is kept.
        if (folder == "maps" && !IsMapFile(req.body)) {
          return JsonError(res, 422, "a shared map is a PNG picture with its map record");
        }
        std::string error;
        switch (files->Put(folder, name, req.body, who, error)) {
          case FileStore::PutResult::Stored:
            res.Set(nlohmann::json({{"name", name}, {"size", req.body.size()}}).dump(), kJson);
            return;
          case FileStore::PutResult::NotOwner:
            return JsonError(res, 403, "the file belongs to another player");
          case FileStore::PutResult::Replaces:
            return JsonError(res, 409, "a stored run is never replaced");
          case FileStore::PutResult::Failed:
            // The store's own error text is logged and not sent; the client learns only that
            // storing failed.
            Log::Error("server: storing {}/{} failed: {}", folder, name, error);
            return JsonError(res, 500, "the file could not be stored");
        }
      }));
  OnSegments("GET", "/files/", 2,
             SignedRoute("files", [this, file_target](const HttpRequest& req, HttpResponse& res,
                                                      const Identity&) {
               std::string folder, name;
               if (!file_target(req, res, folder, name)) return;
               // Any signed-in player may read any file by its name; ownership matters only when
               // writing.
               auto bytes = files->Get(folder, name);
               if (!bytes) return JsonError(res, 404, "no such file");
               res.Set(std::move(*bytes), "application/octet-stream");
             }));

  On("GET", "/time", Route("time", [](const HttpRequest&, HttpResponse& res) {
       res.Set(std::to_string(static_cast<long long>(std::time(nullptr))), kText);
     }));
  // Touches neither the database nor the files: "ok" says that requests are being served, not that
  // the storage works.
  On("GET", "/health",
     Route("health", [](const HttpRequest&, HttpResponse& res) { res.Set("ok", kText); }));
  On("GET", "/metrics", Route("metrics", [this](const HttpRequest&, HttpResponse& res) {
       res.Set(metrics.Prometheus(), "text/plain; version=0.0.4; charset=utf-8");
     }));

  // The operators' page: the page and its script are open (they hold no figures), the figures
  // answer the operators' token only.
  auto admin_headers = [](HttpResponse& res) {
    // Inline scripts are blocked by this policy, so the page's code has to come from
    // /admin/app.js, and that code may connect only to this server, as it must for /admin/report.
    res.headers.emplace_back("Content-Security-Policy",
                             "default-src 'none'; script-src 'self'; connect-src 'self';"
                             " style-src 'unsafe-inline'");
    res.headers.emplace_back("Cache-Control", "no-store");
  };
  On("GET", "/admin", Route("admin", [admin_headers](const HttpRequest&, HttpResponse& res) {
       admin_headers(res);
       res.Set(AdminReport::Page(), "text/html; charset=utf-8");
     }));
  On("GET", "/admin/app.js", Route("admin", [admin_headers](const HttpRequest&, HttpResponse& res) {
       admin_headers(res);
       res.Set(AdminReport::Script(), "text/javascript; charset=utf-8");
     }));
  On("GET", "/admin/report",
     SignedRoute("admin", [this](const HttpRequest&, HttpResponse& res, const Identity& who) {
       // A player's valid token passes SignedRoute(), so operators are told apart here: 401 means
       // no known token, 403 a known one without the right.
       if (!who.is_operator) return JsonError(res, 403, "operators only");
       // The steady clock keeps the uptime right when the system's time is set; the report gets
       // the wall clock separately.
       double uptime =
           std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
       res.headers.emplace_back("Cache-Control", "no-store");
       // The member needs `this->`, because the local lambda named db above hides it in this
       // function.
       res.Set(AdminReport::Build(*this->db, metrics, uptime,
                                  static_cast<std::int64_t>(std::time(nullptr)))
                   .dump(),
               kJson);
     }));

  On("POST", "/links",
     SignedRoute("links", [this](const HttpRequest& req, HttpResponse& res, const Identity& who) {
       auto body = ParseBody(req.body, limits.max_depth);
       // The order matters: contains() comes before operator[], which would add a null entry to an
       // object that lacks the key.
       if (body.is_discarded() || !body.is_object() || !body.contains("long_link") ||
           !body["long_link"].is_string()) {
         return JsonError(res, 400, "the body is {\"long_link\": \"https://...\"}");
       }
       std::string error;
       // An operator's links are recorded under the fixed owner name "operator" instead of a uid.
       // When no code comes back, the error text is sent to the client.
       auto code = links->Create(body["long_link"].get<std::string>(), limits.max_link_bytes,
                                 who.is_operator ? "operator" : who.uid, error);
       if (!code) return JsonError(res, 400, error);
       res.Set(nlohmann::json({{"short_link", public_url + "/l/" + *code}}).dump(), kJson);
     }));
  OnSegments("GET", "/l/", 1, Route("landing", [this](const HttpRequest& req, HttpResponse& res) {
               const std::string& code = req.captures.at(0);
               // A malformed code is not looked up at all, and it gets the same page as a
               // well-formed code that leads nowhere.
               auto long_link =
                   LinkService::IsValidCode(code) ? links->LongLink(code) : std::nullopt;
               // Set before the branch, so it covers the missing-link page too. Neither page can
               // run scripts or load anything from elsewhere.
               res.headers.emplace_back("Content-Security-Policy",
                                        "default-src 'none'; style-src 'unsafe-inline'");
               if (!long_link) {
                 res.status = 404;
                 res.Set(
                     "<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\"><title>Vantrel"
                     "</title></head><body><h1>Vantrel</h1><p>This link does not exist."
                     "</p></body></html>\n",
                     "text/html; charset=utf-8");
                 return;
               }
               res.Set(LinkService::LandingPage(*long_link), "text/html; charset=utf-8");
             }));

  On("POST", "/analytics",
     SignedRoute("analytics",
                 [this](const HttpRequest& req, HttpResponse& res, const Identity& who) {
                   // Needed although the HTTP front has a limit, since that one may be the larger
                   // limit for files.
                   if (req.body.size() > limits.max_body_bytes) {
                     return JsonError(res, 413, "the batch is too large");
                   }
                   auto body = ParseBody(req.body, limits.max_depth);
                   if (body.is_discarded()) {
                     return JsonError(res, 400, "the body is not JSON or nests too deep");
                   }
                   std::string error;
                   int n = analytics->Store(body, who.is_operator ? "operator" : who.uid,
                                            limits.max_analytics_events, error);
                   // Only a negative count is a failure; 0 is a valid answer and is reported as
                   // zero accepted events.
                   if (n < 0) return JsonError(res, 400, error);
                   res.Set(nlohmann::json({{"accepted", n}}).dump(), kJson);
                 }));
}

// Turns the path into a DbPath and the parameters into a TreeQuery, hands both to the DbService
// with the caller's identity, and shapes the answer by the print setting. "/db/users/a.json"
// becomes "/users/a.json", 13 characters, and then the 7 characters "users/a".
void BackendServer::Parts::HandleDb(const HttpRequest& req, HttpResponse& res,
                                    const Identity& who) {
  // The node path is what follows /db/, with ".json" at its end.
  std::string text = req.path.size() > 3 ? req.path.substr(3) : std::string();
  static const std::string suffix = ".json";
  // The length test comes before compare(): on a text shorter than the suffix the subtraction
  // would wrap around and compare() would throw. "/.json" is the shortest text that passes, and it
  // leaves an empty node path.
  if (text.empty() || text[0] != '/' || text.size() < 1 + suffix.size() ||
      text.compare(text.size() - suffix.size(), suffix.size(), suffix) != 0) {
    return JsonError(res, 404, "database paths end in .json");
  }
  text = text.substr(1, text.size() - 1 - suffix.size());
  DbPath path;
  std::string error;
  if (!ParseDbPath(text, limits.max_key_bytes, limits.max_depth, path, error)) {
    return JsonError(res, 400, error);
  }
  TreeQuery query;
  // Writes take only print; the game adds parameters of its own to some reads, which are left
  // alone like any other unknown parameter.
  std::multimap<std::string, std::string> print_only;
  if (req.method != "GET") {
    auto [a, b] = req.params.equal_range("print");
    print_only.insert(a, b);
  }
  if (!ParseTreeQuery(req.method == "GET" ? req.params : print_only, limits.max_key_bytes,
                      limits.max_depth, query, error)) {
    return JsonError(res, 400, error);
  }

  DbService::Answer answer;
  if (req.method == "GET") {
    answer = tree->Read(path, query, who);
  } else if (req.method == "DELETE") {
    // Removal is a write of null, so it takes the same way through the DbService as PUT. A body
    // sent along is ignored.
    answer = tree->Put(path, nullptr, who);
  } else {
    if (req.body.size() > limits.max_body_bytes) {
      return JsonError(res, 413,
                       "a write holds at most " + std::to_string(limits.max_body_bytes) + " bytes");
    }
    // The same two steps as ParseBody(), kept apart so that the client learns whether the value
    // was too deep or not JSON.
    if (JsonNestsDeeperThan(req.body, limits.max_depth)) {
      return JsonError(res, 400, "value nested too deep");
    }
    auto body = nlohmann::json::parse(req.body, nullptr, false);
    if (body.is_discarded()) return JsonError(res, 400, "invalid data; could not parse JSON");
    answer =
        req.method == "PUT" ? tree->Put(path, std::move(body), who) : tree->Patch(path, body, who);
  }
  // Only success is silenced: a failed request keeps its status and its error body whatever print
  // asks for.
  if (answer.status == 200 && query.print == TreeQuery::Print::Silent) {
    res.status = 204;
    return;
  }
  if (answer.status == 200 && query.print == TreeQuery::Print::Pretty) {
    // ordered_json keeps the keys in the order the answer has them; the plain json type would sort
    // them by name.
    answer.body = nlohmann::ordered_json::parse(answer.body).dump(2);
  }
  res.status = answer.status;
  res.Set(std::move(answer.body), kJson);
}

BackendServer::BackendServer(ServerOptions options) : _options(std::move(options)) {}

BackendServer::~BackendServer() {
  Stop();
}

// Holds the mutex from the first check to the bound port, so a second caller waits and then gets
// the running server's port. The options and rules are checked before any part is created, and the
// listener opens after all services are in place.
int BackendServer::Start(std::string* error) {
  std::lock_guard lock(_mutex);
  if (_parts) return _port;
  // Drops whatever has been built, so a failed start leaves the server stopped and Start() can be
  // tried again. The reference p below dangles after this call, so each use returns at once.
  auto fail = [&](const std::string& why) {
    if (error) *error = why;
    Log::Error("server: {}", why);
    _parts.reset();
    return -1;
  };
  if (_options.data_dir.empty()) return fail("no data folder given");
  std::error_code ec;
  std::filesystem::create_directories(_options.data_dir, ec);
  if (ec) return fail("cannot create " + _options.data_dir.string() + ": " + ec.message());

  std::string rules_text = AccessRules::BuiltInText();
  if (!_options.rules_file.empty()) {
    std::ifstream in(_options.rules_file);
    // A rule file that is named but unreadable stops the start; there is no silent return to the
    // built-in rules.
    if (!in) return fail("cannot read the rule file " + _options.rules_file.string());
    rules_text.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  std::string why;
  auto rules = AccessRules::Parse(rules_text, why);
  if (!rules) return fail("bad access rules: " + why);
  TreeIndexes indexes;
  // Read from the same text as the rules, so the declared indexes and the access rules cannot come
  // from different files.
  if (!TreeIndexes::FromRules(rules_text, indexes, why)) return fail("bad access rules: " + why);

  _parts = std::make_unique<Parts>();
  Parts& p = *_parts;
  p.limits = _options.limits;
  p.rules = std::move(rules);
  p.indexes = std::move(indexes);
  // hardware_concurrency() may return 0 when the count is unknown; the max() then gives one
  // worker.
  int threads = _options.threads > 0
                    ? _options.threads
                    : static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
  try {
    // One reader per worker: a query never waits for a connection (measured: fewer readers
    // than workers lowered throughput without steadying the slowest answers).
    int readers = threads;
    std::unique_ptr<SqlSource> source;
    if (_options.database.empty()) {
      source = std::make_unique<SqliteSource>(_options.data_dir / "vantrel.sqlite");
    } else {
      source = std::make_unique<PostgresSource>(_options.database);
    }
    // Asked for before the source is moved into the database below; afterwards the pointer is
    // empty.
    SqlDialect dialect = source->dialect();
    p.db = std::make_unique<vantrel::server::Database>(std::move(source), readers, Schema(dialect),
                                                       kLayoutVersion, kUpgradableFrom,
                                                       TreeTable::Upgrade);
    // Runs at every start and not only on a layout upgrade, because the indexes come from the rule
    // text, which can change while the layout version stays the same.
    p.db->Write([&](SqlConnection& c) {
      TreeTable::SyncIndexes(c, p.indexes);
      return true;
    });
    p.auth = std::make_unique<AuthService>(*p.db, _options.operator_token);
    p.files = std::make_unique<FileStore>(_options.data_dir / "files", *p.db);
  } catch (const std::exception& e) {
    return fail(std::string(_options.database.empty() ? "cannot open the data folder: "
                                                      : "cannot open the database: ") +
                e.what());
  }
  p.runs = std::make_unique<RunRecords>(
      *p.files, _options.asset_roots.empty() ? DefaultAssetRoots() : _options.asset_roots);
  // Logged as an error, but the server still starts.
  if (p.runs->known_levels().empty()) {
    Log::Error("server: no level files found; every player's run will be refused");
  }
  p.tree = std::make_unique<DbService>(*p.db, p.indexes, *p.rules, p.limits, p.runs.get());
  // A server without operators' settings starts from the game's own, so the friends'
  // challenges and the team battles work on a fresh one; operators change them at will.
  {
    const Identity operator_identity{"operator", true};
    DbPath settings = {"server_data"};
    // "null" is the body of a node that holds nothing. Writing only in that case keeps the
    // operators' own settings across restarts.
    if (p.tree->Read(settings, TreeQuery{}, operator_identity).body == "null") {
      p.tree->Put(settings, nlohmann::json::parse(kDefaultServerData), operator_identity);
    }
  }
  p.links = std::make_unique<LinkService>(*p.db);
  p.analytics = std::make_unique<AnalyticsStore>(*p.db);
  p.requests = std::make_unique<RateLimiter>(p.limits.requests_per_second, p.limits.request_burst);
  // The limiter takes a rate per second: 30 sign-ups a minute become 0.5. Dividing by 60.0 keeps
  // the fraction, which a whole-number division would cut to 0.
  p.signups =
      std::make_unique<RateLimiter>(p.limits.signups_per_minute / 60.0, p.limits.signup_burst);

  HttpFront::Settings http;
  http.bind_address = _options.bind_address;
  http.port = _options.port;
  http.threads = threads;
  // One limit has to serve both kinds of body, so the larger is used and the handlers apply their
  // own: with 10 MB for files and 4 MB for other bodies, the front takes 10 MB and a 6 MB database
  // write is refused in HandleDb().
  http.max_body_bytes = std::max(p.limits.max_file_bytes, p.limits.max_body_bytes);
  http.header_timeout = p.limits.header_timeout;
  http.body_timeout = p.limits.body_timeout;
  http.idle_timeout = p.limits.idle_timeout;
  http.write_timeout = p.limits.write_timeout;
  // Must come before the front starts, since its workers read the endpoint list without a lock.
  p.Install();
  p.http = std::make_unique<HttpFront>(
      http, [&p](HttpRequest& req, HttpResponse& res) { p.Dispatch(req, res); },
      [&p](const std::string& method, int status) {
        p.metrics.Record("other", method, status, 0);
      });
  int port = p.http->Start(why);
  if (port <= 0) {
    return fail("cannot listen on " + _options.bind_address + ":" + std::to_string(_options.port) +
                ": " + why);
  }
  // Set only after a successful start; until then it stays -1. With port 0 in the options this is
  // the port actually bound.
  _port = port;
  // An IPv6 address contains colons and needs brackets in a URL to keep it apart from the port:
  // "::1" becomes "[::1]".
  std::string host = _options.bind_address.find(':') != std::string::npos
                         ? "[" + _options.bind_address + "]"
                         : _options.bind_address;
  p.public_url = _options.public_url.empty() ? "http://" + host + ":" + std::to_string(port)
                                             : _options.public_url;
  // Drops every slash at the end, so that appending "/l/" does not double it. The empty test
  // protects back(), which has no defined result on an empty string.
  while (!p.public_url.empty() && p.public_url.back() == '/')
    p.public_url.pop_back();
  Log::Info("server: listening on {}:{} with data in {}", _options.bind_address, port,
            _options.data_dir.string());
  return port;
}

// The front stops first, because requests under way still use the other parts. The mutex is held
// throughout, so a handler must not call a BackendServer method that locks it: the handler would
// wait for Stop() while Stop() waits for the handler. The options are kept, so the server can be
// started again.
void BackendServer::Stop() {
  std::lock_guard lock(_mutex);
  if (!_parts) return;
  _parts->http->Stop();
  _parts.reset();
  _port = -1;
}

bool BackendServer::running() const {
  std::lock_guard lock(_mutex);
  return _parts != nullptr;
}

int BackendServer::port() const {
  std::lock_guard lock(_mutex);
  return _port;
}

std::string BackendServer::url() const {
  std::lock_guard lock(_mutex);
  if (!_parts) return {};
  std::string host = _options.bind_address == "0.0.0.0" ? "127.0.0.1" : _options.bind_address;
  if (host.find(':') != std::string::npos) host = "[" + host + "]";
  return "http://" + host + ":" + std::to_string(_port);
}

// Checks that the place is empty, checks every file name, stores the files and writes the database
// values last, so the values do not appear before the files they come with. The mutex is held
// throughout, so the server cannot be stopped halfway.
int BackendServer::SeedIfEmpty(const std::string& under, const nlohmann::json& children,
                               const std::string& folder, const std::vector<SeedFile>& files,
                               std::string* error) {
  std::lock_guard lock(_mutex);
  // Unlike the one in Start(), this leaves the parts alone: a failed seed does not stop the
  // server.
  auto fail = [&](const std::string& why) {
    if (error) *error = why;
    return -1;
  };
  if (!_parts) return fail("the server is not running");
  DbPath path;
  std::string path_error;
  if (!ParseDbPath(under, _parts->limits.max_key_bytes, _parts->limits.max_depth, path,
                   path_error)) {
    return fail("invalid path " + under + ": " + path_error);
  }
  const Identity operator_identity{"operator", true};
  TreeQuery shallow;
  // Only whether the node holds anything matters here, so the whole subtree is not asked for.
  shallow.shallow = true;
  DbService::Answer held = _parts->tree->Read(path, shallow, operator_identity);
  if (held.status != 200) return fail("cannot read " + under + ": " + held.body);
  // Comes before the folder and file names are checked, so a place that already holds something
  // gives 0 even when those are invalid.
  if (held.body != "null") return 0;
  if (!FileStore::IsValidFolder(folder)) return fail("no file folder " + folder);
  std::vector<FileStore::NewFile> batch;
  for (const SeedFile& file : files) {
    // All names are checked before the first file is stored, so one bad name leaves nothing
    // behind.
    if (!FileStore::IsValidName(file.name)) return fail("invalid file name " + file.name);
    batch.push_back({file.name, file.bytes});
  }
  std::string put_error;
  if (_parts->files->PutMany(folder, batch, operator_identity, put_error) !=
      FileStore::PutResult::Stored) {
    return fail("cannot store the files: " + put_error);
  }
  DbService::Answer written = _parts->tree->Patch(path, children, operator_identity);
  if (written.status != 200) return fail("cannot write below " + under + ": " + written.body);
  // Counts files, not database values: a seed without files that goes through also returns 0, the
  // same as a place that was already filled.
  return static_cast<int>(files.size());
}

}  // namespace vantrel::server
