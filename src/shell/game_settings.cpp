/*
 * Registers the game's settings, each with a default and a description, in the Settings object it
 * is handed. It keeps no state of its own and reads no value back. The time-outs and the ghost
 * seed switch come from OnlineSettings, which is called at the end, so one call to Define covers
 * both groups.
 */
#include "shell/game_settings.h"

#include <string>

#include "platform/settings.h"
#include "shell/online_settings.h"

namespace vantrel {

void GameSettings::Define(Settings& s) {
  // The names are string views, so each is copied into a string for Settings; the value and
  // description are already the lambda's own copies and can be moved on.
  auto def = [&s](std::string_view name, std::string value, std::string text) {
    s.Define(std::string(name), std::move(value), std::move(text));
  };
  def(BACKEND, "embedded",
      "'embedded' (a backend inside the game, data in the data folder), 'offline', or the "
      "address of a vantrel-server");
  def(LINK_DOMAIN, "", "address that short links start with; empty uses the backend's own");
  def(WEBSITE_URL, "https://vantrel.example", "the game's website");
  def(PRIVACY_POLICY_URL, "https://vantrel.example/privacy", "privacy policy page");
  def(TERMS_URL, "https://vantrel.example/terms", "terms of service page");
  def(CHAT_URL, "https://vantrel.example/chat", "the players' chat");
  def(STORE_URL, "https://vantrel.example/store", "the game's store page (the rate prompt)");
  def(SOCIAL_URL, "https://vantrel.example/news", "the game's social page");
  def(ANDROID_PACKAGE, "com.vantrel.game", "store identifier of the Android app");
  def(IOS_BUNDLE_ID, "com.vantrel.game", "store identifier of the iOS app");
  def(ADS_APP_ID, "vantrel-house", "advertising app id (no ads when empty)");
  def(ADS_BANNER_ID, "house-banner", "banner ad unit id");
  def(ADS_INTERSTITIAL_ID, "house-interstitial", "interstitial ad unit id");
  def(ADS_REWARDED_ID, "house-rewarded", "rewarded video ad unit id");
  def(ADS_FILL, "ok", "how the house ads answer a load: 'ok', 'nofill' or 'fail'");
  // Numbers are registered as text like every other default, so whoever reads one has to parse it
  // and cope with text that is not a number.
  def(ADS_LOAD_SECONDS, "1.0", "seconds a house ad takes to load");
  def(ADS_INTERSTITIAL_SECONDS, "5", "seconds before a house interstitial can be closed");
  def(ADS_VIDEO_SECONDS, "15", "length of a house rewarded video in seconds");
  def(TEST_DEVICE_ID, "00000000000000000000000000000000",
      "advertising test-device id added to every ad request (32 hexadecimal digits)");
  def(PICTURES_FOLDER, "",
      "folder the map editor offers pictures from; empty: the desktop's pictures folder, the "
      "desktop, downloads and home");
  // Without this call the online settings would not be registered here, since their names and
  // defaults live in their own struct.
  OnlineSettings::Define(s);
}

}  // namespace vantrel
