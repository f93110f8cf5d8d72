/*
 * Finds request headers and parameters, and splits a target's query text into the decoded pairs
 * the parameter lookup searches.
 */
#include "server/http_message.h"

#include <strings.h>

#include <algorithm>

#include "platform/net/url.h"

namespace vantrel::server {

std::string HttpRequest::Header(std::string_view name) const {
  for (const auto& [key, value] : headers) {
    // Without the size check, "Content" would match "Content-Type", as strncasecmp compares only
    // name.size() characters.
    if (key.size() == name.size() && ::strncasecmp(key.data(), name.data(), name.size()) == 0) {
      return value;
    }
  }
  return {};
}

std::string HttpRequest::Param(const std::string& name) const {
  auto it = params.find(name);
  return it == params.end() ? std::string() : it->second;
}

std::string UrlDecode(std::string_view text, bool plus_is_space) {
  if (!plus_is_space) return UrlUnescape(text);
  std::string spaced(text);
  // Done before unescaping, so that a plus sent as %2B stays a plus.
  std::replace(spaced.begin(), spaced.end(), '+', ' ');
  return UrlUnescape(spaced);
}

std::multimap<std::string, std::string> ParseQueryText(std::string_view text) {
  std::multimap<std::string, std::string> params;
  while (!text.empty()) {
    auto amp = text.find('&');
    std::string_view part = text.substr(0, amp);
    text = amp == std::string_view::npos ? std::string_view() : text.substr(amp + 1);
    if (part.empty()) continue;
    // Only the first '=' splits, and before decoding, so an escaped '&' or '=' stays data:
    // "a=1&&b=x=y&c" gives a "1", b "x=y" and c an empty value.
    auto eq = part.find('=');
    std::string key = UrlDecode(part.substr(0, eq), true);
    std::string value =
        eq == std::string_view::npos ? std::string() : UrlDecode(part.substr(eq + 1), true);
    params.emplace(std::move(key), std::move(value));
  }
  return params;
}

}  // namespace vantrel::server
