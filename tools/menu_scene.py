#!/usr/bin/env python3
"""Writes the main menu's scene file, assets/scenes/MainMenuScene.json.

The menu is laid out for a 1920x1080 reference screen whose interface scales with the screen
(match 0.5), anchored so it holds from 4:3 to 21:9: the league board and chest slots on the
left, the next race's card in the middle, time trials and the bonus run on the right, the tab
bar along the bottom, the wallet and the settings along the top, the popups over everything.
The object names are the ones the menu's code looks up.

    python3 tools/menu_scene.py
"""
import json
import os
import sys

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "assets")

GOLD = "#fac21a"
LIGHT = "#dbe3f7"
OUTLINE = "#0d0f1f"
BOARD = "UI/Race/board"
ROW = "UI/Race/row"
GREEN = "UI/Race/button_green"
RED = "UI/Race/button_red"
MENU = "/Panels"  # the object carrying MainMenuScript
PLAY = "/Panels/PlayPanel"


def rt(anchor=(0.5, 0.5), pos=(0, 0), size=(100, 100), pivot=None, stretch=False):
    if stretch:
        return {"type": "RectTransform", "anchor_min": [0, 0], "anchor_max": [1, 1],
                "size_delta": [0, 0]}
    return {"type": "RectTransform", "anchor_min": list(anchor), "anchor_max": list(anchor),
            "pivot": list(pivot or (0.5, 0.5)), "anchored_position": list(pos),
            "size_delta": list(size)}


def image(sprite=None, sliced=False, color=None, touches=False, **extra):
    c = {"type": "UIImage", "raycast_target": touches}
    if sprite:
        c["sprite"] = sprite
    if sliced:
        c["image_type"] = "Sliced"
    if color:
        c["color"] = color
    c.update(extra)
    return c


def text(t, size, color="#ffffff", align="Center", outline=None, wrap=False):
    c = {"type": "Text", "text": t, "font_size": size, "color": color, "align": align,
         "outline_width": size / 16 if outline is None else outline, "outline_color": OUTLINE}
    if wrap:
        c["wrap"] = True
    return c


def obj(name, comps, children=(), active=True):
    o = {"name": name, "components": list(comps)}
    if children:
        o["children"] = list(children)
    if not active:
        o["active"] = False
    return o


def label(name, t, size, anchor=(0.5, 0.5), pos=(0, 0), box=(400, 60), color="#ffffff",
          align="Center", wrap=False, outline=None):
    return obj(name, [rt(anchor, pos, box), text(t, size, color, align, outline, wrap)])


def call(method, target=MENU, component="MainMenuScript", argument=None):
    c = {"target": target, "component": component, "method": method}
    if argument is not None:
        c["argument"] = argument
    return c


def button(name, word, pos, size, calls, look=GREEN, anchor=(0.5, 0.5), children=(),
           word_size=None, active=True, pivot=None):
    comps = [rt(anchor, pos, size, pivot), image(look, sliced=look in (GREEN, RED, BOARD, ROW,
                                                                         "UI/Menu/switch_on",
                                                                         "UI/Menu/switch_off",
                                                                         "UI/Menu/tab"),
                                                 touches=True),
             {"type": "Animator", "triggers": ["Pressed", "Normal", "PopAndBack"],
              "unscaled_time": True},
             {"type": "ButtonScript", "_function": calls}]
    kids = list(children)
    if word:
        kids.append(obj("Text", [rt(stretch=True),
                                 text(word, word_size or size[1] * 0.4, "#ffffff")]))
    return obj(name, comps, kids, active)


def icon_button(name, sprite, pos, size, calls, anchor=(0.5, 0.5), children=(), pivot=None):
    return obj(name, [rt(anchor, pos, size, pivot), image(sprite, touches=True),
                      {"type": "Animator", "triggers": ["Pressed", "Normal", "PopAndBack"],
                       "unscaled_time": True},
                      {"type": "ButtonScript", "_function": calls}], children)


def board(name, pos, size, children, anchor=(0.5, 0.5), pivot=None, touches=False, extra=()):
    return obj(name, [rt(anchor, pos, size, pivot), image(BOARD, sliced=True, touches=touches),
                      *extra], children)


def title(t, y, width=520, size=54):
    return obj("Title", [rt((0.5, 1), (0, y), (width, 120)), image("UI/Race/ribbon")],
               [obj("Text", [rt((0.5, 0.5), (0, 6), (width - 140, 80)),
                             text(t, size, "#ffffff", outline=4)])])


# The play tab.

def league_board():
    return board("League", (36, -36), (480, 250), [
        obj("League", [rt((0, 0.5), (92, 0), (164, 164)), image("League1"),
                       {"type": "Animator",
                        "triggers": ["PopAndBack", "PopAndBackWeakest"]}]),
        obj("LeagueText", [rt((0, 1), (325, -56), (290, 60)),
                           {"type": "Animator", "triggers": ["PopAndBack"]}],
            [label("LeagueText", "Bronze 1", 46, box=(290, 60), color=GOLD, align="Left")]),
        label("PlayerName", "", 34, (0, 1), (325, -110), (290, 50), LIGHT, "Left"),
        obj("Bar", [rt((0, 0), (325, 58), (280, 54)), image("UI/Menu/bar_back", sliced=True)], [
            obj("BarMask", [rt(stretch=True),
                            image("UI/Menu/bar_fill", fill_method="Horizontal",
                                  image_type="Filled", fill_amount=0.1)]),
        ]),
        obj("TrophyIcon", [rt((0, 0), (190, 58), (72, 72)), image("UI/Race/trophy")]),
        label("LeagueRatingText", "0/100", 34, (0, 0), (330, 58), (260, 54)),
    ], anchor=(0, 1), pivot=(0, 1),
        extra=[{"type": "Animator", "triggers": ["PopAndBackWeak"]}])


def chest_slots():
    slots = []
    for i in range(4):
        x = -115 if i % 2 == 0 else 115
        y = 95 if i < 2 else -95
        slots.append(obj(f"MenuLootBox{i}", [rt((0.5, 0.5), (x, y), (220, 176)),
                                              image(ROW, sliced=True, touches=True),
                                              {"type": "Animator",
                                               "triggers": ["Pressed", "Normal", "PopAndBack"],
                                               "unscaled_time": True},
                                              {"type": "ButtonScript", "_function": [
                                                  call("ChestClicked", PLAY, "PlayMenuScript",
                                                       i)]}], [
            label("Empty", "Empty slot", 30, box=(200, 50), color="#8f9bbd", outline=2),
            obj("Locked", [rt(stretch=True)], [
                obj("Box", [rt((0.5, 0.5), (0, 14), (120, 105)), image("UI/Menu/chest",
                                                                       preserve_aspect=True)]),
                label("Name", "", 24, (0.5, 1), (0, -16), (210, 32), LIGHT, outline=2),
                label("State", "", 28, (0.5, 0), (0, 22), (210, 36), GOLD, outline=2),
            ], active=False),
            obj("Effects", [rt((0.5, 0.5), (0, 0), (220, 220)), image("Effects/ring"),
                            {"type": "Animator", "triggers": ["Explode", "Pop"]}], active=False),
            obj("HandClick", [rt((0.5, 0.5), (70, -60), (110, 110)), image("Race/hint_hand"),
                              {"type": "Animator", "controller": "HintHand"}], active=False),
        ]))
    return board("LootBoxes", (36, -310), (480, 420), slots, anchor=(0, 1), pivot=(0, 1))


