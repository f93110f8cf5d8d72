"""The main menu's friends and teams tabs, their pop-ups and their row prefabs.

Imported by menu_scene.py, which writes them into assets/scenes/MainMenuScene.json; the rows
are prefabs (assets/prefabs/) the scroll lists copy as they need. The object names are the ones
FriendsPanelScript, TeamPanelScript and TeamInfoSubMenuScript look up.
"""
import json
import os

from menu_scene import (BOARD, GOLD, GREEN, LIGHT, MENU, RED, ROOT, ROW, board, button, call,
                        field, icon_button, image, label, obj, popup, rt, text, title)

FRIENDS = "/Panels/FriendsPanel/Board"
TEAMS = "/Panels/TeamPanel/Board"
TEAM_INFO = "/SubMenus/TeamInfo/Board"
SWITCH_ON = "UI/Menu/switch_on"
SWITCH_OFF = "UI/Menu/switch_off"


def friends_call(method):
    return call(method, FRIENDS, "FriendsPanelScript")


def teams_call(method, argument=None):
    return call(method, TEAMS, "TeamPanelScript", argument)


def info_call(method):
    return call(method, TEAM_INFO, "TeamInfoSubMenuScript")


def scroll_list(name, pos, size, prefab, row_height, anchor=(0.5, 0.5), pivot=None):
    """A masked list whose rows are copies of a prefab, placed as the two hidden rows show."""
    return obj(name, [rt(anchor, pos, size, pivot), image(ROW, sliced=True, touches=True,
                                                          color="#ffffff80"),
                      {"type": "ScrollRect", "content": "Viewport/Content"},
                      {"type": "ScrollListScript", "row_prefab": prefab}], [
        obj("Viewport", [rt(stretch=True), {"type": "Mask", "show_mask_graphic": False},
                         image(color="#ffffff01", touches=True)], [
            obj("Content", [{"type": "RectTransform", "anchor_min": [0, 1], "anchor_max": [1, 1],
                             "pivot": [0.5, 1], "anchored_position": [0, 0],
                             "size_delta": [0, size[1]]}], [
                obj("RowObject1", [rt((0.5, 1), (0, -12 - row_height / 2),
                                      (size[0] - 40, row_height))]),
                obj("RowObject2", [rt((0.5, 1), (0, -12 - row_height * 1.5 - 8),
                                      (size[0] - 40, row_height))]),
            ])])])


def loading(name="Loading", pos=(0, 0), message="Loading..."):
    return obj(name, [rt((0.5, 0.5), pos, (800, 200))], [
        obj("Text", [rt(stretch=True), text(message, 40, LIGHT, outline=2, wrap=True)])])


# Friends.

def friends_panel():
    daily = obj("Daily", [rt(stretch=True)], [
        obj("Scoreboard", [rt((0, 0.5), (40, -20), (860, 350), pivot=(0, 0.5))], [
            scroll_list("ScrollView", (0, 0), (860, 350), "ScoreboardRow", 86,
                        anchor=(0.5, 0.5))]),
        obj("PlayLevel", [rt((1, 1), (-40, -140), (520, 360), pivot=(1, 1))], [
            obj("LevelPreview", [rt((0.5, 1), (0, -4), (300, 170), pivot=(0.5, 1)),
                                 image("UI/Menu/level_card", preserve_aspect=True)]),
            label("LevelName", "", 38, (0.5, 1), (0, -202), (480, 52), GOLD),
            button("PlayButton", "RACE!", (0, -226), (320, 82), [friends_call("PlayChallenge")],
                   anchor=(0.5, 1), pivot=(0.5, 1), word_size=46),
        ]),
        obj("TimeLeft", [rt((1, 0), (-40, 20), (520, 96), pivot=(1, 0))], [
            label("Label", "Time left", 30, (0.5, 1), (0, -20), (500, 40), LIGHT),
            label("TimeLeft", "", 40, (0.5, 0), (0, 22), (500, 52), "#ffffff"),
        ]),
        label("FinalStandings", "FINAL STANDINGS", 40, (1, 0), (-300, 112), (520, 60), GOLD),
        loading(),
    ])
    return obj("FriendsPanel", [rt(stretch=True), {"type": "CanvasGroup", "alpha": 0},
                                {"type": "Animator", "triggers": ["In"], "unscaled_time": True},
                                {"type": "PanelAlphaScript"}], [
        board("Board", (0, 0), (1520, 590), extra=[
            {"type": "FriendsPanelScript", "_on_button_image": SWITCH_ON,
             "_off_button_image": SWITCH_OFF}], children=[
            title("FRIENDS", 24, 560),
            daily,
            button("DailyButton", "DAILY", (-560 + 240, -90), (300, 76),
                   [friends_call("ChangeChallengeTypeDaily")], look=SWITCH_ON, anchor=(0.5, 1),
                   word_size=34),
            button("WeeklyButton", "WEEKLY", (-560 + 560, -90), (300, 76),
                   [friends_call("ChangeChallengeTypeWeekly")], look=SWITCH_OFF,
                   anchor=(0.5, 1), word_size=34),
            button("SendFriendLinkButton", "ADD FRIEND", (-40, -90), (320, 76),
                   [friends_call("SendFriendLink")], look=ROW, anchor=(1, 1), pivot=(1, 0.5),
                   word_size=34),
            button("NextChallengeButton", "NEXT", (-300, 52), (300, 72),
                   [friends_call("NextChallengeButton")], anchor=(1, 0), word_size=38,
                   active=False),
            button("Done", "Done", (40, 16), (240, 80), [call("DoneClicked")], look=RED,
                   anchor=(0, 0), pivot=(0, 0), word_size=36),
        ])], active=False)


