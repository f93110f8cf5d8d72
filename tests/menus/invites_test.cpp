// The invite programme between two players, each with his own data folder, on one real server:
// the link, the claim when the invited player has finished the tutorial, the inviter's payout,
// each paid once only.
#include <gtest/gtest.h>
#include <httplib.h>

#include <regex>
#include <string>

#include "economy/gameplay_data.h"
#include "menus/main_menu_script.h"
#include "menus/menu_player.h"
#include "platform/system_services.h"
#include "support/log_capture.h"
#include "support/temp_dir.h"
#include "support/test_backend.h"

namespace vantrel::testing {
namespace {

TEST(Invites, AFriendInvitedByLinkClaimsOnceAndTheInviterIsPaidOncePerFriend) {
  TestBackend backend;
  TempDir ann_dir, bob_dir;
  std::string game_link, ann_id, bob_uid;
  const int reward = GameplayData::INVITE_REWARD;
  {
    MenuPlayer ann(ann_dir.path(), {}, backend.url());
    ann.prefs().SetString(PrefKeys::PLAYER_NAME, "Ann");
    ann.game.Frames(60);
    ASSERT_TRUE(ann.game.FramesUntil(
        [&] { return ann.g()._backend_state == GameData::BackendState::Ready; }));
    Tap(ann.game, "InviteButton");
    ASSERT_TRUE(Open(ann.game, "InviteFriend"));
    EXPECT_EQ(TextOf(ann.game, "SubMenus/InviteFriend/Board/EarnTextLine/EarnText"), "500");
    Tap(ann.game, "Invite");
    EXPECT_FALSE(Open(ann.game, "InviteFriend")) << "the dialog closes at once";
    ASSERT_TRUE(
        ann.game.FramesUntil([&] { return ann.prefs().HasKey(PrefKeys::INVITE_FRIEND_LINK); }));
    ann.game.Frames(2);
    std::string link = ann.prefs().GetString(PrefKeys::INVITE_FRIEND_LINK);
    EXPECT_EQ(ann.game.app().system().clipboard(),
              "Check out Vantrel and get 500 FREE gems! " + link);
    EXPECT_TRUE(Shown(ann.game, "GameData/Canvas/DialogBox"));
    ann_id = ann.prefs().GetString(PrefKeys::PLID);
    EXPECT_TRUE(ann_id.starts_with("PLID_")) << ann_id;
    EXPECT_EQ(backend.Get("invites/" + ann_id)["uid"], ann.g().UserID())
        << "the server knows whose invitation it is";
    // The short link's landing page offers the game's link with the inviter in it.
    httplib::Client web(backend.url());
    auto page = web.Get(link.substr(backend.url().size()));
    ASSERT_TRUE(page && page->status == 200) << link;
    std::smatch m;
    ASSERT_TRUE(std::regex_search(page->body, m, std::regex("vantrel://[^\"<]+")));
    game_link = std::regex_replace(m.str(), std::regex("&amp;"), "&");
    // A second tap shares the same link again.
    ann.g().DialogBoxButton();
    Tap(ann.game, "InviteButton");
    Tap(ann.game, "Invite");
    EXPECT_EQ(ann.prefs().GetString(PrefKeys::INVITE_FRIEND_LINK), link);
  }
  {
    MenuPlayer bob(bob_dir.path(), {}, backend.url());
    ASSERT_TRUE(bob.game.FramesUntil(
        [&] { return bob.g()._backend_state == GameData::BackendState::Ready; }));
    bob_uid = bob.g().UserID();
    bob.game.app().received_links().Receive(game_link);
    bob.game.Frames(5);
    EXPECT_EQ(bob.prefs().GetString(PrefKeys::INVITED_BY_ID), ann_id);
    EXPECT_EQ(bob.prefs().GetString(PrefKeys::INVITED_BY_NAME), "Ann");
    // The tutorial race marks the claim (the race's own tests cover it); the menu then asks.
    bob.prefs().SetInt(PrefKeys::INVITED_FINISHED_TUTORIAL, 1);
    bob.ReenterMenu();
    ASSERT_TRUE(Open(bob.game, "ClaimInviteReward"));
    EXPECT_EQ(TextOf(bob.game, "SubMenus/ClaimInviteReward/Board/MenuText"),
              "Your friend Ann Invited you\nBoth of you earn:");
    int gems = bob.prefs().GetInt(PrefKeys::GEMS, 0);
    Tap(bob.game, "Claim");
    ASSERT_TRUE(bob.game.FramesUntil([&] { return !Open(bob.game, "ClaimInviteReward"); }));
    EXPECT_EQ(bob.prefs().GetInt(PrefKeys::GEMS, 0), gems + reward);
    EXPECT_EQ(bob.prefs().GetInt(PrefKeys::INVITED_FINISHED_TUTORIAL, 1), 0);
    EXPECT_TRUE(backend.Get("rewards/" + ann_id + "/" + bob_uid).contains("time"));

    // Playing the tutorial again marks a claim again: the server refuses the second one, and
    // the dialog does not come back.
    bob.prefs().SetInt(PrefKeys::INVITED_FINISHED_TUTORIAL, 1);
    bob.ReenterMenu();
    Tap(bob.game, "Claim");
    ASSERT_TRUE(bob.game.FramesUntil([&] { return !Open(bob.game, "ClaimInviteReward"); }));
    EXPECT_EQ(bob.prefs().GetInt(PrefKeys::GEMS, 0), gems + reward);
    EXPECT_EQ(TextOf(bob.game, "GameData/Canvas/DialogBox/Box/Text"),
              "This invitation's reward was already claimed.");
    bob.g().DialogBoxButton();
    bob.ReenterMenu();
    EXPECT_FALSE(Open(bob.game, "ClaimInviteReward"));
  }
  {
    LogCapture log;
    MenuPlayer ann(ann_dir.path(), {}, backend.url());
    ASSERT_TRUE(ann.game.FramesUntil([&] { return Open(ann.game, "InviterReward"); }, 20.0));
    ann.game.Frames(60);  // the menu's fade-in
    EXPECT_TRUE(log.Contains("InvitesCount = 1"));
    EXPECT_EQ(TextOf(ann.game, "SubMenus/InviterReward/Board/EarnTextLine/EarnText"), "500");
    int gems = ann.prefs().GetInt(PrefKeys::GEMS, 0);
    Tap(ann.game, "Collect");
    EXPECT_EQ(ann.prefs().GetInt(PrefKeys::GEMS, 0), gems + reward);
    EXPECT_EQ(ann.prefs().GetInt(PrefKeys::INVITES_REWARDED_COUNT, 0), 1);
    // The next visit counts the same friend again and pays nothing more.
    ann.ReenterMenu();
    ASSERT_TRUE(ann.game.FramesUntil([&] { return log.Count("InvitesCount = 1") == 2; }));
    ann.game.Frames(10);
    EXPECT_FALSE(Open(ann.game, "InviterReward"));
    EXPECT_EQ(ann.prefs().GetInt(PrefKeys::GEMS, 0), gems + reward);

    // Her own invitation, claimed as if a link had brought it: the server refuses it.
    ann.prefs().SetString(PrefKeys::INVITED_BY_ID, ann_id);
    ann.prefs().SetString(PrefKeys::INVITED_BY_NAME, "Ann");
    ann.prefs().SetInt(PrefKeys::INVITED_FINISHED_TUTORIAL, 1);
    ann.ReenterMenu();
    ASSERT_TRUE(Open(ann.game, "ClaimInviteReward"));
    Tap(ann.game, "Claim");
    ASSERT_TRUE(ann.game.FramesUntil([&] { return !Open(ann.game, "ClaimInviteReward"); }));
    EXPECT_EQ(ann.prefs().GetInt(PrefKeys::GEMS, 0), gems + reward);
    EXPECT_TRUE(backend.Get("rewards/" + ann_id + "/" + ann.g().UserID()).is_null());
  }
}

// Without the server the claim waits: the dialog says so and comes back on the next visit.
TEST(Invites, AClaimThatCannotReachTheServerWaitsForTheNextVisit) {
  TempDir dir;
  LogCapture log;
  MenuPlayer bob(dir.path(), {}, "http://127.0.0.1:9");
  bob.prefs().SetString(PrefKeys::INVITED_BY_ID, "PLID_5");
  bob.prefs().SetString(PrefKeys::INVITED_BY_NAME, "Cy");
  bob.prefs().SetInt(PrefKeys::INVITED_FINISHED_TUTORIAL, 1);
  bob.ReenterMenu();
  ASSERT_TRUE(Open(bob.game, "ClaimInviteReward"));
  int gems = bob.prefs().GetInt(PrefKeys::GEMS, 0);
  Tap(bob.game, "Claim");
  ASSERT_TRUE(bob.game.FramesUntil([&] { return !Open(bob.game, "ClaimInviteReward"); }));
  EXPECT_TRUE(log.Contains("Reward DB upload Error="));
  EXPECT_EQ(TextOf(bob.game, "GameData/Canvas/DialogBox/Box/Text"),
            "Error claiming reward, try again later");
  EXPECT_EQ(bob.prefs().GetInt(PrefKeys::GEMS, 0), gems);
  bob.g().DialogBoxButton();
  bob.ReenterMenu();
  EXPECT_TRUE(Open(bob.game, "ClaimInviteReward"));
}

TEST(Invites, TheInvitersAnswerCountsOneClaimPerFlatRecord) {
  struct Case {
    const char* answer;
    int count;
  };
  for (const Case& c : {
           Case{R"({"uid1":{"time":1}})", 1},
           Case{R"({"uid1":{"time":1},"uid2":{"time":2}})", 2},
           Case{R"({})", 0},
           Case{"null", -1},
           Case{"", -1},
           Case{R"({"uid1":{"time":1},"uid2":{"ti)", 1},
       }) {
    SCOPED_TRACE(c.answer);
    EXPECT_EQ(MainMenuScript::ParseRewardDB(c.answer), c.count);
  }
}

}  // namespace
}  // namespace vantrel::testing