def level_card(name, active=True):
    return board(name, (0, 20), (580, 540), [
        title("NEXT RACE", 54),
        obj("PlayLevel", [rt(stretch=True)], [
            obj("LevelPreview", [rt((0.5, 1), (0, -205), (510, 290)),
                                 image("UI/Menu/level_card", preserve_aspect=False)]),
            label("LevelName", "", 44, (0.5, 0), (0, 158), (540, 60), GOLD),
            # Shown while the game has no backend: a rated race then has no opponents.
            obj("Offline", [rt((0.5, 1), (0, -126), (300, 56)), image(RED, sliced=True)], [
                obj("Text", [rt(stretch=True), text("Offline", 34, "#ffffff", outline=2)])],
                active=False),
            # The player's racer in world space, swinging beside the button on the selected
            # rope, which hangs from the picture's foot, and reaching for the finger: a camera's
            # picture of its own small stage. Before the button, so the button stays in front
            # of a reaching arm.
            obj("Racer", [rt((0, 0), (4, 8), (160, 180), pivot=(0, 0)),
                          image(color="#ffffff00"),
                          {"type": "MenuStageScript", "_view_height": 2.0,
                           "_stage_position": [1000, 0], "_world_name": "PlayWorld"}]),
            button("Play", "PLAY", (40, 72), (360, 104),
                   [call("PlayOnlineButtonClicked", PLAY, "PlayMenuScript")],
                   anchor=(0.5, 0), word_size=52),
            obj("HandClick", [rt((0.5, 0), (190, 20), (120, 120)), image("Race/hint_hand"),
                              {"type": "Animator", "controller": "HintHand"}], active=False),
        ]),
        obj("Shine", [rt((0.5, 0.5), (0, 60), (640, 640)), image("Effects/ring",
                                                                 color="#fff3c480")],
            active=False),
        obj("Confetti", [rt((0.5, 1), (0, 0), (540, 200)), image("Effects/spark")],
            active=False),
        obj("LevelUnlockedText", [rt((0.5, 1), (0, -118), (540, 56)),
                                  text("New level unlocked!", 40, GOLD)], active=False),
    ], extra=[{"type": "Animator", "triggers": ["Pop"]}]) | ({} if active else {"active": False})


def previous_card():
    return board("PreviousLevel", (0, 20), (580, 540), [
        title("LAST RACE", 54),
        obj("Image", [rt((0.5, 1), (0, -205), (510, 290)), image("UI/Menu/level_card")]),
        label("LevelName", "", 44, (0.5, 0), (0, 158), (540, 60), GOLD),
    ]) | {"active": False}


def modes_board():
    # The time trials have a tab of their own; this opens it.
    to_time_trials = {"target": "/Panels/MainButtons/TimeTrialButton",
                      "component": "MainButtonsScript", "method": "Pressed", "argument": False}
    return board("Modes", (-36, 20), (380, 560), [
        label("Header", "Time trial", 44, (0.5, 1), (0, -50), (340, 60), GOLD),
        label("Body", "Race your own best runs", 28, (0.5, 1), (0, -108), (340, 40), LIGHT,
              outline=2),
        button("TimeTrialButton", "LEVELS", (0, -190), (300, 84), [to_time_trials],
               anchor=(0.5, 1), word_size=38),
        label("BonusHeader", "Bonus run", 40, (0.5, 0), (0, 262), (340, 56), GOLD),
        button("BonusButton", "COINS!", (0, 186), (300, 84), [call("BonusRaceClicked")],
               anchor=(0.5, 0), word_size=38),
        obj("Rope", [rt((0.5, 0), (0, 76), (320, 100))], [
            label("Label", "Rope", 30, (0, 0.5), (90, 24), (180, 40), LIGHT, "Left"),
            # The rope's tokens towards its next upgrade.
            obj("TokenBar", [rt((0, 0.5), (95, -22), (170, 40)), {"type": "TokenBarScript"}], [
                obj("TokenRegularButton", [rt(stretch=True), image("UI/Menu/bar_back",
                                                                   sliced=True)], [
                    obj("Mask", [rt((0, 0.5), (0, 0), (170, 40), pivot=(0, 0.5)),
                                 {"type": "Mask", "show_mask_graphic": False},
                                 image(color="#ffffff")], [
                        obj("Fill", [rt((0, 0.5), (0, 0), (170, 40), pivot=(0, 0.5)),
                                     image("UI/Menu/bar_fill")])])]),
                obj("TokenUpgradeButton", [rt(stretch=True), image(GREEN, sliced=True)],
                    active=False),
                obj("TokensText", [rt(stretch=True), text("1/5", 26, "#ffffff", outline=2)]),
            ]),
            obj("RopeContainer", [rt((1, 0.5), (-70, 0), (100, 100))], [
                obj("RopeDisplay", [rt(stretch=True), image("Rope0/rope0display",
                                                            preserve_aspect=True)])])]),
    ], anchor=(1, 0.5), pivot=(1, 0.5))


def mission_badge():
    # The day's mission at the top, beside the league board: its wins so far, or the time to the
    # next one. Compact, so it stays clear of the next race's ribbon on every screen shape.
    badge = obj("Mission", [rt(stretch=True), image(BOARD, sliced=True, touches=True),
                            {"type": "Animator", "triggers": ["Pressed", "Normal", "PopAndBack"],
                             "unscaled_time": True},
                            {"type": "ButtonScript", "_function": [call("MissionClicked")]}], [
        obj("Shine", [rt((0.5, 0.5), (0, 0), (180, 180)),
                      image("Effects/ring", color="#fff3c4c0")], active=False),
        obj("Star", [rt((0, 1), (40, -30), (46, 46)), image("UI/Race/star")]),
        label("Title", "MISSION", 24, (0.5, 1), (18, -30), (130, 30), LIGHT, outline=2),
        # The wins so far, or the time to the next mission: the badge's whole width.
        label("RacesProgressText", "0/3", 30, (0.5, 0), (0, 30), (190, 40), GOLD, outline=3),
    ], active=False)
    hand = obj("HandClick", [rt((1, 0), (-10, -30), (100, 100)), image("Race/hint_hand"),
                             {"type": "Animator", "controller": "HintHand"}], active=False)
    bubble = obj("MissionExplain", [rt((0, 0), (0, -60), (540, 84), pivot=(0, 0.5)),
                                    image(BOARD, sliced=True),
                                    {"type": "Animator", "triggers": ["Pop"],
                                     "unscaled_time": True}], [
        obj("Text", [rt(stretch=True), text("", 30, "#ffffff", outline=2)])], active=False)
    return obj("Mission", [rt((0, 1), (536, -30), (200, 100), pivot=(0, 1))],
               [badge, hand, bubble])


def play_panel():
    return obj("PlayPanel", [rt(stretch=True), {"type": "CanvasGroup"},
                             {"type": "Animator", "triggers": ["In"], "unscaled_time": True},
                             {"type": "PanelAlphaScript"}, {"type": "PlayMenuScript"}], [
        league_board(), chest_slots(), level_card("NextLevel"), previous_card(), modes_board(),
        free_chests_button(), mission_badge()])


# The time-trial tab: every catalogue level as a card, and the endless run beside them.
# In the order they open: by the league each needs, then by number.
TIME_TRIAL_LEVELS = [2, 3, 4, 5, 16, 17, 7, 8, 9, 10, 11, 12, 13, 14, 15]
CARD_W, CARD_H = 206, 148
COLUMNS = 5


