// Player-made maps shared through the backend: the editor's file goes into the file store and a
// short link names it; a player who opens the link gets the map checked and raced.
#include <cstdint>
#include <cstdio>
#include <filesystem>

#include "maps/quarlet_file.h"
#include "online/server_data.h"
#include "platform/app.h"
#include "platform/files.h"
#include "platform/log.h"
#include "platform/net/url.h"
#include "shell/game_data.h"
#include "shell/game_settings.h"

namespace vantrel {

namespace {

constexpr const char* MAPS_FOLDER = "maps";

// FNV-1a: the same bytes always give the same name, so sharing a map twice stores it once.
std::uint64_t ContentHash(std::string_view bytes) {
  std::uint64_t h = 1469598103934665603ull;
  for (unsigned char c : bytes) {
    h ^= c;
    h *= 1099511628211ull;
  }
  return h;
}

}  // namespace

std::string GameData::SharedMapName(std::string_view uid, std::string_view map_bytes) {
  std::string name = "M_";
  // Only characters every store name may hold; a uid is letters and digits already.
  for (char c : uid) {
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) name += c;
  }
  char hash[17];
  std::snprintf(hash, sizeof hash, "%016llx",
                static_cast<unsigned long long>(ContentHash(map_bytes)));
  return name + "_" + hash + ".png";
}

Routine GameData::ShareMap(std::string map_bytes, std::shared_ptr<std::optional<MapShare>> result) {
  auto fail = [&result](std::string error) {
    Log::Line("ShareMap failed: " + error);
    *result = MapShare{false, {}, std::move(error)};
  };
  if (_backend_state != BackendState::Ready || !_server_data->connected()) {
    fail("the game is offline");
    co_return;
  }
  std::string name = SharedMapName(UserID(), map_bytes);
  auto stored = std::make_shared<std::optional<StorageResult>>();
  try {
    _server_data->_storage_reference.Child(MAPS_FOLDER)
        .Child(name)
        .PutBytesAsync(std::move(map_bytes), [stored](StorageResult r) { *stored = std::move(r); });
  } catch (const std::exception& e) {
    fail(e.what());
    co_return;
  }
  co_await WaitUntilHasValue(*stored);
  if (!(*stored)->ok) {
    fail("the map could not be uploaded (" + (*stored)->error + ")");
    co_return;
  }
  ShortLinkOptions options;
  options.domain_uri_prefix = app().settings().Get(GameSettings::LINK_DOMAIN);
  options.android_package = ANDROID_PACKAGE();
  options.ios_bundle_id = IOS_BUNDLE_ID();
  auto link = std::make_shared<std::optional<ShortLinkResult>>();
  _server_data->Links().GetShortLinkAsync(DeepLink("?map=" + UrlEscape(name)), options,
                                          [link](ShortLinkResult r) { *link = std::move(r); });
  co_await WaitUntilHasValue(*link);
  if (!(*link)->ok) {
    fail("no link could be made (" + (*link)->error + ")");
    co_return;
  }
  Log::Line("Shared map " + name + " as " + (*link)->short_link);
  *result = MapShare{true, (*link)->short_link, {}};
}

Routine GameData::WaitForSharedMap(std::string map_name) {
  Log::Line("Trying to load shared map " + map_name);
  auto refuse = [this](const std::string& why) {
    Log::Line("WaitForSharedMap: " + why);
    OpenDialogBox("The shared map cannot be raced: " + why, true);
  };
  if (!StorageReference::IsValidName(map_name)) {
    refuse("the link names no map.");
    co_return;
  }
  // A link can open the game before it has signed in.
  double waited = 0.0;
  while (_backend_state != BackendState::Ready && waited < 30.0) {
    co_await WaitRealSeconds(0.25);
    waited += 0.25;
  }
  if (_backend_state != BackendState::Ready) {
    refuse("the game cannot reach its server.");
    co_return;
  }
  auto got = std::make_shared<std::optional<StorageResult>>();
  _server_data->_storage_reference.Child(MAPS_FOLDER)
      .Child(map_name)
      .GetBytesAsync(MAX_SHARED_MAP_BYTES, [got](StorageResult r) { *got = std::move(r); });
  co_await WaitUntilHasValue(*got);
  const StorageResult& r = **got;
  if (!r.ok) {
    refuse(r.missing ? "it is no longer on the server." : "the download failed (" + r.error + ").");
    co_return;
  }
  // The bytes come from another player: they are raced only once they read back as a map, and
  // they never replace the player's own maps.
  std::filesystem::path file = app().files().persistent_data_path() / SHARED_MAP_NAME;
  std::string error;
  if (!Files::WriteAllBytes(file, r.bytes, &error)) {
    refuse("it cannot be saved (" + error + ").");
    co_return;
  }
  QuarletMapData map;
  if (!QuarletFile::LoadPNG(file, map, &error)) {
    Files::Delete(file);
    refuse("the file is not a map (" + error + ").");
    co_return;
  }
  Log::Line("Shared map downloaded");
  _user_map_path = file.string();
  _user_map = true;
  _game_mode = GameMode::TimeTrial;
  LoadScene("MainScene");
}

}  // namespace vantrel
