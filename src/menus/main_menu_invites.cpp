// The invite programme on the main menu: a player shares an invite link; a friend who opened it
// and finished the tutorial claims the invite reward through a record on the backend; the
// inviter counts those records and collects the reward once for each.
#include <algorithm>
#include <cstdint>
#include <limits>
#include <memory>
#include <optional>

#include "economy/gameplay_data.h"
#include "menus/main_menu_script.h"
#include "online/backend_records.h"
#include "online/server_data.h"
#include "platform/app.h"
#include "platform/game_object.h"
#include "platform/log.h"
#include "platform/net/database.h"
#include "platform/net/dynamic_links.h"
#include "platform/net/url.h"
#include "platform/preference_store.h"
#include "platform/random.h"
#include "platform/settings.h"
#include "platform/system_services.h"
#include "shell/game_audio_script.h"
#include "shell/game_data.h"
#include "shell/game_settings.h"
#include "shell/preference_keys.h"

namespace vantrel {

namespace {

// INVITE_ID_MAX sets the size of the random number in a new invite id. The number isn't checked
// against ids in use: a clash only shows when RegisterInviteId gets a refusal.
constexpr int INVITE_ID_MAX = 99999999;
constexpr double SIGN_IN_WAIT_SECONDS = 30.0;

// Gives null while there is no GameData or it has no audio script, so callers test the result
// before playing a sound.
GameAudioScript* Sounds() {
  GameData* g = GameData::game_data;
  return g ? g->_audio_script : nullptr;
}

// The sum is made in 64 bits and then clamped, so a large reward can't wrap around: 2147483600 +
// 100 is stored as 2147483647. Nothing is saved here; both callers write their own "already paid"
// mark first and then call Save.
int AddGems(PreferenceStore& prefs, std::int64_t gems) {
  std::int64_t total = static_cast<std::int64_t>(prefs.GetInt(PrefKeys::GEMS, 0)) + gems;
  int value = static_cast<int>(
      std::clamp<std::int64_t>(total, 0, std::numeric_limits<std::int32_t>::max()));
  prefs.SetInt(PrefKeys::GEMS, value);
  return value;
}

std::string RewardText() {
  return std::to_string(GameplayData::INVITE_REWARD);
}

}  // namespace

// INVITED_FINISHED_TUTORIAL is the whole state of the claim: 1 means a reward is waiting, and
// ClaimRewardCR sets it to 0 once the claim is paid or refused for good.
void MainMenuScript::OpenClaimInviteDialog() {
  PreferenceStore& prefs = app().prefs();
  if (prefs.GetInt(PrefKeys::INVITED_FINISHED_TUTORIAL, 0) != 1) return;
  GameObject* dialog = OpenPopup("ClaimInviteReward", "Pop", false);
  if (!dialog) return;
  SetText("SubMenus/ClaimInviteReward/Board/MenuText",
          "Your friend " + prefs.GetString(PrefKeys::INVITED_BY_NAME) +
              " Invited you\nBoth of you earn:");
  SetText("SubMenus/ClaimInviteReward/Board/EarnText", RewardText());
  // An earlier attempt leaves the button hidden and the loading mark on, so both are reset at each
  // opening. Without this a retry would be ignored, since the click handler returns while the mark
  // is active.
  if (GameObject* b = dialog->Find("Board/ClaimButton")) b->SetActive(true);
  if (GameObject* l = dialog->Find("Board/Loading")) l->SetActive(false);
}

// Offers at most one dialog per call, the reward before the suggestion. Fresh invites are the
// claims counted less those already paid: with 5 counted and 3 paid, the dialog promises 2
// rewards. If another popup is open nothing is written, so a later call can offer the same again.
void MainMenuScript::OpenInviterDialogs() {
  PreferenceStore& prefs = app().prefs();
  GameData* g = GameData::game_data;
  int count = prefs.GetInt(PrefKeys::INVITES_COUNT, 0);
  int fresh = count - prefs.GetInt(PrefKeys::INVITES_REWARDED_COUNT, 0);
  if (fresh > 0 && !AnyPopupOpen()) {
    if (OpenPopup("InviterReward", "Pop", false)) {
      SetText("SubMenus/InviterReward/Board/EarnText",
              std::to_string(static_cast<std::int64_t>(fresh) * GameplayData::INVITE_REWARD));
    }
    return;
  }
  // The suggestion is for players who have no claims yet, just won a round and have at least 1200
  // in SECONDS_PLAYED.
  if (count == 0 && g && g->_last_round_win && prefs.GetInt(PrefKeys::SECONDS_PLAYED, 0) >= 1200 &&
      prefs.GetInt(PrefKeys::SUGGESTED_INVITE, 0) == 0 && !AnyPopupOpen()) {
    // Marked before the popup opens, so the suggestion comes once even if the player closes it
    // straight away.
    prefs.SetInt(PrefKeys::SUGGESTED_INVITE, 1);
    if (auto* s = Sounds()) s->Popup();
    OpenPopup("InviteFriend", "PopupDrop", false);
    SetText("SubMenus/InviteFriend/Board/EarnText", RewardText());
  }
}

void MainMenuScript::InviteFriend() {
  if (!OpenPopup("InviteFriend", "Pop", true)) return;
  SetText("SubMenus/InviteFriend/Board/EarnText", RewardText());
}

void MainMenuScript::InviteFriendClosed() {
  // The overlay stays while the settings dialog (or any other) is still open.
  ClosePopup("InviteFriend", true);
}

// A stored link is shared at once. Otherwise the id is prepared here and RegisterInviteId asks for
// a link in the background.
void MainMenuScript::InviteFriendClicked() {
  PreferenceStore& prefs = app().prefs();
  if (prefs.HasKey(PrefKeys::INVITE_FRIEND_LINK)) {
    ClosePopup("InviteFriend", false);
    SendInviteFriend(prefs.GetString(PrefKeys::INVITE_FRIEND_LINK));
    return;
  }
  // The id is created once and then reused, because friends' claims are filed under it and
  // InviterRewardCR looks them up by it. A new id would lose sight of the earlier claims.
  std::string id = prefs.GetString(PrefKeys::PLID);
  if (id.empty()) {
    id = "PLID_" + std::to_string(Random::Range(0, INVITE_ID_MAX + 1));
    prefs.SetString(PrefKeys::PLID, id);
  }
  ClosePopup("InviteFriend", false);
  StartRoutine(RegisterInviteId(id), "InviteLink");
}

// Registers the id's owner, then waits for a short link and leaves it in _invite_friend_link. The
// id is taken by value because the caller's string is gone by the time the routine resumes. A
// failed registration is logged but doesn't stop the link from being made.
Routine MainMenuScript::RegisterInviteId(std::string id) {
  GameData* g = GameData::game_data;
  if (!g || !g->_server_data || !g->_server_data->connected()) {
    Log::Line("GetShortLinkAsync encountered an error: there is no backend");
    co_return;
  }
  ServerData& server = *g->_server_data;
  // The server pays claims only for an invite id it knows the owner of, so that nobody can claim
  // his own invitation. A second registration of the same id is refused and changes nothing.
  std::string uid = g->UserID();
  if (!uid.empty()) {
    std::shared_ptr<PendingHttp> put;
    try {
      nlohmann::json owner = {{"uid", uid}};
      put = server.RestPut(server._database_reference.Child("invites").ChildKey(id), owner.dump());
    } catch (const std::exception& e) {
      Log::Line(std::string("Invite id upload Error=") + e.what());
    }
    if (put) {
      co_await WaitUntilTrue(put->done);
      // Status 403 is the expected answer for an id registered before, so it isn't logged as an
      // error.
      if (!put->response.ok() && put->response.status != 403) {
        Log::Line("Invite id upload Error=" + put->response.error + ", text=" + put->response.body);
      }
    }
  }
  PreferenceStore& prefs = app().prefs();
  std::string name = prefs.GetString(PrefKeys::PLAYER_NAME, "Unknown");
  // The name is free text; unescaped, a "&" or a space in it would break the query apart.
  std::string link = g->DeepLink("?player_id=" + UrlEscape(id) + "&player_name=" + UrlEscape(name));
  ShortLinkOptions options;
  options.domain_uri_prefix = app().settings().Get(GameSettings::LINK_DOMAIN);
  options.android_package = g->ANDROID_PACKAGE();
  options.ios_bundle_id = g->IOS_BUNDLE_ID();
  // The routine and the callback share ownership of the result, so the callback still has a valid
  // place to write if the routine has ended before the answer comes.
  auto result = std::make_shared<std::optional<ShortLinkResult>>();
  server.Links().GetShortLinkAsync(link, options, [result](ShortLinkResult r) { *result = r; });
  co_await WaitUntilHasValue(*result);
  const ShortLinkResult& r = **result;
  if (!r.ok) {
    Log::Line("GetShortLinkAsync encountered an error: " + r.error);
    co_return;
  }
  Log::Line("Generated short link " + r.short_link);
  _invite_friend_link = r.short_link;
  // Set after the link itself, so whoever sees the flag finds the link filled in.
  _invite_friend_link_created = true;
}

void MainMenuScript::SendInviteFriend(const std::string& link) {
  std::string text = "Check out Vantrel and get " + RewardText() + " FREE gems! " + link;
  // The desktop's share sheet is the clipboard: the player pastes the invitation anywhere.
  bool copied = app().system().CopyToClipboard(text);
  Log::Line("Sharing invite: " + text);
  // The dialog shows the link in both cases, so the player can still pass it on by hand when
  // copying failed.
  if (GameData* g = GameData::game_data) {
    g->OpenDialogBox(copied ? "Invitation copied! Paste it to a friend:\n" + link
                            : "Send this link to a friend:\n" + link,
                     false);
  }
}

void MainMenuScript::ClaimRewaredButtonClicked() {
  if (auto* s = Sounds()) s->Popup();
  GameObject* loading = Find("SubMenus/ClaimInviteReward/Board/Loading");
  // The active loading mark doubles as the "claim running" flag: a second tap stops here and can't
  // start a second ClaimRewardCR.
  if (loading && loading->active_self()) return;
  if (GameObject* b = Find("SubMenus/ClaimInviteReward/Board/ClaimButton")) b->SetActive(false);
  if (loading) loading->SetActive(true);
  StartRoutine(ClaimRewardCR(), "ClaimRewardCR");
}

// Writes the claim record first and pays only once the backend has accepted it. An empty failure
// text means success, so each path that goes wrong has to fill it in. The popup closes in either
// case.
Routine MainMenuScript::ClaimRewardCR() {
  GameData* g = GameData::game_data;
  PreferenceStore& prefs = app().prefs();
  // The claim names this player's sign-in, which the server checks: one claim per player and
  // inviter, never one's own.
  std::string uid = g ? g->UserID() : std::string();
  std::shared_ptr<PendingHttp> put;
  std::string failure;
  if (!g || !g->_server_data) {
    failure = "there is no backend";
  } else if (uid.empty()) {
    failure = "not signed in";
  } else {
    try {
      RewardDB record{static_cast<int>(GameData::DeviceTime())};
      // The record sits at rewards, then the inviter's id, then this player's uid, so a player has
      // a single place to claim from each inviter.
      DatabaseReference node = g->_server_data->_database_reference.Child("rewards")
                                   .ChildKey(prefs.GetString(PrefKeys::INVITED_BY_ID))
                                   .ChildKey(uid);
      put = g->_server_data->RestPut(node, RecordToJsonText(record));
    } catch (const std::exception& e) {
      failure = e.what();
    }
  }
  if (put) {
    co_await WaitUntilTrue(put->done);
    if (!put->response.ok())
      failure = put->response.error.empty() ? "HTTP error" : put->response.error;
  }
  if (failure.empty()) {
    Log::Line("Reward Database updated");
    // The gems and the end of the claim reach the disk together.
    AddGems(prefs, GameplayData::INVITE_REWARD);
    prefs.SetInt(PrefKeys::INVITED_FINISHED_TUTORIAL, 0);
    prefs.Save();
    FlyFrom("SubMenus/ClaimInviteReward", 0, GameplayData::INVITE_REWARD);
    if (g && g->_update_money) g->_update_money();
    if (auto* s = Sounds()) s->Purchase();
  } else {
    std::string body = put ? put->response.body : std::string();
    Log::Line("Reward DB upload Error=" + failure + ", text=" + body);
    if (auto* s = Sounds()) s->Popup();
    if (put && put->response.status == 403) {
      // The server will never take this claim (made before, or an invitation of one's own):
      // asking again at every visit would only repeat the refusal.
      prefs.SetInt(PrefKeys::INVITED_FINISHED_TUTORIAL, 0);
      if (g) g->OpenDialogBox("This invitation's reward was already claimed.", false);
    } else if (g) {
      // The flag stays at 1 here, so the dialog can be opened again for another try.
      g->OpenDialogBox("Error claiming reward, try again later", false);
    }
  }
  ClosePopup("ClaimInviteReward", false);
}

// Reads the claims filed under this player's invite id, stores their total and lets
// OpenInviterDialogs decide what to show. Without an id no link was ever prepared, so there is
// nothing to ask for.
Routine MainMenuScript::InviterRewardCR() {
  GameData* g = GameData::game_data;
  std::string id = app().prefs().GetString(PrefKeys::PLID);
  if (!g || !g->_server_data || id.empty()) co_return;
  // Reading needs a signed-in player; a menu visit that never gets one leaves the counts.
  double start = app().time().unscaled_time;
  // Checked once a frame, and given up at once when offline. After the time limit the request is
  // still sent; if it is refused, the routine ends below with the stored count unchanged.
  while (g->_backend_state != GameData::BackendState::Ready &&
         app().time().unscaled_time - start < SIGN_IN_WAIT_SECONDS) {
    if (g->_server_data->_offline) co_return;
    co_await NextFrame();
  }
  std::shared_ptr<PendingHttp> get;
  try {
    get = g->_server_data->RestGet(
        g->_server_data->_database_reference.Child("rewards").ChildKey(id));
  } catch (const std::exception& e) {
    Log::Line(std::string("InviterRewardCR DB Query Error=") + e.what() + ", text=");
    co_return;
  }
  co_await WaitUntilTrue(get->done);
  const HttpResponse& r = get->response;
  if (!r.ok()) {
    Log::Line("InviterRewardCR DB Query Error=" + r.error + ", text=" + r.body);
    co_return;
  }
  // No claim yet: the backend answers nothing (or null).
  if (r.body.empty() || r.body == "null") co_return;
  int count = ParseRewardDB(r.body);
  if (count < 0) {
    Log::Line("InviterRewardCR Error parsing " + r.body);
    co_return;
  }
  PreferenceStore& prefs = app().prefs();
  // This is the total of all claims, not an increase, so reading it again changes nothing. What is
  // still owed comes from comparing it with INVITES_REWARDED_COUNT.
  prefs.SetInt(PrefKeys::INVITES_COUNT, count);
  Log::Line("InvitesCount = " + std::to_string(count));
  OpenInviterDialogs();
}

// Counts the objects inside the outer one by pairing each "{" with the next "}". For
// {"a":{"t":5},"b":{"t":9}} the search starts after the first brace, finds the pairs of a and b,
// and returns 2. "{}" gives 0, and text without a brace gives -1. The records must stay flat: one
// holding two objects of its own would count twice.
int MainMenuScript::ParseRewardDB(const std::string& response) {
  std::size_t first = response.find('{');
  if (first == std::string::npos) return -1;
  int count = 0;
  std::size_t at = first + 1;
  while (true) {
    std::size_t open = response.find('{', at);
    std::size_t close = response.find('}', at);
    if (open == std::string::npos || close == std::string::npos) break;
    ++count;
    at = close + 1;
  }
  return count;
}

// The amount is worked out again from the stored counts, not taken from the dialog. With 5 counted
// and 3 paid it pays 2 rewards and stores 5 as paid, so a second tap finds 0 and pays nothing.
void MainMenuScript::InviterRewardClaimButtonClicked() {
  PreferenceStore& prefs = app().prefs();
  GameData* g = GameData::game_data;
  int count = prefs.GetInt(PrefKeys::INVITES_COUNT, 0);
  int fresh = count - prefs.GetInt(PrefKeys::INVITES_REWARDED_COUNT, 0);
  if (fresh <= 0) {
    Log::Line("InviterRewardClaimButtonClicked error new_invites=" + std::to_string(fresh));
  } else {
    AddGems(prefs, static_cast<std::int64_t>(fresh) * GameplayData::INVITE_REWARD);
  }
  // Paid and counted as paid in the same save.
  prefs.SetInt(PrefKeys::INVITES_REWARDED_COUNT, count);
  prefs.Save();
  if (fresh > 0) FlyFrom("SubMenus/InviterReward", 0, fresh * GameplayData::INVITE_REWARD);
  if (g && g->_update_money) g->_update_money();
  if (auto* s = Sounds()) s->Purchase();
  ClosePopup("InviterReward", false);
}

}  // namespace vantrel