def time_trial_card(level, i):
    column, row = i % COLUMNS, i // COLUMNS
    x = (column - (COLUMNS - 1) / 2) * (CARD_W + 8)
    y = -row * (CARD_H + 8)
    return obj(f"Level{level}", [
        rt((0.5, 1), (x, y), (CARD_W, CARD_H), pivot=(0.5, 1)),
        image(ROW, sliced=True, touches=True),
        {"type": "Animator", "triggers": ["Pressed", "Normal", "Highlighted"],
         "unscaled_time": True},
        {"type": "PlayGameButtonScript", "_game_mode": 1, "_level": level}], [
        obj("Image", [rt((0.5, 1), (0, -8), (178, 100), pivot=(0.5, 1)),
                      image("UI/Menu/level_card")]),
        # The best time sits on the picture's foot, the lock and its league over the picture.
        label("BestTime", "", 20, (0.5, 1), (0, -92), (178, 26), GOLD, outline=3)
        | {"active": False},
        obj("Lock", [rt((0.5, 1), (0, -14), (48, 48), pivot=(0.5, 1)), image("UI/Menu/lock"),
                     {"type": "Animator", "triggers": ["PopAndBackWeak"],
                      "unscaled_time": True}], active=False),
        label("LockText", "", 18, (0.5, 1), (0, -84), (198, 44), "#ffffff", wrap=True,
              outline=2) | {"active": False},
        label("LevelName", "", 23, (0.5, 0), (0, 22), (200, 30), "#ffffff", outline=2),
    ])


def time_trial_panel():
    rows = (len(TIME_TRIAL_LEVELS) + COLUMNS - 1) // COLUMNS
    height = rows * (CARD_H + 8) - 8
    cards = [time_trial_card(level, i) for i, level in enumerate(TIME_TRIAL_LEVELS)]
    trials = board("TimeTrial", (-250, -10), (1120, height + 96), [
        title("TIME TRIAL", 0, 520),
        obj("ScrollView", [rt((0.5, 1), (0, -66), (1090, height + 12), pivot=(0.5, 1)),
                           {"type": "Mask", "show_mask_graphic": False},
                           image(color="#ffffff"),
                           {"type": "ScrollRect", "content": "Content", "horizontal": False}], [
            obj("Content", [rt((0.5, 1), (0, -4), (1090, height), pivot=(0.5, 1))], cards)]),
    ], extra=[{"type": "TimeTrialScript"}])
    # Shorter than the time-trial board by the room "MAKE A MAP" takes below it.
    endless = endless_board((590, 50), height - 24)
    # Any picture becomes a level of its own, raced against the clock like these.
    make_map = button("MakeMapButton", "MAKE A MAP", (590, -(height + 96) / 2 + 36), (400, 92),
                      [call("MakeMapClicked")], word_size=40)
    return obj("TimeTrialPanel", [rt(stretch=True), {"type": "CanvasGroup", "alpha": 0},
                                  {"type": "Animator", "triggers": ["In"],
                                   "unscaled_time": True},
                                  {"type": "PanelAlphaScript"}],
               [trials, endless, make_map], active=False)


def soon_panel(name, heading, body, done="DoneClicked", extra_children=()):
    return obj(name, [rt(stretch=True), {"type": "CanvasGroup", "alpha": 0},
                      {"type": "Animator", "triggers": ["In"], "unscaled_time": True},
                      {"type": "PanelAlphaScript"}], [
        board("Board", (0, 10), (1000, 580), [
            title(heading, 54, 620),
            label("ComingSoon", "Coming soon", 64, (0.5, 0.5), (0, 90), (900, 90), GOLD),
            label("Body", body, 36, (0.5, 0.5), (0, -20), (860, 140), LIGHT, wrap=True,
                  outline=2),
            *extra_children,
            button("Done", "Done", (0, 80), (300, 96), [call(done)], anchor=(0.5, 0),
                   word_size=40),
        ])], active=False)


ENDLESS = "/Panels/TimeTrialPanel/Endless"  # the object carrying EndlessScript
# Each endless map's pull: its gravity.
ENDLESS_MAPS = [(1, "Normal gravity"), (2, "Low gravity"), (3, "No gravity"),
                (4, "Heavy gravity")]


def endless_board(pos, height):
    """The trials tab's endless maps, one above the other: each open, locked until a prestige
    level, or for sale; a tap races an open map and offers a map for sale."""
    def entry(level, info, y):
        return obj(f"EndlessLevel{level}", [
            rt((0.5, 1), (0, y), (410, 84), pivot=(0.5, 1)),
            image(ROW, sliced=True, touches=True),
            {"type": "Animator", "triggers": ["Pressed", "Normal", "Highlighted"],
             "unscaled_time": True},
            {"type": "PlayGameButtonScript", "_game_mode": 3, "_level": level}], [
            obj("Image", [rt((0, 0.5), (74, 0), (128, 72)), image("level2preview")]),
            obj("Lock", [rt((0, 0.5), (74, 0), (48, 48)), image("UI/Menu/lock")], active=False),
            label("LevelName", "", 30, (0, 1), (274, -20), (240, 36), GOLD),
            label("Info", info, 20, (0, 1), (274, -46), (240, 24), LIGHT, outline=2),
            label("LockText", "", 20, (0, 0.5), (274, 0), (250, 64), LIGHT, wrap=True,
                  outline=2) | {"active": False},
            label("Best", "", 22, (0, 0), (274, 13), (240, 24), "#ffffff", outline=2)
            | {"active": False},
            obj("BuyLevel", [rt((0, 0), (274, 6), (180, 40), pivot=(0.5, 0)),
                             image(GREEN, sliced=True)], [
                obj("Coin", [rt((0, 0.5), (28, 0), (30, 30)), image("coin_basic")]),
                label("MoneyText", "", 24, (0, 0.5), (104, 0), (130, 34), "#ffffff"),
            ], active=False),
        ])
    return board("Endless", pos, (440, height), [
        title("ENDLESS", 0, 380, 48),
        obj("ScrollView", [rt((0.5, 1), (0, -64), (410, height - 72), pivot=(0.5, 1))], [
            obj("Content", [rt(stretch=True)],
                [entry(level, info, -i * 90) for i, (level, info) in
                 enumerate(ENDLESS_MAPS)])]),
    ], extra=[{"type": "EndlessScript"}])


TABS = [("ArenaButton", "PlayPanel", "Arena", "arena"),
        ("SkinsButton", "SkinsPanel", "Skins", "skins"),
        ("RopesButton", "RopesPanel", "Ropes", "ropes"),
        ("ShopButton", "ShopPanel", "Shop", "shop"),
        ("TimeTrialButton", "TimeTrialPanel", "Trials", "timetrial"),
        ("FriendsButton", "FriendsPanel", "Friends", "friends"),
        ("TeamButton", "TeamPanel", "Teams", "team")]


