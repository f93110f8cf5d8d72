#pragma once

#include <string_view>

namespace vantrel {

class Settings;

// The game's settings: names, documented defaults (see docs/settings.md). None is a secret.
struct GameSettings {
  static constexpr std::string_view BACKEND = "backend";
  static constexpr std::string_view LINK_DOMAIN = "link_domain";
  static constexpr std::string_view WEBSITE_URL = "website_url";
  static constexpr std::string_view PRIVACY_POLICY_URL = "privacy_policy_url";
  static constexpr std::string_view TERMS_URL = "terms_url";
  static constexpr std::string_view CHAT_URL = "chat_url";
  static constexpr std::string_view STORE_URL = "store_url";
  static constexpr std::string_view SOCIAL_URL = "social_url";
  static constexpr std::string_view ANDROID_PACKAGE = "android_package";
  static constexpr std::string_view IOS_BUNDLE_ID = "ios_bundle_id";
  static constexpr std::string_view ADS_APP_ID = "ads_app_id";
  static constexpr std::string_view ADS_BANNER_ID = "ads_banner_id";
  static constexpr std::string_view ADS_INTERSTITIAL_ID = "ads_interstitial_id";
  static constexpr std::string_view ADS_REWARDED_ID = "ads_rewarded_id";
  static constexpr std::string_view TEST_DEVICE_ID = "test_device_id";
  // The house ads: how loads end ("ok", "nofill", "fail"), how long they take, and how long an
  // interstitial and a rewarded video run before they can be closed.
  static constexpr std::string_view ADS_FILL = "ads_fill";
  static constexpr std::string_view ADS_LOAD_SECONDS = "ads_load_seconds";
  static constexpr std::string_view ADS_INTERSTITIAL_SECONDS = "ads_interstitial_seconds";
  static constexpr std::string_view ADS_VIDEO_SECONDS = "ads_video_seconds";
  static constexpr std::string_view PICTURES_FOLDER = "pictures_folder";

  static void Define(Settings& settings);
};

}  // namespace vantrel
