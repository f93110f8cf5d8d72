#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/net/backend_session.h"
#include "platform/net/http_client.h"

namespace vantrel {

class MainThreadQueue;

// The connection to one backend server: its address, the HTTP client every service shares,
// and the anonymous sign-in whose token signs each request. The database, file store, link and
// analytics clients (database.h, file_storage.h, dynamic_links.h, backend_analytics.h) are thin
// layers over Send. Shared by those clients; main thread only.
//
// Sign-in: a session kept from an earlier start is tried first and reused while the server
// accepts it; when the server refuses it (401: its data was wiped, say) a new anonymous player
// is made and kept instead. A refusal later, on any request, renews the session the same way
// and reports the new user through on_user_changed.
class BackendClient : public std::enable_shared_from_this<BackendClient> {
 public:
  struct Options {
    std::string base_url;                // "http://127.0.0.1:8080", no '/' at the end
    std::string backend_id;              // the name its session is kept under
    std::filesystem::path session_file;  // empty: sessions are not kept
    HttpClient::Options http;
  };
  struct SignInResult {
    bool ok = false;
    std::string error;
    BackendUser user;
  };

  static std::shared_ptr<BackendClient> Create(MainThreadQueue& main_thread, Options options);
  ~BackendClient();

  const std::string& base_url() const { return _options.base_url; }
  MainThreadQueue& main_thread() { return _main_thread; }

  // A request to base_url + request.url (a target starting with '/'), signed with the current
  // token when there is one; `done` runs on the main thread.
  void Send(HttpRequest request, HttpClient::Completion done, CancellationToken cancel = {});
  // Posts `done` with a failure, for a request that cannot be made; it runs on the main thread
  // like any answer.
  void Fail(HttpClient::Completion done, std::string error);

  // Whether the server answers at all (GET /health).
  // done(available, error, refused): refused when no server listens at the address.
  void CheckAvailable(double timeout_seconds, std::function<void(bool, std::string, bool)> done);

  void SignInAnonymously(double timeout_seconds, std::function<void(SignInResult)> done);
  // The signed-in player; none before sign-in and while a refused session is renewed.
  const std::optional<BackendUser>& current_user() const { return _user; }
  // Called after a renewal with the new user's id, or an empty id when the renewal failed.
  std::function<void(const std::string& uid)> on_user_changed;

  // Ends every request under way; nothing more is sent or answered.
  void Shutdown();

 private:
  BackendClient(MainThreadQueue& main_thread, Options options);
  void SignUp(double timeout_seconds, std::function<void(SignInResult)> done);
  void TokenRefused(const std::string& token);

  MainThreadQueue& _main_thread;
  Options _options;
  BackendSessionStore _sessions;
  std::unique_ptr<HttpClient> _http;
  std::optional<BackendUser> _user;
  bool _renewing = false;
};

}  // namespace vantrel