def tab_bar():
    tabs = []
    width = 168
    x0 = -(len(TABS) - 1) * width / 2
    for i, (name, panel, word, icon) in enumerate(TABS):
        tabs.append(obj(name, [rt((0.5, 0.5), (x0 + i * width, 0), (156, 150)),
                               image("UI/Menu/tab", sliced=True, touches=True),
                               {"type": "MainButtonsScript", "_panel": f"/Panels/{panel}"}], [
            obj("Selected", [rt(stretch=True), image("UI/Menu/tab_selected", sliced=True)],
                active=False),
            obj("Scale", [rt((0.5, 1), (0, -56), (96, 96))], [
                obj("Icon", [rt(stretch=True), image(f"UI/Menu/tab_{icon}")])]),
            obj("Text", [rt((0.5, 0), (0, 24), (156, 40)), text(word, 28, "#ffffff")]),
        ]))
    # The rope selection before a race and the celebration of an upgrade: tabs without a button
    # of their own on the bar.
    tabs.append(obj("RopesButtonO", [rt((0.5, 0.5), (0, 0), (10, 10)),
                                     {"type": "MainButtonsScript", "_panel": "/Panels/RopesPanel"}],
                    active=False))
    tabs.append(obj("RopeUpgradeButton", [rt((0.5, 0.5), (0, 0), (10, 10)),
                                          {"type": "MainButtonsScript",
                                           "_panel": "/Panels/UpgradeRopePanel"}], active=False))
    tabs.append(loot_tab())
    # The bar fades while a full-screen tab (the chest opening) is shown.
    return obj("MainButtons", [rt((0.5, 0), (0, 16), (len(TABS) * width + 20, 160),
                                  pivot=(0.5, 0)), {"type": "CanvasGroup"}], tabs)


def panels():
    import menu_scene_shop as shop
    soon = "arrives with a later update of the game. Until then, race in the Arena!"
    return obj("Panels", [{"type": "Canvas", "reference_resolution": [1920, 1080],
                           "sort_order": 10},
                          {"type": "MainMenuScript"}, {"type": "AudioSource", "loop": True}], [
        obj("Background", [rt(stretch=True), image("UI/Menu/backdrop", cover_aspect=True)]),
        play_panel(),
        shop.ropes_panel(),
        shop.skins_panel(),
        shop.upgrade_rope_panel(),
        shop.shop_panel(),
        time_trial_panel(),
        menu_social.friends_panel(),
        menu_social.team_panel(),
        loot_panel(),
        tab_bar(),
    ])


def wallet_and_buttons():
    trophies = [obj(f"Trophy{i}", [rt((0.5, 0.5), (0, 0), (80, 80)), image("UI/Race/trophy"),
                                   {"type": "FlyingIconScript"}], active=False) for i in range(8)]
    return obj("MainMenuButtons", [{"type": "Canvas", "reference_resolution": [1920, 1080],
                                    "sort_order": 20}, {"type": "CanvasGroup"}], [
        obj("Money", [rt((1, 1), (-36, -30), (520, 96), pivot=(1, 1)),
                      image("UI/Race/money_bar", sliced=True), {"type": "MoneyScript"}], [
            # Where flying coins and gems land, and the pictures that shake when either is short.
            obj("coin_image", [rt((0, 0.5), (52, 0), (72, 72))]),
            obj("buy_more_image1", [rt((0, 0.5), (52, 0), (72, 72)), image("coin_basic"),
                                    {"type": "Animator", "triggers": ["PopAndBack"]}]),
            obj("coin_text", [rt((0, 0.5), (180, 0), (180, 60)), text("0", 40, "#ffffff"),
                              {"type": "Animator", "triggers": ["MoneyReceived"]}]),
            obj("diamonds", [rt((0, 0.5), (292, 0), (64, 64))]),
            obj("buy_more_image2", [rt((0, 0.5), (292, 0), (64, 64)), image("diamond"),
                                    {"type": "Animator", "triggers": ["PopAndBack"]}]),
            obj("diamonds_text", [rt((0, 0.5), (400, 0), (150, 60)),
                                  text("0", 40, "#ffffff"),
                                  {"type": "Animator", "triggers": ["MoneyReceived"]}]),
        ]),
        icon_button("SettingsButton", "UI/Menu/settings", (-580, -30), (100, 100),
                    [call("SettingsButtonClicked")], anchor=(1, 1), pivot=(1, 1)),
        # Beside the mission badge: clear of the next race's ribbon from 4:3 to 21:9.
        icon_button("InviteButton", "UI/Menu/invite", (744, -34), (92, 92),
                    [call("InviteFriend")], anchor=(0, 1), pivot=(0, 1)),
        icon_button("PrestigeButton", "UI/Menu/prestige", (-700, -30), (100, 100),
                    [call("PrestigeButtonClicked")], anchor=(1, 1), pivot=(1, 1), children=[
                        obj("PrestigeLevel", [rt((1, 0), (-4, 12), (56, 44)),
                                              text("1", 34, GOLD, outline=4)])]),
        obj("FlyingTrophies", [rt(stretch=True)], trophies),
        obj("FlyingLootbox", [rt((0.5, 0.5), (0, 0), (130, 112)), image("UI/Menu/chest"),
                              {"type": "FlyingIconScript"}], active=False),
        *reward_bursts(),
    ])


# Chests: the free chests button, the opening tab and the reward bursts into the wallet.

def free_chests_button():
    # Bottom left, beside the tab bar: the one corner free on every screen shape.
    chests = "/Panels/PlayPanel/FreeChests"
    return obj("FreeChests", [rt((0, 0), (36, 16), (200, 160), pivot=(0, 0)),
                              {"type": "Animator", "triggers": ["Pressed", "Normal",
                                                                "PopAndBack"],
                               "unscaled_time": True},
                              {"type": "ButtonScript", "_function": [
                                  call("OpenFreeChests", chests, "FreeChestsScript")]},
                              {"type": "FreeChestsScript"}], [
        obj("Panel", [rt(stretch=True), image(ROW, sliced=True, touches=True)]),
        obj("Title", [rt((0.5, 1), (0, -22), (190, 36)), text("Free chests", 26, LIGHT,
                                                               outline=2)]),
        obj("Chest2", [rt((0.5, 0.5), (34, 8), (80, 70)),
                       image("LootBoxes/wooden sprite", preserve_aspect=True)]),
        obj("Chest1", [rt((0.5, 0.5), (-30, 2), (80, 70)),
                       image("LootBoxes/wooden sprite", preserve_aspect=True)]),
        obj("OpenNowText", [rt((0.5, 0), (0, 26), (190, 44)), text("OPEN!", 34, GOLD)]),
        obj("NextInText", [rt((0.5, 0), (0, 28), (190, 50)),
                           text("", 21, "#ffffff", outline=2)], active=False),
    ])


def loot_card(name, pos, size, components=(), children=(), active=True):
    w, h = size
    return obj(name, [rt((0.5, 0.5), pos, size), {"type": "TokenCardScript"}, {"type": "CanvasGroup"},
                      {"type": "Animator", "triggers": ["Pop", "Glow", "PopAndBack"],
                       "unscaled_time": True}, *components], [
        obj("RopeCard", [rt(stretch=True)], [
            obj("CardCommon", [rt(stretch=True), image("UI/Menu/card_common")]),
            obj("CardRare", [rt(stretch=True), image("UI/Menu/card_rare")], active=False),
            obj("CardLegendary", [rt(stretch=True), image("UI/Menu/card_legendary")],
                active=False),
            obj("Rope", [rt((0.5, 0.5), (0, h * 0.08), (w * 0.62, w * 0.62)),
                         image("Rope0/rope0display", preserve_aspect=True)]),
            obj("Canvas", [rt(stretch=True)], [
                label("Text", "", h * 0.15, (0.5, 0), (0, h * 0.14), (w, h * 0.2))])]),
        obj("GemsCoinsCard", [rt(stretch=True)], [
            obj("Card", [rt(stretch=True), image("UI/Menu/card_plain")]),
            obj("Coins", [rt((0.5, 0.5), (0, h * 0.08), (w * 0.5, w * 0.5)), image("coin_basic")]),
            obj("Gems", [rt((0.5, 0.5), (0, h * 0.08), (w * 0.5, w * 0.5)), image("diamond")],
                active=False),
            obj("Canvas", [rt(stretch=True)], [
                label("Text", "", h * 0.15, (0.5, 0), (0, h * 0.14), (w, h * 0.2))])],
            active=False),
        *children,
    ], active)


