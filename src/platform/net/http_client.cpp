/*
 * Runs HTTP transfers on one worker thread with libcurl's multi interface and delivers the answers
 * on the main thread. Send queues a Transfer under _mutex and wakes the worker; Run sets it up,
 * drives it and gives it to Finish, which posts the completion to the main-thread queue. A
 * Transfer has one owner at a time: the incoming queue, the worker's active list, then Finish. The
 * multi handle is used by the worker alone, apart from wakeups, until the destructor has joined
 * it.
 */
#include "platform/net/http_client.h"

#include <curl/curl.h>

#include <algorithm>
#include <mutex>
#include <utility>

#include "platform/main_thread_queue.h"

namespace vantrel {

namespace {

// libcurl wants its global set-up done before other use; call_once keeps clients created on
// different threads from running it twice.
void GlobalInit() {
  static std::once_flag once;
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// At least 1 ms, because libcurl reads a timeout of 0 as "no limit" or "use the default": 0.0002 s
// would otherwise be cut to 0.
long Milliseconds(double seconds) {
  return static_cast<long>(std::max(1.0, seconds * 1000.0));
}

}  // namespace

HttpResponse HttpResponse::Failure(Outcome outcome, std::string error) {
  HttpResponse r;
  r.outcome = outcome;
  r.error = std::move(error);
  return r;
}

// Must not move once set up: libcurl keeps pointers to this object, its error buffer, its header
// list and the request's body. That is why it is passed around by unique_ptr.
struct HttpClient::Transfer {
  HttpRequest request;
  Completion done;
  CancellationToken cancel;
  CURL* easy = nullptr;
  curl_slist* headers = nullptr;
  std::string body;
  bool too_large = false;
  char error_buffer[CURL_ERROR_SIZE] = {};

  ~Transfer() {
    // The handle goes first, as it still refers to the header list.
    if (easy) curl_easy_cleanup(easy);
    if (headers) curl_slist_free_all(headers);
  }

  static size_t OnData(char* data, size_t size, size_t count, void* user) {
    auto* t = static_cast<Transfer*>(user);
    size_t length = size * count;
    // A body of exactly the limit passes: with a limit of 10 and 8 bytes held, 2 more are taken
    // and 3 stop the transfer. The flag tells Result why it stopped, since libcurl reports just a
    // write error.
    if (t->body.size() + length > t->request.max_response_bytes) {
      t->too_large = true;
      return 0;  // stops the transfer
    }
    t->body.append(data, length);
    return length;
  }

