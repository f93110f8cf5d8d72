#pragma once

#include <string>
#include <string_view>

namespace vantrel {

// Every key of the preference store, the persisted format of the game. Keys that carry a number
// have it in decimal without padding ("LevelOpen6"). Use these names; never type a key twice.
struct PrefKeys {
  // Wallet.
  static constexpr std::string_view MONEY = "Money";
  static constexpr std::string_view GEMS = "Gems";
  static constexpr std::string_view DIAMONDS = "Diamonds";  // legacy gems, converted at start

  // Profile and identity.
  static constexpr std::string_view PLAYER_NAME = "PlayerName";
  static constexpr std::string_view CHANGED_NAME = "ChangedName";
  static constexpr std::string_view UPDATED_USER_DATA = "UpdatedUserData";
  static constexpr std::string_view PLID = "PLID";

  // Rating, league and level progression.
  static constexpr std::string_view RATING = "Rating";
  static constexpr std::string_view LEAGUE = "League";
  static constexpr std::string_view ELO_RATING = "EloRating";
  static constexpr std::string_view ELO_RATING_GAMES = "EloRatingGames";
  static constexpr std::string_view PRESTIGE = "Prestige";
  static constexpr std::string_view BOOST_PRESTIGE_TIME = "BoostPrestigeTime";
  static constexpr std::string_view FINISHED_TUTORIAL = "FinishedTutorial";
  static constexpr std::string_view LAST_LEVEL = "LastLevel";
  static constexpr std::string_view LEVEL_JUMP = "LevelJump";
  static constexpr std::string_view PLAYED_MULTIPLAYER = "PlayedMultiplayer";
  static constexpr std::string_view MULTIPLAYER_GAMES_FINISHED = "MultiplayerGamesFinished";
  static constexpr std::string_view SECONDS_PLAYED = "SecondsPlayed";
  static constexpr std::string_view STARTED_GAME_PROGRESS = "StartedGameProgress";
  static std::string LevelOpen(int level) { return Numbered("LevelOpen", level); }
  static std::string PlayedBoss(int league) { return Numbered("PlayedBoss", league); }
  static std::string PlayedLevel(int level) { return Numbered("PlayedLevel", level); }

  // Ropes, skins and endless maps.
  static constexpr std::string_view CURRENT_ROPE = "CurrentRope";
  static constexpr std::string_view CURRENT_SKIN = "CurrentSkin";
  static constexpr std::string_view CURRENT_HAND = "CurrentHand";
  static std::string RopeLevel(int rope) { return Numbered("Rope", rope) + "Level"; }
  static std::string RopeTokens(int rope) { return Numbered("Rope", rope) + "Tokens"; }
  // "Rope1" to "Rope4": ownership flags of older versions, converted at start.
  static std::string LegacyRope(int n) { return Numbered("Rope", n); }
  static std::string Skin(int skin) { return Numbered("Skin", skin); }
  static std::string Hand(int hand) { return Numbered("Hand", hand); }
  static std::string HasEndlessLevel(int map) { return Numbered("HasEndlessLevel", map); }
  static std::string Endless(int rope, int level) {
    return "Endless_" + std::to_string(rope) + "_" + std::to_string(level);
  }

  // Chests.
  static std::string LootBoxState(int slot) { return Numbered("LootBox", slot) + "State"; }
  static std::string LootBoxType(int slot) { return Numbered("LootBox", slot) + "Type"; }
  static std::string LootBoxUnlockStartTime(int slot) {
    return Numbered("LootBox", slot) + "UnlockStartTime";
  }
  static constexpr std::string_view LOOT_BOXES_GOT = "LootBoxesGot";
  static constexpr std::string_view FREE_CHESTS_OPEN_TIME = "FreeChestsOpenTime";

  // Missions and rewards.
  static constexpr std::string_view MISSION_DAY = "MissionDay";
  static constexpr std::string_view MISSION_STATE = "MissionState";
  static constexpr std::string_view GOT_MISSION_PRIZE = "GotMissionPrize";
  static constexpr std::string_view CLAIMED_MISSION = "ClaimedMission";
  static constexpr std::string_view LAST_REWARD_DAY = "LastRewardDay";