def token_bar(name, pos, size):
    w, h = size
    return obj(name, [rt((0.5, 0), pos, size), {"type": "TokenBarScript"},
                      {"type": "Animator", "triggers": ["PopAndBack"], "unscaled_time": True}], [
        obj("TokenRegularButton", [rt(stretch=True), image("UI/Menu/bar_back", sliced=True)], [
            obj("Mask", [rt((0, 0.5), (0, 0), size, pivot=(0, 0.5)),
                         {"type": "Mask", "show_mask_graphic": False}, image(color="#ffffff")], [
                obj("Fill", [rt((0, 0.5), (0, 0), size, pivot=(0, 0.5)),
                             image("UI/Menu/bar_fill")])])]),
        obj("TokenUpgradeButton", [rt(stretch=True), image(GREEN, sliced=True)], active=False),
        obj("TokensText", [rt(stretch=True), text("0/2", h * 0.62, "#ffffff", outline=2)]),
    ])


def loot_panel():
    models = [obj(kind, [rt(stretch=True), image(f"LootBoxes/{kind} sprite",
                                                 preserve_aspect=True)], active=kind == "wooden")
              for kind in ("wooden", "silver", "golden", "magical")]
    small_cards = [loot_card(f"TokenCard{i}", (0, 0), (200, 260), active=False)
                   for i in range(6)]
    return obj("LootPanel", [rt(stretch=True), {"type": "CanvasGroup", "alpha": 0},
                             {"type": "Animator", "triggers": ["In"], "unscaled_time": True},
                             {"type": "PanelAlphaScript"}, {"type": "LootMenuScript"}], [
        # The stage takes every tap on it.
        obj("Background", [rt(stretch=True), image("UI/Menu/backdrop", color="#9aa3c8",
                                                   touches=True, cover_aspect=True)]),
        label("ChestName", "Wooden Chest", 64, (0.5, 1), (0, -175), (900, 90), GOLD, outline=5),
        obj("GlowDot", [rt((0.5, 0.5), (0, -120), (760, 760)), image("UI/Menu/loot_glow"),
                        {"type": "CanvasGroup"},
                        {"type": "Animator", "triggers": ["Pop"], "unscaled_time": True}],
            active=False),
        obj("LootBox", [rt((0.5, 0.5), (0, -230), (340, 298))], [
            obj("Models", [rt(stretch=True), {"type": "Animator",
                                              "triggers": ["Wobble", "Pop"],
                                              "unscaled_time": True}], models),
            obj("YouGot", [rt((0.5, 0.5), (480, 0), (10, 10))], [
                obj("TokenCards", [rt(stretch=True)], small_cards)]),
        ]),
        obj("CardsLeft", [rt((0.5, 0.5), (-420, -200), (170, 220)), {"type": "CanvasGroup"},
                          {"type": "Animator", "triggers": ["Glow", "Pop"],
                           "unscaled_time": True}], [
            obj("Card2Glow", [rt((0.5, 0.5), (14, 10), (200, 250)), image("UI/Menu/loot_glow")],
                active=False),
            obj("Card2", [rt((0.5, 0.5), (14, 10), (150, 196)), image("UI/Menu/card_common")]),
            obj("Card1Glow", [rt((0.5, 0.5), (0, 0), (200, 250)), image("UI/Menu/loot_glow")],
                active=False),
            obj("Card1", [rt((0.5, 0.5), (0, 0), (150, 196)), image("UI/Menu/card_plain")]),
            obj("Canvas", [rt(stretch=True)], [
                label("Text", "0", 72, (0.5, 0.5), (0, 0), (150, 100), "#ffffff", outline=5)]),
            label("Label", "cards left", 30, (0.5, 0), (0, -26), (240, 40), LIGHT, outline=2),
        ], active=False),
        loot_card("TokenCard", (0, 90), (220, 286), active=False,
                  children=[token_bar("TokenBar", (0, -6), (220, 44))]),
        label("TapText", "Tap to open", 40, (0.5, 0), (0, 40), (700, 56), LIGHT, outline=3),
        obj("NewCardAnimation", [rt(stretch=True), {"type": "CanvasGroup"},
                                 {"type": "Animator", "triggers": ["Pop"],
                                                    "unscaled_time": True}], [
            obj("Dim", [rt(stretch=True), image(color="#0d0f1fb0")]),
            obj("Glow", [rt((0.5, 0.5), (0, 0), (900, 900)), image("UI/Menu/loot_glow")]),
            label("Title", "NEW ROPE FOUND!", 72, (0.5, 1), (0, -200), (1100, 100), GOLD,
                  outline=6),
            obj("Canvas", [rt((0.5, 1), (0, -290), (1000, 80))], [
                label("Text", "", 56, (0.5, 0.5), (0, 0), (1000, 80), "#ffffff", outline=4)]),
            loot_card("NewCard", (0, -90), (300, 390)),
        ], active=False),
    ])  # active until its fade hides it, so the chest slots find the screen at once


def loot_tab():
    # The chest opening: a tab without a button of its own, selected when a chest opens.
    return obj("LootButton", [rt((0.5, 0.5), (0, 0), (10, 10)),
                              {"type": "MainButtonsScript", "_panel": "/Panels/LootPanel"}],
               active=False)


def reward_bursts():
    def pool(name, sprite, icon, size):
        return obj(name, [rt(stretch=True), {"type": "FlyingIconLayer"}], [
            obj(f"{icon}{i}", [rt((0.5, 0.5), (0, 0), size), image(sprite),
                               {"type": "FlyingGemScript"}], [obj("Canvas", [])], active=False)
            for i in range(8)])
    return [pool("FlyingCoins", "coin_basic", "Coin", (72, 72)),
            pool("FlyingGems", "diamond", "Gem", (64, 64))]


# Popups.

def popup(name, size, children, trigger="Pop", close=None):
    kids = list(children)
    if close:
        kids.append(icon_button("Close", "UI/Menu/close", (-10, -10), (90, 90), [call(close)],
                                anchor=(1, 1), pivot=(0.5, 0.5)))
    return obj(name, [rt(stretch=True), {"type": "CanvasGroup"},
                      {"type": "Animator", "triggers": ["Pop", "PopupDrop"],
                       "unscaled_time": True}], [
        board("Board", (0, 0), size, kids, touches=True)], active=False)


def field(placeholder, limit):
    return obj("InputField", [rt((0.5, 0.5), (0, 20), (720, 100)), image(ROW, sliced=True,
                                                                         touches=True),
                              {"type": "InputField", "text_component": "Text",
                               "placeholder": "Placeholder", "character_limit": limit}], [
        obj("Text", [rt(stretch=True), text("", 42, "#ffffff", outline=2)]),
        obj("Placeholder", [rt(stretch=True), text(placeholder, 42, "#8f9bbd", outline=0)]),
    ])


