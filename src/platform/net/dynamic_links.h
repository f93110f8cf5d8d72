#pragma once

#include <cstddef>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace vantrel {

class BackendClient;

struct ShortLinkOptions {
  // The address short links start with; empty keeps the backend's own.
  std::string domain_uri_prefix;
  // Store identifiers the link names for phones; the desktop game ignores them.
  std::string android_package;
  std::string ios_bundle_id;
};

struct ShortLinkResult {
  bool ok = false;
  std::string error;
  std::string short_link;
};

// Short links made by the backend (POST /links): the long link is kept by the server and the
// short one opens its landing page, which offers the vantrel:// link into the game.
class ShortLinks {
 public:
  explicit ShortLinks(std::shared_ptr<BackendClient> client) : _client(std::move(client)) {}

  // `done` runs on the main thread. The long link must be an http:// or https:// address.
  void GetShortLinkAsync(std::string long_link, const ShortLinkOptions& options,
                         std::function<void(ShortLinkResult)> done,
                         double timeout_seconds = 15.0) const;

 private:
  std::shared_ptr<BackendClient> _client;
};

// Links that open the game (a --link argument, a vantrel:// address handed over by the desktop,
// the landing page's button), on their way to the game's deep-link handler. Links that arrive
// before a handler is set are held, in order, and handed over when it is set, so a link given
// at start-up is not lost while the backend connects. Main thread only.
class ReceivedLinks {
 public:
  static constexpr std::size_t MAX_LINK_BYTES = 2048;
  static constexpr std::size_t MAX_HELD_LINKS = 16;

  // Takes a link from outside; false (and nothing held) for one that is too long or carries
  // control characters.
  bool Receive(std::string link);
  // Sets the handler and hands it every held link at once; an empty handler holds links again.
  void SetHandler(std::function<void(const std::string&)> handler);
  std::size_t held() const { return _held.size(); }

 private:
  std::function<void(const std::string&)> _handler;
  std::deque<std::string> _held;
};

}  // namespace vantrel
