#pragma once

#include <optional>
#include <string>

#include "server/database.h"

namespace vantrel::server {

// Short links: a long http(s) link is kept under a random code; /l/CODE answers a small page
// that names the game and offers the long link and the same link opened in the game.
class LinkService {
 public:
  static const char* const kSchema[];  // on SQLite
  static const char* const kPostgresSchema[];

  explicit LinkService(Database& db) : _db(db) {}

  // The code of a new short link; nullopt with *error for a link that is not plain http(s).
  std::optional<std::string> Create(const std::string& long_link, std::size_t max_bytes,
                                    const std::string& owner, std::string& error);
  std::optional<std::string> LongLink(const std::string& code);

  static bool IsValidCode(const std::string& code);
  // The link that opens the game: the long link with the scheme vantrel://.
  static std::string GameLink(const std::string& long_link);
  static std::string LandingPage(const std::string& long_link);

 private:
  Database& _db;
};

std::string HtmlEscape(const std::string& text);

}  // namespace vantrel::server