def switch_button(name, method, x, y):
    return button(name, "", (x, y), (440, 92), [call(method)], look="UI/Menu/switch_on",
                  children=[obj("Text", [rt(stretch=True), text("", 32, "#ffffff")])])


def chest_dialogs():
    unlock = "/SubMenus/UnlockChest"
    dialog = "UnlockChestSubMenuScript"
    unlock_chest = popup("UnlockChest", (1100, 680), [
        label("ChestType", "Wooden Chest", 56, (0.5, 1), (0, -60), (700, 70), GOLD, outline=4),
        label("ChestLeague", "", 34, (0.5, 1), (0, -118), (700, 44), LIGHT, outline=2),
        obj("ChestImage", [rt((0, 0.5), (220, 50), (280, 245)),
                           image("UI/Menu/chest", preserve_aspect=True)]),
        obj("Content", [rt((0, 0.5), (720, 50), (560, 250))], [
            label("ContainsLabel", "Contains", 34, (0.5, 1), (0, -20), (500, 44), LIGHT,
                  outline=2),
            obj("Contains", [rt(stretch=True)], [
                obj("CoinIcon", [rt((0, 0.5), (70, 30), (64, 64)), image("coin_basic")]),
                label("CoinsText", "", 40, (0, 0.5), (280, 30), (340, 56), "#ffffff", "Left"),
                obj("CardIcon", [rt((0, 0.5), (70, -50), (64, 64)),
                                 image("UI/Menu/token_card", preserve_aspect=True)]),
                label("CardsText", "", 40, (0, 0.5), (280, -50), (340, 56), "#ffffff", "Left"),
            ]),
            obj("ContainsSpecial", [rt((0.5, 0), (0, 10), (520, 56))], [
                obj("ContainsRare", [rt((0, 0.5), (130, 0), (240, 56))], [
                    label("Label", "Rare", 32, (0, 0.5), (60, 0), (120, 50), "#6fc3ff",
                          "Left"),
                    label("Text", "", 36, (0, 0.5), (180, 0), (100, 50), "#ffffff", "Left")]),
                obj("ContainsLegendary", [rt((0, 0.5), (380, 0), (280, 56))], [
                    label("Label", "Legendary", 32, (0, 0.5), (80, 0), (160, 50), GOLD,
                          "Left"),
                    label("Text", "", 36, (0, 0.5), (240, 0), (80, 50), "#ffffff", "Left")]),
            ], active=False),
        ]),
        obj("ActionButtons", [rt((0.5, 0), (0, 110), (1000, 130))], [
            button("StartUnlockButton", "", (-230, 0), (420, 120),
                   [call("StartUnlockClicked", unlock, dialog)], children=[
                       label("Text", "Start unlock", 40, (0.5, 1), (0, -36), (400, 50)),
                       label("UnlockTimeText", "", 30, (0.5, 0), (0, 28), (400, 40), GOLD)]),
            obj("UnlockTime", [rt((0.5, 0.5), (-230, 0), (420, 120)), image(ROW, sliced=True)], [
                label("Text", "Time left", 32, (0.5, 1), (0, -32), (400, 44), LIGHT),
                label("TimeLeftText", "", 42, (0.5, 0), (0, 30), (400, 52), GOLD)],
                active=False),
            button("UnlockNow", "", (230, 0), (420, 120), [call("OpenNowClicked", unlock, dialog)],
                   look=RED, children=[
                       label("Text", "Open now", 40, (0.5, 1), (0, -36), (400, 50)),
                       obj("diamond", [rt((0.5, 0), (-40, 28), (44, 44)), image("diamond")]),
                       label("CostText", "0", 36, (0.5, 0), (30, 28), (120, 44), "#ffffff",
                             "Left")]),
        ]),
    ], close="CloseClicked")
    for close in unlock_chest["children"][0]["children"]:
        if close["name"] == "Close":
            close["components"][3]["_function"] = [call("CloseClicked", unlock, dialog)]
    unlock_chest["components"].append({"type": dialog})

    # The menu tutorial's hand on the start button while the first chest waits.
    unlock_chest["children"].append(
        obj("HandClick", [rt((0.5, 0.5), (-110, -300), (120, 120)), image("Race/hint_hand"),
                          {"type": "Animator", "controller": "HintHand"}], active=False))
    return unlock_chest


def gems_line(name, y, size=56):
    # A gem and the amount beside it, centred as a pair.
    return obj(name + "Line", [rt((0.5, 0.5), (0, y), (420, 90))], [
        obj("Icon", [rt((0.5, 0.5), (-80, 0), (80, 80)), image("diamond")]),
        label(name, "500", size, (0.5, 0.5), (50, 0), (220, 80), GOLD, "Left", outline=4)])


def reward_dialogs():
    choose = popup("ChooseRewardMenu", (1240, 720), [
        title("MISSION COMPLETE!", 50, 700),
        label("Text", "Choose your reward", 36, (0.5, 1), (0, -120), (900, 50), LIGHT),
        board("Bonus", (-290, -40), (520, 440), [
            label("Label", "Bonus race", 40, (0.5, 1), (0, -44), (440, 50), GOLD),
            obj("LevelPreview", [rt((0.5, 0.5), (0, 30), (440, 230)),
                                 image("level2preview", preserve_aspect=True)]),
            button("BonusButton", "Race for coins", (0, 54), (380, 92), [call("PrizeBonusLevel")],
                   anchor=(0.5, 0), word_size=36),
        ]),
        board("Prize", (290, -40), (520, 440), [
            label("Label", "Prize", 40, (0.5, 1), (0, -44), (440, 50), GOLD),
            obj("CoinIcon", [rt((0.5, 0.5), (-110, 70), (84, 84)), image("coin_basic")]),
            label("CoinsText", "1000", 50, (0.5, 0.5), (60, 70), (240, 70), "#ffffff", "Left"),
            obj("GemIcon", [rt((0.5, 0.5), (-110, -30), (80, 80)), image("diamond")]),
            label("GemsText", "10", 50, (0.5, 0.5), (60, -30), (240, 70), "#ffffff", "Left"),
            button("PrizeButton", "Take prize", (0, 54), (380, 92), [call("PrizeReward")],
                   anchor=(0.5, 0), word_size=36),
        ]),
    ], close="CloseChooseRewardClicked")
    reward = popup("RewardMenu", (900, 620), [
        title("REWARD!", 54, 520),
        obj("RewardImageCoins", [rt((0.5, 0.5), (0, 60), (180, 180)), image("coin_basic")]),
        obj("RewardImageGems", [rt((0.5, 0.5), (0, 60), (170, 170)), image("diamond")],
            active=False),
        label("Text", "", 64, (0.5, 0.5), (0, -80), (600, 80), GOLD, outline=4),
        obj("FlySource", [rt((0.5, 0.5), (0, 60), (10, 10))]),
        button("Collect", "Collect", (0, 60), (340, 100), [call("CollectRewardClicked")],
               anchor=(0.5, 0), word_size=46),
    ])
    invite = popup("InviteFriend", (1060, 640), [
        title("INVITE A FRIEND", 52, 640),
        label("Text", "Send a friend your invite link. When they finish the tutorial, you both "
              "earn:", 36, (0.5, 0.5), (0, 110), (900, 120), LIGHT, wrap=True, outline=2),
        gems_line("EarnText", -10),
        button("Invite", "Invite", (0, 64), (340, 100), [call("InviteFriendClicked")],
               anchor=(0.5, 0), word_size=46),
    ], close="InviteFriendClosed")
    claim = popup("ClaimInviteReward", (1060, 640), [
        title("WELCOME!", 54, 560),
        label("MenuText", "", 38, (0.5, 0.5), (0, 110), (900, 130), LIGHT, wrap=True, outline=2),
        gems_line("EarnText", -10),
        button("ClaimButton", "Claim", (0, 64), (340, 100), [call("ClaimRewaredButtonClicked")],
               anchor=(0.5, 0), word_size=46),
        obj("Loading", [rt((0.5, 0), (0, 64), (400, 100), pivot=(0.5, 0)),
                        text("Claiming...", 40, LIGHT)], active=False),
    ])
    inviter = popup("InviterReward", (1060, 600), [
        title("FRIENDS JOINED!", 52, 640),
        label("Text", "Friends you invited finished the tutorial. Your reward:", 36,
              (0.5, 0.5), (0, 100), (900, 110), LIGHT, wrap=True, outline=2),
        gems_line("EarnText", -10),
        button("Collect", "Collect", (0, 64), (340, 100),
               [call("InviterRewardClaimButtonClicked")], anchor=(0.5, 0), word_size=46),
    ])
    return choose, reward, invite, inviter, claim