def scoreboard_row():
    return obj("ScoreboardRow", [rt((0.5, 1), (0, 0), (820, 86)), image(ROW, sliced=True)], [
        label("PlaceText", "1.", 36, (0, 0.5), (50, 0), (80, 60), GOLD),
        obj("PlayerIcon", [rt((0, 0.5), (130, 0), (70, 70)),
                           image("character10/idle/animation1", preserve_aspect=True)]),
        obj("PlayerName", [rt((0, 0.5), (185, 0), (380, 60), pivot=(0, 0.5)),
                           text("", 34, "#ffffff", "Left")]),
        label("ScoreText", "--", 36, (1, 0.5), (-170, 0), (200, 60), "#ffffff"),
        obj("League", [rt((1, 0.5), (-50, 0), (64, 64)), image("League1", preserve_aspect=True)]),
    ])


# Teams.

def team_panel():
    rank = obj("RankPanel", [rt(stretch=True)], [
        loading(),
        obj("Ready", [rt(stretch=True)], [
            scroll_list("TeamsListScrollView", (0, -15), (1100, 340), "TeamRow", 86),
            label("Empty", "No team yet: found the first one!", 38, (0.5, 0.5), (0, -15),
                  (900, 60), LIGHT),
            button("CreateTeamButton", "CREATE TEAM", (0, 16), (380, 84),
                   [call("ClickedCreateTeamMenu")], anchor=(0.5, 0), pivot=(0.5, 0),
                   word_size=36),
        ], active=False),
    ])
    def team_box(name, x, caption):
        return obj(name, [rt((0.5, 1), (x, -180), (440, 96))], [
            obj("Back", [rt(stretch=True), image(ROW, sliced=True)]),
            label("TeamName", caption, 34, (0.5, 1), (0, -26), (420, 46), "#ffffff"),
            obj("Star", [rt((0.5, 0), (-40, 26), (42, 42)), image("UI/Race/star")]),
            obj("Score", [rt((0.5, 0), (-8, 26), (160, 46), pivot=(0, 0.5)),
                          text("0", 36, GOLD, "Left")]),
        ])
    ready = obj("Ready", [rt(stretch=True)], [
        team_box("RaceTeam1", -360, "Your team"),
        label("Versus", "VS", 48, (0.5, 1), (0, -180), (120, 64), GOLD),
        team_box("RaceTeam2", 360, ""),
        obj("UnknownRaceTeam2", [rt((0.5, 1), (360, -180), (440, 96))], [
            obj("Back", [rt(stretch=True), image(ROW, sliced=True)]),
            label("Text", "?", 72, (0.5, 0.5), (0, 0), (200, 100), LIGHT)]),
        label("TimeLeft", "", 30, (0.5, 1), (0, -252), (600, 40), LIGHT),
        label("BattleSearch", "Looking for an opponent team...", 36, (0.5, 0), (0, 60),
              (900, 60), GOLD),
        scroll_list("PlayersScrollList", (0, -80), (1000, 200), "TeamBattlePlayerRow", 76,
                    anchor=(0.5, 0.5)),
        button("NextBattleButton", "FIND BATTLE", (0, 16), (440, 90),
               [teams_call("NextBattleButtonClicked")], anchor=(0.5, 0), pivot=(0.5, 0),
               word_size=38),
        button("RaceBattleButton", "RACE!", (0, 16), (380, 90),
               [teams_call("RaceBattleButtonClicked")], anchor=(0.5, 0), pivot=(0.5, 0),
               word_size=50),
        button("RaceEndedButton", "CLOSE BATTLE", (0, 16), (440, 90),
               [teams_call("RaceEndedButtonClicked")], anchor=(0.5, 0), pivot=(0.5, 0),
               word_size=38),
    ], active=False)
    race = obj("RacePanel", [rt(stretch=True)], [
        loading(),
        ready,
        obj("NoTeam", [rt(stretch=True)], [
            label("Text", "Join a team from the ranking, or create your own, to fight team "
                  "battles.", 40, (0.5, 0.5), (0, 40), (1000, 160), LIGHT, wrap=True, outline=2),
            button("CreateTeamButton", "CREATE TEAM", (0, 60), (380, 90),
                   [call("ClickedCreateTeamMenu")], anchor=(0.5, 0), pivot=(0.5, 0),
                   word_size=36),
        ], active=False),
    ], active=False)
    locked = obj("LockedPanel", [rt(stretch=True)], [
        obj("League", [rt((0.5, 0.5), (0, 80), (180, 180)), image("League7", preserve_aspect=True)]),
        label("Text", "Teams open at league 7.\nWin races to get there!", 44, (0.5, 0.5),
              (0, -90), (900, 140), LIGHT, wrap=True, outline=2),
    ], active=False)

    def sub_button(name, word, x, method):
        return obj(name, [rt((0.5, 1), (x, -90), (300, 76)),
                          {"type": "Animator", "triggers": ["Pressed", "Normal", "PopAndBack"],
                           "unscaled_time": True},
                          {"type": "ButtonScript", "_function": [teams_call(method)]}], [
            obj("Image", [rt(stretch=True), image(SWITCH_ON, sliced=True, touches=True)]),
            obj("Text", [rt(stretch=True), text(word, 34, "#ffffff")])])
    return obj("TeamPanel", [rt(stretch=True), {"type": "CanvasGroup", "alpha": 0},
                             {"type": "Animator", "triggers": ["In"], "unscaled_time": True},
                             {"type": "PanelAlphaScript"}], [
        board("Board", (0, 0), (1520, 590), extra=[
            {"type": "TeamPanelScript", "_sub_panel_on": SWITCH_ON,
             "_sub_panel_off": SWITCH_OFF}], children=[
            title("TEAMS", 24, 560),
            obj("SubPanels", [rt(stretch=True)], [rank, race, locked]),
            obj("SubPanelsButtons", [rt(stretch=True)], [
                sub_button("RankPanelButton", "RANKING", -170, "ClickedRankSubPanel"),
                sub_button("RacePanelButton", "BATTLE", 170, "ClickedRaceSubPanel"),
            ]),
            button("Done", "Done", (-40, 16), (240, 80), [call("DoneClicked")], look=RED,
                   anchor=(1, 0), pivot=(1, 0), word_size=36),
        ])], active=False)


