#include "server/backend_server.h"

#include <httplib.h>

#include <chrono>
#include <ctime>
#include <fstream>
#include <iterator>

#include "platform/log.h"
#include "server/access_rules.h"
#include "server/analytics_store.h"
#include "server/auth_service.h"
#include "server/db_service.h"
#include "server/file_store.h"
#include "server/link_service.h"
#include "server/metrics.h"
#include "server/rate_limiter.h"
#include "server/sqlite_db.h"
#include "server/tree_table.h"

namespace vantrel::server {

namespace {

constexpr const char* kJson = "application/json; charset=utf-8";
constexpr const char* kText = "text/plain; charset=utf-8";
// The version of the database file's layout; a change of any table raises it.
constexpr int kLayoutVersion = 1;

std::vector<const char*> Schema() {
  std::vector<const char*> all;
  for (const char* const* part : {TreeTable::kSchema, AuthService::kSchema, FileStore::kSchema,
                                  LinkService::kSchema, AnalyticsStore::kSchema}) {
    for (const char* const* sql = part; *sql; ++sql)
      all.push_back(*sql);
  }
  return all;
}

void JsonError(httplib::Response& res, int status, const std::string& message) {
  res.status = status;
  res.set_content(nlohmann::json({{"error", message}}).dump(), kJson);
}

std::string Token(const httplib::Request& req) {
  auto header = req.get_header_value("Authorization");
  static const std::string bearer = "Bearer ";
  if (header.rfind(bearer, 0) == 0) return header.substr(bearer.size());
  return req.get_param_value("auth");
}

}  // namespace

struct BackendServer::Parts {
  ServerLimits limits;
  std::string public_url;
  std::unique_ptr<Database> db;
  std::unique_ptr<AccessRules> rules;
  std::unique_ptr<AuthService> auth;
  std::unique_ptr<DbService> tree;
  std::unique_ptr<FileStore> files;
  std::unique_ptr<LinkService> links;
  std::unique_ptr<AnalyticsStore> analytics;
  Metrics metrics;
  std::unique_ptr<RateLimiter> requests;
  std::unique_ptr<RateLimiter> signups;
  httplib::Server http;

  using Handler = std::function<void(const httplib::Request&, httplib::Response&)>;
  using Signed = std::function<void(const httplib::Request&, httplib::Response&, const Identity&)>;

  // Times and counts every answer, turns an unexpected failure into a 500 that names nothing
  // internal, and keeps floods out.
  Handler Route(std::string name, Handler handler) {
    return [this, name = std::move(name), handler = std::move(handler)](const httplib::Request& req,
                                                                        httplib::Response& res) {
      auto start = std::chrono::steady_clock::now();
      if (!requests->Allow(req.remote_addr)) {
        JsonError(res, 429, "too many requests");
      } else {
        try {
          handler(req, res);
        } catch (const std::exception& e) {
          Log::Error("server: {} {} failed: {}", req.method, name, e.what());
          JsonError(res, 500, "internal error");
        }
      }
      double seconds =
          std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
      metrics.Record(name, req.method, res.status < 0 ? 200 : res.status, seconds);
    };
  }

  // A route that needs a signed-in user (or an operator).
  Handler SignedRoute(std::string name, Signed handler) {
    return Route(std::move(name), [this, handler = std::move(handler)](const httplib::Request& req,
                                                                       httplib::Response& res) {
      std::string token = Token(req);
      if (token.empty()) return JsonError(res, 401, "sign-in required");
      auto who = auth->Check(token);
      if (!who) return JsonError(res, 401, "invalid token");
      handler(req, res, *who);
    });
  }