def sub_menus():
    settings = popup("SettingsMenu", (1120, 700), [
        title("SETTINGS", 54, 600),
        obj("MainSettingsButtons", [rt(stretch=True)], [
            switch_button("SoundButton", "ChangedSoundCheckbox", -240, 200),
            switch_button("MusicButton", "ChangedMusicCheckbox", 240, 200),
            switch_button("GhostButton", "ChangedGhostCheckbox", -240, 95),
            switch_button("QualityButton", "ClickedQualitySettings", 240, 95),
            button("ChangeNameButton", "Change name", (-240, -10), (440, 92),
                   [call("ChangeNameButtonClicked")], look=ROW, word_size=34),
            button("FeedbackButton", "Feedback", (240, -10), (440, 92),
                   [call("SendFeedbackButtonClicked")], look=ROW, word_size=34),
            button("CreditsButton", "Credits", (-240, -115), (440, 92),
                   [call("CreditsButtonClicked")], look=ROW, word_size=34),
            button("PrivacyButton", "Privacy policy", (240, -115), (440, 92),
                   [call("PrivacyPolicyButtonClicked")], look=ROW, word_size=34),
            button("FacebookButton", "News", (-240, -220), (440, 92),
                   [call("FacebookButtonClicked")], look=ROW, word_size=34),
            button("DiscordButton", "Chat", (240, -220), (440, 92),
                   [call("DiscordButtonClicked")], look=ROW, word_size=34),
        ]),
        label("Version", "VERSION-", 24, (0.5, 0), (0, 40), (900, 36), "#8f9bbd", outline=0),
    ], trigger="PopupDrop", close="CloseSettingsMenuClicked")
    # The size of the settings dialog it opens over: its ribbon and close button cover the
    # other's.
    quality = popup("QualityMenu", (1120, 700), [
        title("QUALITY", 54, 560),
        switch_button("RecordGifButton", "ChangedRecordGifCheckbox", 0, 150),
        switch_button("TransparencyButton", "ChangedTransparencyCheckbox", 0, 45),
        switch_button("NamesButton", "ChangedPlayerNamesCheckbox", 0, -60),
        switch_button("HandsButton", "ChangedHandsCheckbox", 0, -165),
    ], close="CloseQualitySettingsClicked")
    for child in quality["children"][0]["children"]:
        if child["name"].endswith("Button"):
            child["components"][0]["size_delta"] = [640, 92]
    change_name = popup("ChangeNameMenu", (960, 520), [
        title("YOUR NAME", 54, 560),
        label("Text", "Other racers see this name.", 34, (0.5, 0.5), (0, 120), (800, 50), LIGHT,
              outline=2),
        field("Enter name...", 16),
        button("OK", "OK", (0, 80), (300, 100), [call("ChangeNameOKButtonClicked")],
               anchor=(0.5, 0), word_size=44),
    ], close="CloseChangeNameClicked")
    feedback = popup("SendFeedbackMenu", (1000, 560), [
        title("FEEDBACK", 54, 560),
        label("Text", "Send us your feedback!", 38, (0.5, 0.5), (0, 130), (860, 60), LIGHT),
        field("Type here...", 500),
        button("Send", "Send", (0, 80), (300, 100), [call("SendFeedbackOKButtonClicked")],
               anchor=(0.5, 0), word_size=44),
    ], close="CloseSendFeedbackClicked")
    credits = popup("CreditsMenu", (1000, 620), [
        title("CREDITS", 54, 560),
        label("Body", "Vantrel\n\nGame, art, music and sounds made by the Vantrel team.\n"
              "Built with SDL2, Box2D and many other free libraries.", 36, (0.5, 0.5), (0, 30),
              (860, 300), LIGHT, wrap=True, outline=2),
        button("Back", "Back", (0, 70), (300, 96), [call("CreditsBackButtonClicked")],
               anchor=(0.5, 0), word_size=40),
    ])
    privacy_text = ("Vantrel keeps your runs, ghosts and progress on our servers so that you can "
                    "race other players. Our privacy policy and terms of service say what we keep "
                    "and why.")
    privacy = popup("PrivacyPolicyMenu", (1100, 640), [
        title("PRIVACY", 54, 560),
        label("Body", privacy_text, 34, (0.5, 0.5), (0, 60), (960, 220), LIGHT, wrap=True,
              outline=2),
        button("Open", "Read the policy", (0, 170), (480, 96),
               [call("PrivacyPolicyPrivacyPolicyButtonClicked")], look=ROW, anchor=(0.5, 0),
               word_size=36),
        button("Back", "Back", (0, 60), (300, 96), [call("PrivacyPolicyBackButtonClicked")],
               anchor=(0.5, 0), word_size=40),
    ])
    agree = popup("PrivacyPolicyAgree", (1240, 700), [
        title("WELCOME!", 60, 620),
        label("Text", privacy_text + " Please read them, and accept them to play.", 36,
              (0.5, 0.5), (0, 70), (1080, 240), LIGHT, wrap=True, outline=2),
        button("PrivacyPolicy", "Privacy policy", (-300, 180), (480, 96),
               [call("PrivacyPolicyPrivacyPolicyButtonClicked")], look=ROW, anchor=(0.5, 0),
               word_size=36),
        button("TermsOfService", "Terms of service", (300, 180), (480, 96),
               [call("TermsOfServiceButtonClicked")], look=ROW, anchor=(0.5, 0), word_size=36),
        button("Agree", "Accept", (0, 60), (420, 104), [call("PrivacyPolicyAgreeButtonClicked")],
               anchor=(0.5, 0), word_size=46),
    ])
    rate = popup("RateUs", (960, 520), [
        title("ENJOYING IT?", 54, 600),
        label("Text", "A rating helps other racers find Vantrel.", 36, (0.5, 0.5), (0, 50),
              (800, 120), LIGHT, wrap=True, outline=2),
        button("Rate", "Rate", (0, 70), (320, 100), [call("RateUsLink")], anchor=(0.5, 0),
               word_size=44),
    ], trigger="PopupDrop", close="CloseRateUs")
    exit_menu = popup("ExitMenu", (900, 480), [
        title("LEAVING?", 54, 560),
        label("Text", "Your progress is saved.", 38, (0.5, 0.5), (0, 40), (760, 60), LIGHT),
        button("Cancel", "Stay", (-180, 70), (300, 100), [call("CloseExitGame")],
               anchor=(0.5, 0), word_size=44),
        button("Confirm", "Quit", (180, 70), (300, 100), [call("ExitGameConfirm")], look=RED,
               anchor=(0.5, 0), word_size=44),
    ])
    prestige = popup("PrestigeMenu", (1000, 640), [
        title("PRESTIGE", 54, 560),
        obj("League", [rt((0, 0.5), (150, 40), (160, 160)), image("League1")]),
        label("BaseLabel", "Prestige", 32, (0.5, 0.5), (40, 140), (380, 44), LIGHT, "Left"),
        label("BasePrestigeLevel", "1", 36, (0.5, 0.5), (330, 140), (120, 44), GOLD),
        label("LeagueLabel", "League bonus", 32, (0.5, 0.5), (40, 80), (380, 44), LIGHT, "Left"),
        label("LeaguePrestigeLevel", "0", 36, (0.5, 0.5), (330, 80), (120, 44), GOLD),
        label("AdLabel", "Video boost", 32, (0.5, 0.5), (40, 20), (380, 44), LIGHT, "Left"),
        label("AdPrestigeLevel", "0", 36, (0.5, 0.5), (330, 20), (120, 44), GOLD),
        label("TotalLabel", "Coin level", 36, (0.5, 0.5), (40, -50), (380, 50), "#ffffff",
              "Left"),
        label("TotalPrestigeLevel", "1", 44, (0.5, 0.5), (330, -50), (120, 50), GOLD),
        label("BoostText", "", 30, (0.5, 0.5), (0, -110), (600, 44), LIGHT),
        button("BuyButton", "", (-180, 70), (340, 100), [call("BuyPrestigeCoinsClicked")],
               anchor=(0.5, 0), children=[
                   obj("CostText", [rt(stretch=True), text("0", 40, "#ffffff")])]),
        button("AdButton", "Watch video", (180, 70), (340, 100), [call("BuyPrestigeAdClicked")],
               look=ROW, anchor=(0.5, 0), word_size=34),
    ], close="ClosePrestigeMenuClicked")
    chests_full = popup("ChestSlotsFull", (960, 520), [
        title("SLOTS FULL", 54, 560),
        label("Text", "All four chest slots are full. A race won now brings no chest. Race "
              "anyway?", 36, (0.5, 0.5), (0, 50), (820, 160), LIGHT, wrap=True, outline=2),
        button("Yes", "Race", (0, 70), (320, 100),
               [call("ChestSlotsFullYesClicked", PLAY, "PlayMenuScript")], anchor=(0.5, 0),
               word_size=44),
    ], trigger="PopupDrop")
    chests_full["children"][0]["children"].append(
        icon_button("Close", "UI/Menu/close", (-10, -10), (90, 90),
                    [call("ChestSlotsFullClose", PLAY, "PlayMenuScript")], anchor=(1, 1)))
    buy_map = popup("BuyEndlessMap", (900, 640), [
        title("NEW MAP", 54, 560),
        obj("Map", [rt((0.5, 0.5), (0, 70), (400, 280))], [
            obj("Image", [rt((0.5, 1), (0, 0), (356, 200), pivot=(0.5, 1)),
                          image("level2preview")]),
            label("LevelName", "", 48, (0.5, 0), (0, 10), (400, 64), GOLD),
        ]),
        # What it costs, in the wallet's coins.
        obj("Price", [rt((0.5, 0), (0, 176), (300, 64))], [
            obj("Coin", [rt((0, 0.5), (60, 0), (56, 56)), image("coin_basic")]),
            label("MoneyText", "", 44, (0, 0.5), (180, 0), (200, 60), "#ffffff"),
        ]),
        button("Buy", "Buy", (0, 60), (320, 100), [call("BuyMapClicked", ENDLESS,
                                                       "EndlessScript")],
               anchor=(0.5, 0), word_size=44),
    ], trigger="PopupDrop")
    buy_map["children"][0]["children"].append(
        icon_button("Close", "UI/Menu/close", (-10, -10), (90, 90),
                    [call("BuyMapBackClicked", ENDLESS, "EndlessScript")], anchor=(1, 1)))
    unlock_chest = chest_dialogs()
    choose, reward, invite, inviter, claim = reward_dialogs()
    import menu_scene_shop as shop
    fade = obj("UIFade", [rt(stretch=True), image(color="#05060c", touches=True),
                          {"type": "CanvasGroup"},
                          {"type": "Animator", "triggers": ["UIFadeIn"], "unscaled_time": True}],
               active=False)
    return obj("SubMenus", [{"type": "Canvas", "reference_resolution": [1920, 1080],
                             "sort_order": 50}], [
        fade, settings, quality, change_name, feedback, credits, privacy, rate, exit_menu,
        prestige, chests_full, buy_map, unlock_chest, choose, invite, inviter, claim, reward,
        *menu_social.sub_menus(), *shop.popups(), agree])