  // False with the reason when the request cannot be made at all.
  bool Setup(const Options& options, std::string& error) {
    easy = curl_easy_init();
    if (!easy) {
      error = "cannot create a transfer";
      return false;
    }
    const std::string& m = request.method;
    bool with_body = m == "PUT" || m == "POST" || m == "PATCH";
    if (!with_body && m != "GET" && m != "DELETE") {
      error = "unsupported method " + m;
      return false;
    }
    curl_easy_setopt(easy, CURLOPT_URL, request.url.c_str());
    curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
    // A redirect is not followed; its 3xx status comes back as an answer that is not a success.
    curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 0L);
    // Keeps libcurl from using signals for timeouts, which does not go with several threads.
    curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(easy, CURLOPT_PRIVATE, this);
    curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, error_buffer);
    curl_easy_setopt(easy, CURLOPT_USERAGENT, options.user_agent.c_str());
    curl_easy_setopt(easy, CURLOPT_TIMEOUT_MS, Milliseconds(request.timeout_seconds));
    curl_easy_setopt(
        easy, CURLOPT_CONNECTTIMEOUT_MS,
        Milliseconds(std::min(request.timeout_seconds, options.connect_timeout_seconds)));
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &Transfer::OnData);
    curl_easy_setopt(easy, CURLOPT_WRITEDATA, this);
    // Ends a transfer early when the server announces too large a size; OnData catches answers
    // that announce none.
    curl_easy_setopt(easy, CURLOPT_MAXFILESIZE_LARGE,
                     static_cast<curl_off_t>(request.max_response_bytes));
    if (m == "GET") {
      curl_easy_setopt(easy, CURLOPT_HTTPGET, 1L);
    } else {
      // Only the method's name is replaced. PUT and PATCH then send their body the way a POST
      // does, and DELETE goes without one.
      if (m != "POST") curl_easy_setopt(easy, CURLOPT_CUSTOMREQUEST, m.c_str());
      if (with_body) {
        curl_easy_setopt(easy, CURLOPT_POST, 1L);
        // libcurl does not copy these bytes, so request.body must stay untouched until the
        // transfer ends. The explicit size lets a body contain zero bytes.
        curl_easy_setopt(easy, CURLOPT_POSTFIELDS, request.body.data());
        curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE,
                         static_cast<curl_off_t>(request.body.size()));
      }
    }
    // No "Expect: 100-continue": it costs a round trip (or a second) on every larger body.
    headers = curl_slist_append(headers, "Expect:");
    if (!request.content_type.empty()) {
      headers = curl_slist_append(headers, ("Content-Type: " + request.content_type).c_str());
    }
    for (const std::string& h : request.headers)
      headers = curl_slist_append(headers, h.c_str());
    curl_easy_setopt(easy, CURLOPT_HTTPHEADER, headers);
    return true;
  }

  HttpResponse Result(CURLcode code) {
    HttpResponse r;
    if (code == CURLE_OK) {
      // Any status counts as answered. A 404 keeps its body next to the error "HTTP 404", so a
      // caller can still read the server's reason.
      r.outcome = HttpResponse::Outcome::Answered;
      curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &r.status);
      if (r.status < 200 || r.status >= 300) r.error = "HTTP " + std::to_string(r.status);
      r.body = std::move(body);
      return r;
    }
    if (too_large || code == CURLE_FILESIZE_EXCEEDED) {
      return HttpResponse::Failure(
          HttpResponse::Outcome::TooLarge,
          "the answer is larger than " + std::to_string(request.max_response_bytes) + " bytes");
    }
    std::string text = curl_easy_strerror(code);
    if (error_buffer[0] != '\0') text += std::string(": ") + error_buffer;
    HttpResponse failure =
        HttpResponse::Failure(HttpResponse::Outcome::NetworkError, std::move(text));
    // Set when no connection was made, which means the request was not sent.
    failure.refused = code == CURLE_COULDNT_CONNECT || code == CURLE_COULDNT_RESOLVE_HOST;
    return failure;
  }
};

HttpClient::HttpClient(MainThreadQueue& main_thread) : HttpClient(main_thread, Options{}) {}

HttpClient::HttpClient(MainThreadQueue& main_thread, Options options)
    : _main_thread(main_thread),
      _options(std::move(options)),
      _alive(std::make_shared<bool>(true)) {
  GlobalInit();
  CURLM* multi = curl_multi_init();
  curl_multi_setopt(multi, CURLMOPT_MAX_HOST_CONNECTIONS,
                    static_cast<long>(std::max(1, _options.max_host_connections)));
  _multi = multi;
  // Started last, because Run uses _multi and _options from its first turn.
  _worker = std::thread([this] { Run(); });
}

// Completions already posted find *_alive false and do nothing. It is a plain bool, so the client
// has to be destroyed on the thread that runs the queue. The wakeup ends an idle wait that could
// last a second, and the join must come before the cleanup because the worker still uses the multi
// handle.
HttpClient::~HttpClient() {
  *_alive = false;
  {
    std::lock_guard lock(_mutex);
    _stop = true;
  }
  curl_multi_wakeup(static_cast<CURLM*>(_multi));
  _worker.join();
  curl_multi_cleanup(static_cast<CURLM*>(_multi));
}