def team_row():
    return obj("TeamRow", [rt((0.5, 1), (0, 0), (1060, 86)), {"type": "TeamInfoProperties"}], [
        obj("Button", [rt(stretch=True), image(ROW, sliced=True, touches=True),
                       {"type": "TeamInfoButtonScript"}], [
            label("TeamRank", "1. ", 36, (0, 0.5), (60, 0), (100, 60), GOLD),
            obj("TeamName", [rt((0, 0.5), (120, 0), (640, 60), pivot=(0, 0.5)),
                             text("", 36, "#ffffff", "Left")]),
            obj("Trophy", [rt((1, 0.5), (-200, 0), (56, 56)), image("UI/Race/trophy")]),
            label("TeamTrophies", "0", 36, (1, 0.5), (-90, 0), (150, 60), "#ffffff", "Left"),
        ])])


def member_row():
    return obj("TeamMemberRow", [rt((0.5, 1), (0, 0), (760, 76))], [
        obj("Button", [rt(stretch=True), image(ROW, sliced=True)], [
            obj("PlayerRankName", [rt((0, 0.5), (280, 0), (480, 56)),
                                   text("", 32, "#ffffff", "Left")]),
            label("PlayerTrophies", "0", 32, (1, 0.5), (-150, 0), (140, 56), GOLD),
            obj("League", [rt((1, 0.5), (-50, 0), (60, 60)),
                           image("League1", preserve_aspect=True)]),
        ])])