def navigation():
    # A layer of its own over the whole screen, so the frame can be placed in its units.
    return obj("Navigation", [rt(stretch=True),
                              {"type": "Canvas", "reference_resolution": [1920, 1080],
                               "sort_order": 60}, {"type": "MenuNavigation", "_frame": "Frame"}], [
        obj("Frame", [rt((0.5, 0.5), (0, 0), (100, 100)),
                      image("UI/Menu/selection", sliced=True)], active=False)])


def main_canvas():
    return obj("Canvas", [{"type": "Canvas", "reference_resolution": [1920, 1080],
                           "sort_order": 100}], [
        # The frozen old screen of the swipe: its picture is cut by the same radial fill.
        obj("ScreenMask", [rt(stretch=True), image(color="#ffffff00", touches=True,
                                                   image_type="Filled", fill_method="Radial360",
                                                   fill_amount=1.0)], [
            obj("Screen", [rt(stretch=True), image(image_type="Filled", fill_method="Radial360",
                                                   fill_amount=1.0)])], active=False),
        obj("RopeTransition", [rt((0.5, 0.5), (0, 0), (10, 10))], [
            obj("Rope", [rt((0.5, 0), (0, 0), (40, 1400), pivot=(0.5, 0)),
                         image("Rope0/rope0")]),
            obj("Character", [rt((0.5, 0), (0, 700), (200, 260)),
                              image("character10/idle/animation1", preserve_aspect=True)]),
        ], active=False),
        # The fade takes every tap while it is on the screen: nothing starts mid-change.
        obj("Fade", [rt(stretch=True), image(color="#0d0f1a", touches=True),
                     {"type": "Animator", "triggers": ["FadeOut", "FadeIn"],
                      "unscaled_time": True},
                     {"type": "FadeScript"}]),
    ]) | {"tag": "MainCanvas"}


def main():
    import menu_scene_shop as shop
    menu_social.write_prefabs()
    scene = {"objects": [panels(), wallet_and_buttons(), sub_menus(), navigation(),
                         main_canvas()]}
    shop.decorate(scene)
    out = os.path.join(ROOT, "scenes", "MainMenuScene.json")
    os.makedirs(os.path.dirname(out), exist_ok=True)
    with open(out, "w") as f:
        json.dump(scene, f, indent=1)
        f.write("\n")


if __name__ == "__main__":
    sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
    import menu_social  # noqa: E402 (it builds on the helpers above)
    main()