  // Invites, friends and teams.
  static constexpr std::string_view INVITE_FRIEND_LINK = "InviteFriendLink";
  static constexpr std::string_view INVITED_BY_ID = "InvitedByID";
  static constexpr std::string_view INVITED_BY_NAME = "InvitedByName";
  static constexpr std::string_view INVITED_FINISHED_TUTORIAL = "InvitedFinishedTutorial";
  static constexpr std::string_view INVITES_COUNT = "InvitesCount";
  static constexpr std::string_view INVITES_REWARDED_COUNT = "InvitesRewardedCount";
  static constexpr std::string_view SUGGESTED_INVITE = "SuggestedInvite";
  static constexpr std::string_view BOARD_CHALLENGE_DAILY = "BoardChallengeDaily";
  static constexpr std::string_view CHALLENGE_DAILY = "ChallengeDaily";
  static constexpr std::string_view CHALLENGE_WEEKLY = "ChallengeWeekly";
  static constexpr std::string_view TEAM = "Team";
  static constexpr std::string_view LAST_BATTLE_ID = "LastBattleID";
  static constexpr std::string_view LAST_TEAM_BATTLE_SUB_PANEL = "LastTeamBattleSubPanel";

  // Settings.
  static constexpr std::string_view SOUND = "Sound";
  static constexpr std::string_view MUSIC = "Music";
  static constexpr std::string_view RECORD_GIF = "RecordGif";
  static constexpr std::string_view GHOST = "Ghost";
  static constexpr std::string_view TRANSPARENCY = "Transparency";
  static constexpr std::string_view SHOW_PLAYER_NAMES = "ShowPlayerNames";
  static constexpr std::string_view SHOW_HANDS = "ShowHands";
  static constexpr std::string_view PRIVACY_POLICY_AGREED = "PrivacyPolicyAgreedV4";

  // Menu tutorials and prompts.
  static constexpr std::string_view MENU_TUTORIAL_STATE = "MenuTutorialState";
  static constexpr std::string_view TUTORIAL_FIRST_BUY = "TutorialFirstBuy";
  static constexpr std::string_view LAST_PANEL_BUTTON = "LastPanelButton";
  static constexpr std::string_view ALREADY_RATED = "AlreadyRated";
  static constexpr std::string_view RATED_APP_ON_STORE = "RatedAppOnStore";
  // The store orders already paid out as gems, one id a line (the newest kept).
  static constexpr std::string_view STORE_CREDITED_ORDERS = "StoreCreditedOrders";

  // Retention and ads.
  static constexpr std::string_view FIRST_TIME_RECORDED = "FirstTimeRecorded";
  static constexpr std::string_view SENT_EVENT_D1_RETENTION = "SentEventD1Retention";
  static constexpr std::string_view SENT_EVENT_D7_RETENTION = "SentEventD7Retention";
  static constexpr std::string_view SENT_EVENT_D30_RETENTION = "SentEventD30Retention";
  static constexpr std::string_view LAST_AD_SECONDS = "LastAdSeconds";
  // A rewarded ad's payout between its reward event and the menu that pays it (1 while one
  // waits), so that a game stopped in between pays it on the next run, once.
  static constexpr std::string_view PENDING_AD_REWARD = "PendingAdReward";
  static constexpr std::string_view PENDING_AD_COINS = "PendingAdCoins";
  static constexpr std::string_view PENDING_AD_GEMS = "PendingAdGems";
  // What the reward dialog still has to pay (a mission prize, an ad's payout).
  static constexpr std::string_view REWARD_WAITING_COINS = "RewardWaitingCoins";
  static constexpr std::string_view REWARD_WAITING_GEMS = "RewardWaitingGems";

 private:
  static std::string Numbered(std::string_view prefix, int n) {
    return std::string(prefix) + std::to_string(n);
  }
};

// Defaults that several readers share. Where readers differ, each names its own.
struct PrefDefaults {
  static constexpr int LEAGUE = 1;
  static constexpr int ELO_RATING = 1500;
  static constexpr int LAST_LEVEL = 1;
  static constexpr int LEVEL_JUMP = 6;
  static constexpr int CURRENT_HAND = 1;
  static constexpr int SOUND = 1;
  static constexpr int MUSIC = 1;
  static constexpr int RECORD_GIF = 1;
  static constexpr int GHOST = 1;
  static constexpr int TRANSPARENCY = 1;
  static constexpr int SHOW_PLAYER_NAMES = 1;
  static constexpr int SHOW_HANDS = 1;
  static constexpr int BOARD_CHALLENGE_DAILY = 1;
  static constexpr std::string_view TEAM = "No Team";
  static constexpr std::string_view LAST_PANEL_BUTTON = "ArenaButton";
  static constexpr std::string_view LAST_TEAM_BATTLE_SUB_PANEL = "Rank";
  // Rope 0 comes with one token, so it is owned at level 1 from the first start.
  static constexpr int RopeTokens(int rope) { return rope == 0 ? 1 : 0; }
};

}  // namespace vantrel
