// The server's reading of a database address: the path before "?" and the query after it, as
// any client may send them.
#include <cstdint>
#include <map>
#include <string>
#include <string_view>

#include "fuzz/fuzz_support.h"
#include "server/db_path.h"
#include "server/http_message.h"
#include "server/server_limits.h"
#include "server/tree_query.h"
#include "server/tree_value.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace vantrel::server;
  static const ServerLimits limits;
  std::string_view target = vantrel::fuzz::Bytes(data, size);
  std::size_t question = target.find('?');
  // The front end decodes the path before the database reads it.
  const std::string path_text = UrlDecode(target.substr(0, question), false);
  std::string_view query_text =
      question == std::string_view::npos ? std::string_view() : target.substr(question + 1);

  DbPath path;
  std::string error;
  if (ParseDbPath(path_text, limits.max_key_bytes, limits.max_depth, path, error)) {
    (void)JoinDbPath(path);
    for (const std::string& key : path)
      (void)KeyAsInt(key);
  }
  std::multimap<std::string, std::string> params = ParseQueryText(query_text);
  TreeQuery query;
  if (ParseTreeQuery(params, limits.max_key_bytes, limits.max_depth, query, error)) {
    // The bounds a query compares children with.
    for (const auto& [key, value] : params) {
      nlohmann::json bound = nlohmann::json::parse(value, nullptr, false);
      if (!bound.is_discarded()) (void)CompareSortValues(SortValueOf(bound), SortValueOf(key));
    }
  }
  return 0;
}
