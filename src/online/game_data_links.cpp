// Links that open the game: a shared run or map is raced, an invitation is remembered, a
// friendship is written in both directions.
#include <charconv>

#include "online/backend_records.h"
#include "online/get_replays.h"
#include "online/server_data.h"
#include "platform/app.h"
#include "platform/log.h"
#include "platform/net/url.h"
#include "platform/system_services.h"
#include "shell/game_audio_script.h"
#include "shell/game_data.h"
#include "shell/game_settings.h"
#include "shell/preference_keys.h"

namespace vantrel {

namespace {

// A link's parameter as the builder escaped it.
std::string Parameter(const std::string& link, std::string_view name) {
  // Undoes the UrlEscape that SendFriendLink and ShareMap apply. It comes after the parameter has
  // been cut out, so an escaped '&' inside a value does not split it.
  return UrlUnescape(GameData::GetURLParameter(link, name));
}

// Whole decimal numbers only: "7" but not "7x", "" or "99999999999".
std::optional<int> ParseLevel(const std::string& text) {
  int value = 0;
  const char* end = text.data() + text.size();
  auto [at, error] = std::from_chars(text.data(), end, value);
  // from_chars skips no blanks and takes no plus sign, so " 7" and "+7" are refused as well.
  if (text.empty() || error != std::errc() || at != end) return std::nullopt;
  return value;
}

}  // namespace

// The first case that matches wins, in the order run, map, invitation, friendship: a link with
// both map and user_id only races the map. A run needs replay and level; with one of them missing
// the later cases are tried.
void GameData::OnDynamicLink(const std::string& link) {
  Log::Line("Received dynamic link " + link);
  std::string replay = Parameter(link, "replay");
  std::string level = Parameter(link, "level");
  std::string player_id = Parameter(link, "player_id");
  std::string player_name = Parameter(link, "player_name");
  std::string user_id = Parameter(link, "user_id");
  std::string map = Parameter(link, "map");
  Log::Line("replay=" + replay + ", level=" + level + ", player_id=" + player_id +
            ", player_name=" + player_name + ", user_id=" + user_id);
  PreferenceStore& prefs = app().prefs();
  // A shared run.
  if (!replay.empty() && !level.empty()) {
    // Without consent the link is dropped, not kept for later; the player has to open it again.
    if (prefs.GetInt(PRIVACY_POLICY_AGREED_STRING, 0) == 0) {
      Log::Line("WaitForSharedRun failed because TOS");
      return;
    }
    std::optional<int> number = ParseLevel(level);
    if (!number) return;
    StartRoutine(WaitForSharedRun(*number, replay), "WaitForSharedRun");
    return;
  }
  // A map made in another player's editor.
  if (!map.empty()) {
    if (prefs.GetInt(PRIVACY_POLICY_AGREED_STRING, 0) == 0) {
      Log::Line("WaitForSharedMap failed because TOS");
      return;
    }
    StartRoutine(WaitForSharedMap(map), "WaitForSharedMap");
    return;
  }
  // An invitation, recorded once and never from oneself.
  if (!player_id.empty() && !player_name.empty()) {
    // HasKey keeps the first inviter: a later invitation changes nothing.
    if (!prefs.HasKey(PrefKeys::INVITED_BY_ID) &&
        prefs.GetString(PrefKeys::PLID, "") != player_id) {
      prefs.SetString(PrefKeys::INVITED_BY_ID, player_id);
      prefs.SetString(PrefKeys::INVITED_BY_NAME, player_name);
    }
    return;
  }
  // A friendship request.
  if (!user_id.empty()) {
    // Checked here because AddFriendFromLink and MakeFriends use the id as a database key without
    // testing it.
    std::string me = UserID();
    if (me.empty()) {
      Log::Line("UserID Not ready");
      return;
    }
    if (user_id == me) {
      OpenDialogBox("That is your own friendship link: send it to a friend!", true);
      return;
    }
    StartRoutine(AddFriendFromLink(user_id), "AddFriendFromLink");
  }
}

// Reads the friend's profile first and goes on to write only if there is one. user_id is a copy
// because the routine runs on across frames, after the link's own strings are gone.
Routine GameData::AddFriendFromLink(std::string user_id) {
  // A link may name nobody (mistyped, or made up): the friend must have a profile.
  std::shared_ptr<PendingHttp> get;
  try {
    get = _server_data->RestGet(
        _server_data->_database_reference.Child("users").ChildKey(user_id).Child("user_data"));
  } catch (const std::exception&) {
    OpenDialogBox("That friendship link names no player", true);
    co_return;
  }
  co_await WaitUntilTrue(get->done);
  const HttpResponse& r = get->response;
  // A failed request says nothing about the player, so the dialog asks for another try; an answer
  // that holds no profile means the link names nobody.
  if (!r.ok()) {
    Log::Line("Friend profile read failed: " + r.error);
    OpenDialogBox("Could not reach the server to add your friend, please try again later", true);
    co_return;
  }
  std::optional<UserData> profile = RecordFromJsonText<UserData>(r.body);
  if (!profile) {
    Log::Line("Friendship link names no player: " + user_id);
    OpenDialogBox("That friendship link names no player", true);
    co_return;
  }
  std::string me = UserID();
  // When A opens B's link this writes users/A/friends/B and users/B/friends/A, so that each has
  // the other under his own node.
  StartRoutine(MakeFriends(me, user_id), "MakeFriends");
  StartRoutine(MakeFriends(user_id, me), "MakeFriends");
  _server_data->ForgetFriendsData();
  OpenDialogBox("You and " + profile->name + " are friends now!", false);
}

// Despite its name it waits for nothing: it checks the run's name, sets the game mode and loads
// the scene in one go.
Routine GameData::WaitForSharedRun(int level, std::string replay_name) {
  Log::Line("Trying to load shared run");
  // The name goes into a file store path later: a name the store could not hold is no run.
  if (!StorageReference::IsValidName(replay_name)) {
    Log::Line("WaitForSharedRun: '" + replay_name + "' is not a run's name");
    co_return;
  }
  // All of this is set before LoadScene, so the new scene finds it in place. _user_map is cleared
  // because WaitForSharedMap leaves it true after a shared map.
  _get_replays->_state = GetReplays::GetReplaysState::Ready;
  _get_replays->_shared_run_name = std::move(replay_name);
  _game_mode = GameMode::SharedRun;
  _user_map = false;
  _level = level;
  LoadScene("MainScene");
  co_return;
}

// Writes one direction, under friend1. A PUT replaces the node, so opening the same link twice
// leaves one entry with the newer time.
Routine GameData::MakeFriends(std::string friend1, std::string friend2) {
  FriendDB record{static_cast<int>(DeviceTime())};
  std::shared_ptr<PendingHttp> put;
  try {
    DatabaseReference node = _server_data->_database_reference.Child("users")
                                 .ChildKey(friend1)
                                 .Child("friends")
                                 .ChildKey(friend2);
    put = _server_data->RestPut(node, RecordToJsonText(record));
  } catch (const std::exception& e) {
    Log::Line(std::string("MakeFriends upload Error=") + e.what() + ", text=");
    co_return;
  }
  co_await WaitUntilTrue(put->done);
  const HttpResponse& r = put->response;
  if (!r.ok()) {
    Log::Line("MakeFriends upload Error=" + r.error + ", text=" + r.body);
  } else {
    Log::Line("MakeFriends Database updated");
  }
}

void GameData::SendFriendLink() {
  // One link at a time: the flag holds until WaitForFriendLink ends, so a second press does not
  // clear the text it is polling.
  if (_building_friend_link) return;
  std::string me = UserID();
  if (me.empty() || !_server_data->connected()) {
    OpenDialogBox("Not connected to the server, please try again later", true);
    return;
  }
  if (_audio_script) _audio_script->Popup();
  _building_friend_link = true;
  // _add_friends_link carries the answer from the callback to the routine: empty means pending,
  // "error" means failed, other text is the link.
  _add_friends_link.clear();
  ShortLinkOptions options;
  options.domain_uri_prefix = app().settings().Get(GameSettings::LINK_DOMAIN);
  options.android_package = ANDROID_PACKAGE();
  options.ios_bundle_id = IOS_BUNDLE_ID();
  _server_data->Links().GetShortLinkAsync(
      DeepLink("?user_id=" + UrlEscape(me)), options, [this](ShortLinkResult r) {
        if (!r.ok) {
          _add_friends_link = "error";
          Log::Line("GetShortLinkAsync encountered an error: " + r.error);
          return;
        }
        _add_friends_link = r.short_link;
        Log::Line("Generated short link " + r.short_link);
      });
  StartRoutine(WaitForFriendLink(), "WaitForFriendLink");
}

Routine GameData::WaitForFriendLink() {
  // The destructor clears the flag on each way out, also when the routine is destroyed halfway;
  // otherwise SendFriendLink would go on refusing.
  struct Building {
    bool& flag;
    ~Building() { flag = false; }
  } building{_building_friend_link};
  double until = app().time().time + FRIEND_LINK_WAIT_SECONDS;
  while (_add_friends_link.empty() && app().time().time < until)
    co_await NextFrame();
  if (_add_friends_link.empty() || _add_friends_link == "error") co_return;
  // The desktop's share sheet is the clipboard.
  std::string message = "Let's Vantrel! " + _add_friends_link;
  // If the clipboard refuses, the dialog asks the player to pass on the link shown in it.
  if (app().system().CopyToClipboard(message)) {
    OpenDialogBox("Your friendship link is copied:\n" + _add_friends_link +
                      "\nSend it to a friend; opening it makes you friends.",
                  false);
  } else {
    OpenDialogBox("Send this link to a friend:\n" + _add_friends_link, false);
  }
}

}  // namespace vantrel
