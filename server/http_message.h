#pragma once

#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace vantrel::server {

// One HTTP request as the server's routes see it: the path and the query parameters already
// decoded, the whole body read.
struct HttpRequest {
  std::string method;  // "GET", "PUT", ...
  std::string path;    // percent-decoded, without the query
  std::multimap<std::string, std::string> params;
  std::vector<std::pair<std::string, std::string>> headers;
  std::string body;
  std::string remote_addr;
  std::vector<std::string> captures;  // path segments the route picked out

  // The first header of that name (names compare without case), or "".
  std::string Header(std::string_view name) const;
  // The first query parameter of that name, or "".
  std::string Param(const std::string& name) const;
};

struct HttpResponse {
  int status = 200;
  std::string body;
  std::string content_type = "text/plain; charset=utf-8";
  std::vector<std::pair<std::string, std::string>> headers;

  void Set(std::string content, std::string type) {
    body = std::move(content);
    content_type = std::move(type);
  }
};

// %XX escapes decoded; with plus_is_space, '+' reads as a space (query parameters).
std::string UrlDecode(std::string_view text, bool plus_is_space);
// "a=1&b=%20" into its decoded pairs, in order.
std::multimap<std::string, std::string> ParseQueryText(std::string_view text);

}  // namespace vantrel::server
