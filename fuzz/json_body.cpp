// JSON from the other side of the network: a write's body as the server takes it (parsed,
// normalised, its PATCH paths read, the run records it touches found), and an answer as the
// game takes it (depth-limited, then copied and printed).
#include <cstdint>
#include <nlohmann/json.hpp>
#include <string>
#include <utility>
#include <vector>

#include "fuzz/fuzz_support.h"
#include "platform/net/json_answer.h"
#include "server/db_path.h"
#include "server/run_records.h"
#include "server/server_limits.h"
#include "server/tree_value.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace vantrel;
  using namespace vantrel::server;
  static const ServerLimits limits;
  std::string_view text = fuzz::Bytes(data, size);
  if (text.size() > limits.max_body_bytes) return 0;

  // The server: a PUT and a PATCH of this body at replays/level2, refused unparsed when it nests
  // deeper than the tree.
  nlohmann::json body = JsonNestsDeeperThan(text, limits.max_depth)
                            ? nlohmann::json(nlohmann::json::value_t::discarded)
                            : nlohmann::json::parse(text, nullptr, false);
  if (!body.is_discarded()) {
    const DbPath at = {"replays", "level2"};
    std::vector<std::pair<DbPath, nlohmann::json>> writes;
    nlohmann::json put = body;
    std::string error;
    if (NormalizeValue(put, limits.max_depth - static_cast<int>(at.size()), limits.max_key_bytes,
                       error)) {
      (void)put.dump();
      writes.emplace_back(at, std::move(put));
    }
    if (body.is_object()) {
      for (const auto& [key, child] : body.items()) {
        DbPath rel;
        if (!ParseDbPath(key, limits.max_key_bytes, limits.max_depth, rel, error)) continue;
        DbPath full = at;
        full.insert(full.end(), rel.begin(), rel.end());
        nlohmann::json value = child;
        if (static_cast<int>(full.size()) > limits.max_depth) continue;
        if (NormalizeValue(value, limits.max_depth - static_cast<int>(full.size()),
                           limits.max_key_bytes, error)) {
          writes.emplace_back(std::move(full), std::move(value));
        }
      }
    }
    (void)RunRecords::Touched(writes);
  }

  // The game: an answer, as every reply from the backend is read.
  nlohmann::json answer = ParseAnswer(text);
  if (!answer.is_discarded()) {
    nlohmann::json copy = answer;
    (void)copy.dump();
  }
  nlohmann::ordered_json ordered = ParseAnswer<nlohmann::ordered_json>(text);
  if (!ordered.is_discarded()) (void)ordered.dump(2);
  return 0;
}
