/*
 * Sends requests to one backend and keeps the anonymous sign-in that signs them. Send adds the
 * address and current token and watches for a 401, which goes through TokenRefused to SignUp for a
 * new player. SignInAnonymously tries the stored session first and falls back to SignUp. Both
 * sign-in requests go straight to the HTTP client, so a 401 on them does not start a renewal.
 * Callbacks hold weak pointers to the client, so it has to live in a shared_ptr, as Create
 * arranges.
 */
#include "platform/net/backend_client.h"
#include "platform/net/json_answer.h"

#include <nlohmann/json.hpp>

#include "platform/log.h"
#include "platform/main_thread_queue.h"

namespace vantrel {

std::shared_ptr<BackendClient> BackendClient::Create(MainThreadQueue& main_thread,
                                                     Options options) {
  return std::shared_ptr<BackendClient>(new BackendClient(main_thread, std::move(options)));
}

BackendClient::BackendClient(MainThreadQueue& main_thread, Options options)
    : _main_thread(main_thread),
      _options(std::move(options)),
      _sessions(_options.session_file),
      _http(std::make_unique<HttpClient>(main_thread, _options.http)) {
  // Request targets start with '/', so a slash left here would be doubled: "host/" and "/health"
  // would join as "host//health".
  while (!_options.base_url.empty() && _options.base_url.back() == '/')
    _options.base_url.pop_back();
}

BackendClient::~BackendClient() {
  Shutdown();
}

void BackendClient::Shutdown() {
  // From here on _http is null, and Send, Fail and the sign-in calls return without ever calling
  // their callbacks, so no caller may wait for one.
  _http.reset();
}

void BackendClient::Fail(HttpClient::Completion done, std::string error) {
  if (!_http) return;
  _http->Complete(std::move(done),
                  HttpResponse::Failure(HttpResponse::Outcome::NetworkError, std::move(error)));
}

void BackendClient::Send(HttpRequest request, HttpClient::Completion done,
                         CancellationToken cancel) {
  if (!_http) return;
  request.url = _options.base_url + request.url;
  // The handler keeps its own copy of the token, since _user may have changed by the time the
  // answer arrives.
  std::string token = _user ? _user->token : std::string();
  if (!token.empty()) request.headers.push_back("Authorization: Bearer " + token);
  std::weak_ptr<BackendClient> weak = weak_from_this();
  _http->Send(
      std::move(request),
      [weak, token, done = std::move(done)](HttpResponse response) {
        // An unsigned request says nothing about the sign-in, so its 401 is just passed on. For a
        // signed one the renewal starts before `done` runs; `done` still gets the 401, as the
        // request is not repeated.
        if (response.answered() && response.status == 401 && !token.empty()) {
          if (auto self = weak.lock()) self->TokenRefused(token);
        }
        if (done) done(std::move(response));
      },
      std::move(cancel));
}

void BackendClient::CheckAvailable(double timeout_seconds,
                                   std::function<void(bool, std::string, bool)> done) {
  HttpRequest request;
  request.url = "/health";
  request.timeout_seconds = timeout_seconds;
  request.max_response_bytes = 1024;
  Send(std::move(request), [done = std::move(done)](HttpResponse r) {
    if (r.ok()) return done(true, {}, false);
    done(false, r.error.empty() ? "unexpected answer" : r.error, r.refused);
  });
}

void BackendClient::SignInAnonymously(double timeout_seconds,
                                      std::function<void(SignInResult)> done) {
  if (!_http) return;
  // An empty session_file means sessions are not kept, so the store is not asked and each sign-in
  // makes a new player.
  std::optional<BackendUser> kept =
      _options.session_file.empty() ? std::nullopt : _sessions.Load(_options.backend_id);
  if (!kept) return SignUp(timeout_seconds, std::move(done));
  // A kept session is good while the server still knows its token: ask for something every
  // signed-in player may read.
  HttpRequest probe;
  // Signed by hand because _user is not set until the server accepts the session, so Send would
  // attach no token. The uid goes into the path unescaped, which works because Load returns only
  // uids made of letters, digits, '-' and '_'.
  probe.url = _options.base_url + "/db/users/" + kept->uid + "/user_data.json?shallow=true";
  probe.headers.push_back("Authorization: Bearer " + kept->token);
  probe.timeout_seconds = timeout_seconds;
  probe.max_response_bytes = 64 * 1024;
  std::weak_ptr<BackendClient> weak = weak_from_this();
  _http->Send(std::move(probe), [weak, timeout_seconds, user = *kept,
                                 done = std::move(done)](HttpResponse r) mutable {
    auto self = weak.lock();
    if (!self) return;
    if (r.ok()) {
      self->_user = user;
      return done({true, {}, user});
    }
    // Only a 401 discards the kept session. After a timeout or a server error the sign-in fails
    // but the session stays stored, so a player who starts offline keeps the same account for the
    // next try.
    if (r.answered() && r.status == 401) {
      Log::Line("Kept sign-in refused by the server; signing in as a new player");
      self->_sessions.Forget(self->_options.backend_id);
      return self->SignUp(timeout_seconds, std::move(done));
    }
    done({false, r.error, {}});
  });
}

void BackendClient::SignUp(double timeout_seconds, std::function<void(SignInResult)> done) {
  if (!_http) return;
  HttpRequest request;
  request.method = "POST";
  request.url = _options.base_url + "/auth/anonymous";
  request.timeout_seconds = timeout_seconds;
  request.max_response_bytes = 64 * 1024;
  std::weak_ptr<BackendClient> weak = weak_from_this();
  _http->Send(std::move(request), [weak, done = std::move(done)](HttpResponse r) {
    auto self = weak.lock();
    if (!self) return;
    if (!r.ok()) return done({false, r.error, {}});
    auto j = ParseAnswer(r.body);
    // Stays empty when a field is missing or not a string; the validators refuse empty strings, so
    // one check below covers both a missing and a malformed field.
    BackendUser user;
    if (j.is_object() && j.contains("uid") && j["uid"].is_string() && j.contains("token") &&
        j["token"].is_string()) {
      user = {j["uid"].get<std::string>(), j["token"].get<std::string>()};
    }
    if (!BackendSessionStore::IsValidUid(user.uid) ||
        !BackendSessionStore::IsValidToken(user.token)) {
      return done({false, "the sign-in answer is malformed", {}});
    }
    self->_user = user;
    if (!self->_options.session_file.empty()) {
      std::string error;
      // A failed save does not fail the sign-in: the player is signed in for this run, but the
      // next start will not find this session.
      if (!self->_sessions.Save(self->_options.backend_id, user, &error)) {
        Log::Error("Cannot keep the sign-in: {}", error);
      }
    }
    done({true, {}, user});
  });
}

void BackendClient::TokenRefused(const std::string& token) {
  // Several requests may be refused for the same token. If three come back with 401, the first
  // starts the renewal and the others stop at _renewing; one that arrives after the new sign-in
  // stops because its token is no longer the current one.
  if (_renewing || !_user || _user->token != token) return;
  Log::Line("The server refused the sign-in; renewing it");
  _renewing = true;
  // Cleared before SignUp, so requests made during the renewal go out unsigned instead of
  // repeating the refused token.
  _user.reset();
  _sessions.Forget(_options.backend_id);
  std::weak_ptr<BackendClient> weak = weak_from_this();
  SignUp(15.0, [weak](SignInResult result) {
    auto self = weak.lock();
    if (!self) return;
    self->_renewing = false;
    // After a failure _user stays empty, so no 401 can start another renewal; it takes a new
    // SignInAnonymously call to sign in again.
    if (!result.ok) Log::Error("Renewing the sign-in failed: {}", result.error);
    if (self->on_user_changed) self->on_user_changed(result.ok ? result.user.uid : std::string());
  });
}

}  // namespace vantrel