  void Install();
  void HandleDb(const httplib::Request& req, httplib::Response& res, const Identity& who);
};

void BackendServer::Parts::Install() {
  const std::string db_pattern = R"(/db(/.*)?)";
  auto db = [this](const httplib::Request& req, httplib::Response& res, const Identity& who) {
    HandleDb(req, res, who);
  };
  http.Get(db_pattern, SignedRoute("db", db));
  http.Put(db_pattern, SignedRoute("db", db));
  http.Patch(db_pattern, SignedRoute("db", db));
  http.Delete(db_pattern, SignedRoute("db", db));
  http.Post(db_pattern, Route("db", [](const httplib::Request&, httplib::Response& res) {
              JsonError(res, 405, "use PUT, PATCH, GET or DELETE");
            }));

  http.Post("/auth/anonymous",
            Route("auth", [this](const httplib::Request& req, httplib::Response& res) {
              if (!signups->Allow(req.remote_addr)) {
                return JsonError(res, 429, "too many sign-ups from this address, try again later");
              }
              auto account = auth->SignUpAnonymous();
              res.set_content(
                  nlohmann::json({{"uid", account.uid}, {"token", account.token}}).dump(), kJson);
            }));

  auto file_target = [](const httplib::Request& req, httplib::Response& res, std::string& folder,
                        std::string& name) {
    folder = req.matches[1];
    name = req.matches[2];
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
  const std::string file_pattern = R"(/files/([^/]+)/([^/]+))";
  http.Put(file_pattern,
           SignedRoute("files", [this, file_target](const httplib::Request& req,
                                                    httplib::Response& res, const Identity& who) {
             std::string folder, name;
             if (!file_target(req, res, folder, name)) return;
             if (req.body.size() > limits.max_file_bytes) {
               return JsonError(
                   res, 413,
                   "a file holds at most " + std::to_string(limits.max_file_bytes) + " bytes");
             }
             std::string error;
             switch (files->Put(folder, name, req.body, who, error)) {
               case FileStore::PutResult::Stored:
                 res.set_content(nlohmann::json({{"name", name}, {"size", req.body.size()}}).dump(),
                                 kJson);
                 return;
               case FileStore::PutResult::NotOwner:
                 return JsonError(res, 403, "the file belongs to another player");
               case FileStore::PutResult::Failed:
                 Log::Error("server: storing {}/{} failed: {}", folder, name, error);
                 return JsonError(res, 500, "the file could not be stored");
             }
           }));
  http.Get(file_pattern,
           SignedRoute("files", [this, file_target](const httplib::Request& req,
                                                    httplib::Response& res, const Identity&) {
             std::string folder, name;
             if (!file_target(req, res, folder, name)) return;
             auto bytes = files->Get(folder, name);
             if (!bytes) return JsonError(res, 404, "no such file");
             res.set_content(std::move(*bytes), "application/octet-stream");
           }));

  http.Get("/time", Route("time", [](const httplib::Request&, httplib::Response& res) {
             res.set_content(std::to_string(static_cast<long long>(std::time(nullptr))), kText);
           }));
  http.Get("/health", Route("health", [](const httplib::Request&, httplib::Response& res) {
             res.set_content("ok", kText);
           }));
  http.Get("/metrics", Route("metrics", [this](const httplib::Request&, httplib::Response& res) {
             res.set_content(metrics.Prometheus(), "text/plain; version=0.0.4; charset=utf-8");
           }));

  http.Post(
      "/links", SignedRoute("links", [this](const httplib::Request& req, httplib::Response& res,
                                            const Identity& who) {
        auto body = nlohmann::json::parse(req.body, nullptr, false);
        if (body.is_discarded() || !body.is_object() || !body.contains("long_link") ||
            !body["long_link"].is_string()) {
          return JsonError(res, 400, "the body is {\"long_link\": \"https://...\"}");
        }
        std::string error;
        auto code = links->Create(body["long_link"].get<std::string>(), limits.max_link_bytes,
                                  who.is_operator ? "operator" : who.uid, error);
        if (!code) return JsonError(res, 400, error);
        res.set_content(nlohmann::json({{"short_link", public_url + "/l/" + *code}}).dump(), kJson);
      }));
  http.Get(R"(/l/([^/]+))",
           Route("landing", [this](const httplib::Request& req, httplib::Response& res) {
             std::string code = req.matches[1];
             auto long_link = LinkService::IsValidCode(code) ? links->LongLink(code) : std::nullopt;
             res.set_header("Content-Security-Policy",
                            "default-src 'none'; style-src 'unsafe-inline'");
             if (!long_link) {
               res.status = 404;
               res.set_content(
                   "<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\"><title>Vantrel"
                   "</title></head><body><h1>Vantrel</h1><p>This link does not exist."
                   "</p></body></html>\n",
                   "text/html; charset=utf-8");
               return;
             }
             res.set_content(LinkService::LandingPage(*long_link), "text/html; charset=utf-8");
           }));

  http.Post("/analytics",
            SignedRoute("analytics", [this](const httplib::Request& req, httplib::Response& res,
                                            const Identity& who) {
              if (req.body.size() > limits.max_body_bytes) {
                return JsonError(res, 413, "the batch is too large");
              }
              auto body = nlohmann::json::parse(req.body, nullptr, false);
              if (body.is_discarded()) return JsonError(res, 400, "the body is not JSON");
              std::string error;
              int n = analytics->Store(body, who.is_operator ? "operator" : who.uid,
                                       limits.max_analytics_events, error);
              if (n < 0) return JsonError(res, 400, error);
              res.set_content(nlohmann::json({{"accepted", n}}).dump(), kJson);
            }));

  // Unknown endpoints and the library's own refusals (too large a body, say) answer JSON too.
  http.set_error_handler([this](const httplib::Request& req, httplib::Response& res) {
    // The library calls this for every error status, ours included: keep answers already made.
    if (!res.body.empty()) return;
    if (res.status == 404) {
      JsonError(res, 404, "unknown endpoint");
    } else if (res.status == 413) {
      JsonError(res, 413, "the body is too large");
    } else {
      JsonError(res, res.status, "bad request (" + std::to_string(res.status) + ")");
    }
    metrics.Record("other", req.method, res.status, 0);
  });
}

void BackendServer::Parts::HandleDb(const httplib::Request& req, httplib::Response& res,
                                    const Identity& who) {
  // The node path is what follows /db/, with ".json" at its end.
  std::string text = req.path.size() > 3 ? req.path.substr(3) : std::string();
  static const std::string suffix = ".json";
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
  std::multimap<std::string, std::string> params(req.params.begin(), req.params.end());
  if (req.method != "GET") {
    // Writes take only print; the game adds parameters of its own to some reads, which are
    // left alone like any other unknown parameter.
    std::multimap<std::string, std::string> only;
    auto [a, b] = params.equal_range("print");
    only.insert(a, b);
    params = std::move(only);
  }
  if (!ParseTreeQuery(params, limits.max_key_bytes, limits.max_depth, query, error)) {
    return JsonError(res, 400, error);
  }

  DbService::Answer answer;
  if (req.method == "GET") {
    answer = tree->Read(path, query, who);
  } else if (req.method == "DELETE") {
    answer = tree->Put(path, nullptr, who);
  } else {
    if (req.body.size() > limits.max_body_bytes) {
      return JsonError(res, 413,
                       "a write holds at most " + std::to_string(limits.max_body_bytes) + " bytes");
    }
    auto body = nlohmann::json::parse(req.body, nullptr, false);
    if (body.is_discarded()) return JsonError(res, 400, "invalid data; could not parse JSON");
    answer =
        req.method == "PUT" ? tree->Put(path, std::move(body), who) : tree->Patch(path, body, who);
  }
  if (answer.status == 200 && query.print == TreeQuery::Print::Silent) {
    res.status = 204;
    return;
  }
  if (answer.status == 200 && query.print == TreeQuery::Print::Pretty) {
    answer.body = nlohmann::ordered_json::parse(answer.body).dump(2);
  }
  res.status = answer.status;
  res.set_content(std::move(answer.body), kJson);
}

BackendServer::BackendServer(ServerOptions options) : _options(std::move(options)) {}

BackendServer::~BackendServer() {
  Stop();
}

int BackendServer::Start(std::string* error) {
  std::lock_guard lock(_mutex);
  if (_parts) return _port;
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
    if (!in) return fail("cannot read the rule file " + _options.rules_file.string());
    rules_text.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  std::string why;
  auto rules = AccessRules::Parse(rules_text, why);
  if (!rules) return fail("bad access rules: " + why);

  _parts = std::make_unique<Parts>();
  Parts& p = *_parts;
  p.limits = _options.limits;
  p.rules = std::move(rules);
  int threads = std::max(1, _options.threads);
  try {
    // One reader per worker: a query never waits for a connection (measured: fewer readers
    // than workers lowered throughput without steadying the slowest answers).
    int readers = threads;
    p.db = std::make_unique<vantrel::server::Database>(_options.data_dir / "vantrel.sqlite",
                                                       readers, Schema(), kLayoutVersion);
    p.auth = std::make_unique<AuthService>(*p.db, _options.operator_token);
    p.files = std::make_unique<FileStore>(_options.data_dir / "files", *p.db);
  } catch (const std::exception& e) {
    return fail(std::string("cannot open the data folder: ") + e.what());
  }
  p.tree = std::make_unique<DbService>(*p.db, *p.rules, p.limits);
  p.links = std::make_unique<LinkService>(*p.db);
  p.analytics = std::make_unique<AnalyticsStore>(*p.db);
  p.requests = std::make_unique<RateLimiter>(p.limits.requests_per_second, p.limits.request_burst);
  p.signups =
      std::make_unique<RateLimiter>(p.limits.signups_per_minute / 60.0, p.limits.signup_burst);

  p.http.new_task_queue = [threads] { return new httplib::ThreadPool(threads); };
  p.http.set_payload_max_length(std::max(p.limits.max_file_bytes, p.limits.max_body_bytes) + 1);
  p.http.set_keep_alive_max_count(100000);
  p.http.set_keep_alive_timeout(2);
  p.http.set_tcp_nodelay(true);
  // The library's default also sets SO_REUSEPORT, which would let a second server share the
  // port (and split the players between two databases) instead of failing to start.
  p.http.set_socket_options([](socket_t sock) {
    int yes = 1;
    setsockopt(sock, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
  });
  p.Install();

  int port = _options.port;
  if (port == 0) {
    port = p.http.bind_to_any_port(_options.bind_address);
  } else if (!p.http.bind_to_port(_options.bind_address, port)) {
    port = -1;
  }
  if (port <= 0) {
    return fail("cannot listen on " + _options.bind_address + ":" + std::to_string(_options.port));
  }
  _port = port;
  std::string host = _options.bind_address.find(':') != std::string::npos
                         ? "[" + _options.bind_address + "]"
                         : _options.bind_address;
  p.public_url = _options.public_url.empty() ? "http://" + host + ":" + std::to_string(port)
                                             : _options.public_url;
  while (!p.public_url.empty() && p.public_url.back() == '/')
    p.public_url.pop_back();
  _listener = std::thread([&p] { p.http.listen_after_bind(); });
  // The library's stop() does nothing until its accept loop runs, so Start returns only then.
  while (!p.http.is_running())
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  Log::Info("server: listening on {}:{} with data in {}", _options.bind_address, port,
            _options.data_dir.string());
  return port;
}

void BackendServer::Stop() {
  std::lock_guard lock(_mutex);
  if (!_parts) return;
  _parts->http.stop();
  if (_listener.joinable()) _listener.join();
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

}  // namespace vantrel::server
