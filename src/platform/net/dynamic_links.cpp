/*
 * Asks the backend for short links and passes links that open the game to their handler.
 * GetShortLinkAsync posts the long link and checks the answer before reporting it. Received links
 * are checked first, then go straight to the handler or wait in a bounded queue until SetHandler
 * empties it.
 */
#include "platform/net/dynamic_links.h"
#include "platform/net/json_answer.h"

#include <nlohmann/json.hpp>

#include "platform/log.h"
#include "platform/net/backend_client.h"
#include "platform/net/database.h"
#include "platform/net/url.h"

namespace vantrel {

void ShortLinks::GetShortLinkAsync(std::string long_link, const ShortLinkOptions& options,
                                   std::function<void(ShortLinkResult)> done,
                                   double timeout_seconds) const {
  // Serves both outcomes, the server's answer and the early refusal of a bad long link, so the
  // caller hears of either through `done`.
  HttpClient::Completion finish = [prefix = options.domain_uri_prefix,
                                   done = std::move(done)](HttpResponse r) {
    if (!r.ok()) return done({false, BackendErrorText(r), {}});
    auto j = ParseAnswer(r.body);
    std::string link;
    if (j.is_object() && j.contains("short_link") && j["short_link"].is_string()) {
      link = j["short_link"].get<std::string>();
    }
    std::size_t code_at = link.rfind("/l/");
    if (!IsHttpUrl(link) || code_at == std::string::npos) {
      return done({false, "the link answer is malformed", {}});
    }
    if (!prefix.empty()) {
      std::string base = prefix;
      while (!base.empty() && base.back() == '/')
        base.pop_back();
      // The part from "/l/" on begins with a '/', which is why the prefix lost its own at the end:
      // prefix "P//" and a link ending in "/l/x7" give "P/l/x7".
      link = base + link.substr(code_at);
    }
    done({true, {}, std::move(link)});
  };
  if (!IsHttpUrl(long_link)) {
    return _client->Fail(std::move(finish), "a long link is an http:// or https:// address");
  }
  HttpRequest request;
  request.method = "POST";
  request.url = "/links";
  request.body = nlohmann::json({{"long_link", long_link}}).dump();
  request.content_type = "application/json; charset=utf-8";
  request.timeout_seconds = timeout_seconds;
  request.max_response_bytes = 64 * 1024;
  _client->Send(std::move(request), std::move(finish));
}

bool ReceivedLinks::Receive(std::string link) {
  bool ok = !link.empty() && link.size() <= MAX_LINK_BYTES;
  for (char ch : link) {
    auto c = static_cast<unsigned char>(ch);
    if (c < 0x20 || c == 0x7F) ok = false;
  }
  if (!ok) {
    Log::Error("Refused a link of {} bytes that is empty, too long or not plain text", link.size());
    return false;
  }
  if (_handler) {
    _handler(link);
    return true;
  }
  // When the queue is full the oldest link gives way to the new one.
  if (_held.size() == MAX_HELD_LINKS) _held.pop_front();
  _held.push_back(std::move(link));
  return true;
}

void ReceivedLinks::SetHandler(std::function<void(const std::string&)> handler) {
  _handler = std::move(handler);
  // Each link leaves the queue before the handler runs, so held() no longer counts it there. With
  // an empty handler the loop does not start and the links stay held.
  while (_handler && !_held.empty()) {
    std::string link = std::move(_held.front());
    _held.pop_front();
    _handler(link);
  }
}

}  // namespace vantrel