void HttpClient::Send(HttpRequest request, Completion done, CancellationToken cancel) {
  auto t = std::make_unique<Transfer>();
  t->request = std::move(request);
  t->done = std::move(done);
  t->cancel = std::move(cancel);
  // Counted before the worker can see the transfer, so the decrement in Finish cannot come first.
  ++_in_flight;
  {
    std::lock_guard lock(_mutex);
    _incoming.push_back(std::move(t));
  }
  curl_multi_wakeup(static_cast<CURLM*>(_multi));
}

HttpClient::Completion HttpClient::Fill(std::shared_ptr<PendingHttp> pending) {
  return [pending = std::move(pending)](HttpResponse response) {
    // Stored before `done` is set, so whoever finds the flag raised also finds the response.
    pending->response = std::move(response);
    pending->done = true;
  };
}

// The transfer must already be out of the multi handle, or never have been added, because it is
// freed here. The count drops before the completion runs, so it can be zero while an answer still
// waits in the main thread's queue.
void HttpClient::Finish(std::unique_ptr<Transfer> transfer, HttpResponse response) {
  Completion done = std::move(transfer->done);
  transfer.reset();
  --_in_flight;
  Complete(std::move(done), std::move(response));
}

void HttpClient::Complete(Completion done, HttpResponse response) {
  _main_thread.Post(
      [alive = _alive, done = std::move(done), response = std::move(response)]() mutable {
        if (*alive && done) done(std::move(response));
      });
}

void HttpClient::Run() {
  auto* multi = static_cast<CURLM*>(_multi);
  std::vector<std::unique_ptr<Transfer>> active;
  // Takes a transfer out of both the active list and the multi handle, which must happen before
  // its easy handle is freed. The handle has to be in the list.
  auto take = [&](CURL* easy) {
    auto it = std::find_if(active.begin(), active.end(),
                           [easy](const auto& t) { return t->easy == easy; });
    std::unique_ptr<Transfer> t = std::move(*it);
    active.erase(it);
    curl_multi_remove_handle(multi, easy);
    return t;
  };
  for (;;) {
    std::vector<std::unique_ptr<Transfer>> incoming;
    {
      std::lock_guard lock(_mutex);
      if (_stop) break;
      // The swap keeps the lock short: set-up runs without blocking Send.
      incoming.swap(_incoming);
    }
    for (auto& t : incoming) {
      std::string error;
      if (!t->Setup(_options, error)) {
        // Not yet added to the multi handle, so take is not needed.
        Finish(std::move(t), HttpResponse::Failure(HttpResponse::Outcome::NetworkError, error));
        continue;
      }
      curl_multi_add_handle(multi, t->easy);
      active.push_back(std::move(t));
    }
    // Runs backwards because take erases: removing entry 1 of 3 moves only entry 2, which was
    // already checked. Coming before curl_multi_perform, it also ends a transfer whose token was
    // raised before it started.
    for (std::size_t i = active.size(); i-- > 0;) {
      if (!active[i]->cancel.IsCancellationRequested()) continue;
      Finish(take(active[i]->easy),
             HttpResponse::Failure(HttpResponse::Outcome::Cancelled, "cancelled"));
    }
    int running = 0;
    curl_multi_perform(multi, &running);
    int queued = 0;
    while (CURLMsg* msg = curl_multi_info_read(multi, &queued)) {
      if (msg->msg != CURLMSG_DONE) continue;
      // Copied first, as the message is no longer valid once take removes the handle.
      CURLcode code = msg->data.result;
      std::unique_ptr<Transfer> t = take(msg->easy_handle);
      // Reads the status from the easy handle, so it has to come before Finish frees it.
      HttpResponse response = t->Result(code);
      Finish(std::move(t), std::move(response));
    }
    // Short waits while transfers run, so a raised token is seen soon.
    curl_multi_poll(multi, nullptr, 0, active.empty() ? 1000 : 20, nullptr);
  }
  // On shutdown, running and queued transfers are dropped without calling their completions. The
  // handles leave the multi handle before clear() frees them.
  for (auto& t : active)
    curl_multi_remove_handle(multi, t->easy);
  active.clear();
  std::lock_guard lock(_mutex);
  _incoming.clear();
}

}  // namespace vantrel