def battle_player_row():
    return obj("TeamBattlePlayerRow", [rt((0.5, 1), (0, 0), (960, 76))], [
        obj("Button", [rt(stretch=True)], [
            obj("Panel", [rt(stretch=True), image(ROW, sliced=True)]),
            obj("PlayerRankName", [rt((0, 0.5), (330, 0), (600, 56)),
                                   text("", 32, "#ffffff", "Left")]),
            label("PlayerScore", "0", 32, (1, 0.5), (-260, 0), (160, 56), "#ffffff"),
            obj("Star", [rt((1, 0.5), (-140, 0), (44, 44)), image("UI/Race/star")]),
            label("PlayerStars", "0", 32, (1, 0.5), (-60, 0), (100, 56), GOLD),
        ])])


def sub_menus():
    create = popup("CreateTeam", (1000, 560), [
        title("NEW TEAM", 24, 560),
        field("Team name...", 20) | {"name": "TeamNameInputField"},
        field("Description...", 120) | {"name": "TeamDescriptionInputField"},
        button("CreateButton", "", (0, 60), (360, 100), [teams_call("ClickedCreateTeam")],
               anchor=(0.5, 0), pivot=(0.5, 0), children=[
                   obj("Diamond", [rt((0, 0.5), (70, 0), (60, 60)), image("diamond")]),
                   obj("CostText", [rt((0.5, 0.5), (30, 0), (200, 80)), text("50", 44,
                                                                           "#ffffff")])]),
        loading("Loading", (0, 0), "Creating your team...") | {"active": False},
    ], trigger="PopupDrop")
    board_kids = create["children"][0]["children"]
    board_kids[1]["components"][0]["anchored_position"] = [0, 100]
    board_kids[2]["components"][0]["anchored_position"] = [0, -20]
    board_kids.append(icon_button("Close", "UI/Menu/close", (-10, -10), (90, 90),
                                  [teams_call("CloseCreateTeamSubMenu")], anchor=(1, 1)))
    info = popup("TeamInfo", (1100, 740), [
        obj("Ready", [rt(stretch=True)], [
            title("TEAM", 24, 600) | {"name": "TitleRibbon"},
            label("TeamName", "", 48, (0.5, 1), (0, -105), (900, 64), GOLD),
            label("DescriptionText", "", 32, (0.5, 1), (0, -170), (940, 70), LIGHT, wrap=True,
                  outline=2),
            obj("Trophy", [rt((0.5, 1), (-50, -235), (52, 52)), image("UI/Race/trophy")]),
            obj("TeamTrophies", [rt((0.5, 1), (-16, -235), (200, 56), pivot=(0, 0.5)),
                                 text("0", 38, "#ffffff", "Left")]),
            scroll_list("TeamsListScrollView", (0, -45), (800, 300), "TeamMemberRow", 76),
            button("JoinButton", "JOIN", (0, 50), (340, 96), [info_call("JoinTeam")],
                   anchor=(0.5, 0), pivot=(0.5, 0), word_size=42),
        ], active=False),
        loading(),
    ])
    info["children"][0]["components"].append({"type": "TeamInfoSubMenuScript"})
    info["children"][0]["children"].append(
        icon_button("Close", "UI/Menu/close", (-10, -10), (90, 90), [info_call("CloseThisMenu")],
                    anchor=(1, 1)))
    leave = popup("LeaveTeam", (900, 500), [
        title("LEAVE?", 24, 520),
        label("Text", "Leave this team?", 40, (0.5, 0.5), (0, 70), (760, 60), LIGHT),
        label("LeaderText", "You lead it: leaving deletes the team for everybody.", 32,
              (0.5, 0.5), (0, 0), (800, 80), "#ff8a7a", wrap=True, outline=2),
        button("Yes", "Leave", (180, 60), (300, 100), [info_call("LeaveTeamYesClicked")],
               look=RED, anchor=(0.5, 0), word_size=44),
        button("No", "Stay", (-180, 60), (300, 100), [info_call("LeaveTeamNoClicked")],
               anchor=(0.5, 0), word_size=44),
    ], trigger="PopupDrop")
    return [create, info, leave]


def write_prefabs():
    folder = os.path.join(ROOT, "prefabs")
    os.makedirs(folder, exist_ok=True)
    for prefab in (scoreboard_row(), team_row(), member_row(), battle_player_row()):
        with open(os.path.join(folder, prefab["name"] + ".json"), "w") as f:
            json.dump(prefab, f, indent=1)
            f.write("\n")
