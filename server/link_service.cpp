#include "server/link_service.h"

#include <ctime>

#include "server/auth_service.h"
#include "server/db_path.h"

namespace vantrel::server {

const char* const LinkService::kSchema[] = {
    "CREATE TABLE IF NOT EXISTS short_link(code TEXT PRIMARY KEY, long_link TEXT NOT NULL,"
    " owner TEXT NOT NULL, created INTEGER NOT NULL)",
    nullptr};

const char* const LinkService::kPostgresSchema[] = {
    "CREATE TABLE IF NOT EXISTS short_link(code TEXT PRIMARY KEY, long_link TEXT NOT NULL,"
    " owner TEXT NOT NULL, created BIGINT NOT NULL)",
    nullptr};

namespace {
constexpr std::size_t kCodeLength = 10;
}

std::string HtmlEscape(const std::string& text) {
  std::string out;
  for (char c : text) {
    switch (c) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '"':
        out += "&quot;";
        break;
      case '\'':
        out += "&#39;";
        break;
      default:
        out += c;
    }
  }
  return out;
}

bool LinkService::IsValidCode(const std::string& code) {
  if (code.size() != kCodeLength) return false;
  for (char c : code) {
    if (!std::isalnum(static_cast<unsigned char>(c))) return false;
  }
  return true;
}

std::optional<std::string> LinkService::Create(const std::string& long_link, std::size_t max_bytes,
                                               const std::string& owner, std::string& error) {
  bool http = long_link.rfind("http://", 0) == 0 || long_link.rfind("https://", 0) == 0;
  auto host_start = long_link.find("://") + 3;
  if (!http || long_link.size() <= host_start) {
    error = "long_link must be an http:// or https:// link";
    return std::nullopt;
  }
  if (long_link.size() > max_bytes) {
    error = "long_link is too long";
    return std::nullopt;
  }
  for (char c : long_link) {
    auto u = static_cast<unsigned char>(c);
    if (u <= 0x20 || u == 0x7F) {
      error = "long_link contains spaces or control characters";
      return std::nullopt;
    }
  }
  if (!IsValidUtf8(long_link)) {
    error = "long_link is not UTF-8";
    return std::nullopt;
  }
  std::string code;
  _db.Write([&](SqlConnection& c) {
    for (int attempt = 0; attempt < 8; ++attempt) {
      code = AuthService::RandomText(kCodeLength);
      StatementUse st(c,
                      "INSERT INTO short_link(code, long_link, owner, created)"
                      " VALUES (?1,?2,?3,?4) ON CONFLICT DO NOTHING");
      st->Bind(1, std::string_view(code));
      st->Bind(2, std::string_view(long_link));
      st->Bind(3, std::string_view(owner));
      st->Bind(4, static_cast<std::int64_t>(std::time(nullptr)));
      st->Step();
      if (c.Changes() == 1) return true;
    }
    code.clear();
    return false;
  });
  if (code.empty()) {
    error = "no free link code";
    return std::nullopt;
  }
  return code;
}

std::optional<std::string> LinkService::LongLink(const std::string& code) {
  return _db.Read([&](SqlConnection& c) -> std::optional<std::string> {
    StatementUse st(c, "SELECT long_link FROM short_link WHERE code=?1");
    st->Bind(1, std::string_view(code));
    if (!st->Step()) return std::nullopt;
    return st->Text(0);
  });
}

std::string LinkService::GameLink(const std::string& long_link) {
  auto at = long_link.find("://");
  return "vantrel://" + (at == std::string::npos ? long_link : long_link.substr(at + 3));
}

std::string LinkService::LandingPage(const std::string& long_link) {
  std::string web = HtmlEscape(long_link);
  std::string game = HtmlEscape(GameLink(long_link));
  return "<!DOCTYPE html>\n<html lang=\"en\"><head><meta charset=\"utf-8\">"
         "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">"
         "<title>Vantrel</title>"
         "<style>body{font-family:sans-serif;text-align:center;margin:3em 1em;background:#17202a;"
         "color:#f4f6f7}a{display:inline-block;margin:.6em;padding:.8em 1.4em;border-radius:.5em;"
         "background:#f39c12;color:#17202a;text-decoration:none;font-weight:bold}"
         "a.web{background:#5d6d7e;color:#f4f6f7}</style></head><body>"
         "<h1>Vantrel</h1><p>Swing, fly and race the ghosts of other players.</p>"
         "<p><a href=\"" +
         game + "\">Open in Vantrel</a></p><p><a class=\"web\" href=\"" + web + "\">" + web +
         "</a></p></body></html>\n";
}

}  // namespace vantrel::server
