"""The main menu's economy screens, for tools/menu_scene.py: the rope carousel with its upgrade
dialog and the celebration after an upgrade, the skins tab with its stage, the shop, the
purchase dialog, the offer of the shop when funds are short, the test store's sheet and the
prestige explanation. Laid out like the rest of the menu for a 1920x1080 reference screen that
holds from 4:3 to 21:9 (at 21:9 about 1660 x 940 units are sure to be seen, and the tab bar and
wallet take 176 and 126 of the height).
"""
from menu_scene import (BOARD, GOLD, GREEN, LIGHT, RED, ROW, board, button, call, icon_button,
                        image, label, obj, popup, rt, text, title)

ROPES = "/Panels/RopesPanel"
CAROUSEL = ROPES + "/RopesDisplay"
DIALOG = "/SubMenus/RopeUpgrade"
SKINS = "/Panels/SkinsPanel"
SHOP = "/Panels/ShopPanel"
CONFIRM = "/SubMenus/ConfirmBuy"
GREEN_TEXT = "#8cff6a"
# The rope classes: common ropes 0-5, rare 6-8, legendary 9-11.
ROPE_CLASS = ["common"] * 6 + ["rare"] * 3 + ["legendary"] * 3
STATS = [("SwingStat", "Swing"), ("PushPullStat", "Push-pull"), ("LengthStat", "Length"),
         ("KickStat", "Wall kick"), ("ThrowSpeedStat", "Throw speed")]
# The skins list: the starting skin, the free ones, then by the league they need.
SKIN_ORDER = [10, 0, 1, 7, 8, 9, 6, 5, 3, 2, 4]
# Hands with pictures of their own; hand 1 is the starting glove (hands 0 and 4 look the same).
HAND_ORDER = [1, 2, 3, 5, 6]


def stretch_x(y, height, pivot_y=0.5):
    return {"type": "RectTransform", "anchor_min": [0, pivot_y], "anchor_max": [1, pivot_y],
            "pivot": [0.5, 0.5], "anchored_position": [0, y], "size_delta": [0, height]}


def hint(pos, size=110, anchor=(0.5, 0.5)):
    return obj("HandClick", [rt(anchor, pos, (size, size)), image("Race/hint_hand"),
                             {"type": "Animator", "controller": "HintHand"}], active=False)


def token_bar(pos, size, anchor=(0.5, 0.5), font=26):
    """A rope's tokens towards its next level (TokenBarScript)."""
    w, h = size
    return obj("TokenBar", [rt(anchor, pos, size), {"type": "TokenBarScript"}], [
        obj("TokenRegularButton", [rt(stretch=True), image("UI/Menu/bar_back", sliced=True)], [
            obj("Mask", [rt((0, 0.5), (0, 0), (w, h), pivot=(0, 0.5)),
                         {"type": "Mask", "show_mask_graphic": False}, image(color="#ffffff")], [
                obj("Fill", [rt((0, 0.5), (0, 0), (w, h), pivot=(0, 0.5)),
                             image("UI/Menu/bar_fill")])])]),
        obj("TokenUpgradeButton", [rt(stretch=True), image(GREEN, sliced=True)], active=False),
        obj("TokensText", [rt(stretch=True), text("0/0", font, "#ffffff", outline=2)]),
    ])


def stat_row(name, word, x, y, width=620, bar=240, font=30, plus_value=True):
    """A stat: its name, value and gain, and its bar (the gain in green under the value now)."""
    x0 = width / 2 - bar - 8
    kids = [
        label("Label", word, font, (0, 0.5), (110, 0), (220, 50), LIGHT, "Left", outline=2),
        label("Value", "0", font + 2, (0, 0.5), (262, 0), (80, 50), GOLD, outline=2),
    ]
    if plus_value:
        kids.append(label("ValuePlus", "", font - 4, (0, 0.5), (330, 0), (70, 50), GREEN_TEXT,
                          "Left", outline=2))
    for part, sprite in (("ValuePanelTotal", "UI/Menu/bar_back"),
                         ("ValuePanelPlus", "UI/Menu/stat_plus"),
                         ("ValuePanelCurrent", "UI/Menu/stat_now")):
        kids.append(obj(part, [rt((0.5, 0.5), (x0, 0), (bar, 30), pivot=(0, 0.5)),
                               image(sprite, sliced=True)]))
    return obj(name, [rt((0.5, 0.5), (x, y), (width, 64)), {"type": "CanvasGroup"}], kids)


# Ropes.

def rope_card(n):
    cls = ROPE_CLASS[n]
    stats = [("UpgradeLeftRight", "Swing", -84), ("UpgradeUpDown", "Push-pull", 0),
             ("UpgradeLength", "Length", 84)]
    kids = [
        obj("RopeDisplay", [rt(stretch=True), image(f"UI/Menu/card_{cls}", touches=True),
                            {"type": "RopeDisplayButtonScript"}], [
            obj("RopeDisplay", [rt((0.5, 0.5), (0, 30), (80, 80)),
                                image(f"Rope{n}/rope{n}display", preserve_aspect=True)]),
            # The name on the button, so a tap can name the card.
            obj("SmallContainer", [rt(stretch=True)], [
                label("Name", "", 14, (0.5, 0.5), (0, -21), (124, 22), "#ffffff",
                      outline=1.5)])]),
        obj("BigContainer", [rt(stretch=True), {"type": "CanvasGroup"}], [
            label("Class", cls.capitalize(), 12, (0.5, 1), (0, -8), (110, 18),
                  GOLD if cls == "legendary" else LIGHT, outline=1.5)]),
        obj("BuyToken", [rt((0.5, 0), (0, 30), (130, 48))], [
            label("LevelText", "Level 1", 13, (0.5, 1), (0, -8), (120, 18), GOLD, outline=1.5),
            token_bar((0, 8), (100, 18), anchor=(0.5, 0), font=11)]),
        obj("BuyRope", [rt((0.5, 0), (0, 24), (10, 10))], active=False),
        obj("Lock", [rt((0.5, 0.5), (0, 20), (50, 60)), image("UI/Menu/lock")], active=False),
        label("RequiredText", "", 12, (0.5, 0), (0, 24), (120, 36), LIGHT, wrap=True,
              outline=1.5),
        obj("BigContainer2", [rt((0.5, 0), (0, -30), (250, 40)), {"type": "CanvasGroup"}], [
            label("Description", "", 10, (0.5, 0.5), (0, 0), (250, 40), LIGHT, wrap=True,
                  outline=1)]),
    ]
    for name, word, x in stats:
        kids.append(obj(name, [rt((0.5, 0), (x, -58), (84, 20))], [
            obj("Group", [rt(stretch=True), {"type": "CanvasGroup"}], [
                label("Text", word, 10, (0.5, 0.5), (0, 0), (84, 20), GOLD, outline=1)])]))
    if n == 0:
        kids.append(hint((46, -50), 70))
    return obj(f"RopeDisplay{n}", [rt((0.5, 0.5), (n * 260, 0), (130, 175)),
                                   {"type": "RopeDisplayScript", "rope_number": n}], kids)


def ropes_panel():
    return obj("RopesPanel", [rt(stretch=True), {"type": "CanvasGroup", "alpha": 0},
                              {"type": "Animator", "triggers": ["In"], "unscaled_time": True},
                              {"type": "PanelAlphaScript"}, {"type": "RopesMenuScript"}], [
        # Top left: the wallet and the menu's buttons hold the top right.
        obj("Title", [rt((0, 1), (300, -70), (520, 110)), image("UI/Race/ribbon")], [
            obj("Text", [rt((0.5, 0.5), (0, 6), (380, 76)), text("ROPES", 52, outline=4)])]),
        obj("RopesDisplay", [stretch_x(110, 500), image(color="#00000000", touches=True),
                             {"type": "RopesDisplayScript",
                              "RopesDisplayCenter": CAROUSEL + "/Center",
                              "rope_displays": CAROUSEL + "/Ropes"}], [
            obj("Center", [rt((0.5, 0.5), (0, 0), (10, 10))]),
            obj("Ropes", [rt((0.5, 0.5), (0, 0), (10, 10))], [rope_card(n) for n in range(12)]),
        ]),
        button("Done", "Back", (-210, 232), (300, 100), [call("RopesDoneClicked")], look=RED,
               anchor=(0.5, 0), word_size=40),
        button("Race", "RACE!", (200, 232), (380, 110), [call("RopesRaceButton")],
               anchor=(0.5, 0), word_size=54, children=[hint((150, -40), 110)]),
    ], active=False)


def rope_upgrade_dialog():
    stats = [stat_row(name, word, 270, 200 - i * 78) for i, (name, word) in enumerate(STATS)]
    left = [
        label("RopeNameText", "", 44, (0, 1), (260, -70), (460, 56), GOLD, outline=3),
        obj("RopeDisplay", [rt((0, 1), (260, -230), (220, 220)),
                            image("Rope0/rope0display", preserve_aspect=True)]),
        label("RopeDescriptionText", "", 28, (0, 1), (260, -392), (460, 80), LIGHT, wrap=True,
              outline=2),
        obj("BuyToken", [rt((0, 1), (260, -500), (420, 80))], [
            label("LevelText", "Level 1", 32, (0.5, 1), (0, -4), (400, 40), "#ffffff",
                  outline=2),
            token_bar((0, 8), (300, 36), anchor=(0.5, 0), font=24)]),
    ]
    upgrade = button("UpgradeButton", "", (200, 70), (440, 130),
                     [call("UpgradeCurrentRope", DIALOG, "UpgradeRopeSubmenuScript"),
                      call("HandleTutorialFirstBuy", CAROUSEL, "RopesDisplayScript")],
                     anchor=(0.5, 0), children=[
                         obj("Button", [rt(stretch=True)]),
                         label("UpgradeText", "Upgrade", 38, (0.5, 1), (0, -32), (400, 46)),
                         obj("CoinImage", [rt((0.5, 0), (-60, 32), (40, 40)),
                                           image("coin_basic")]),
                         label("CostText", "0", 32, (0.5, 0), (30, 32), (160, 40), "#ffff00",
                               "Left", outline=2)])
    preview = obj("MaxLevelPreview", [rt((0.5, 0), (-400, 70), (300, 90)),
                                      image(ROW, sliced=True, touches=True),
                                      {"type": "SeeStatsAtMaxLevelScript"}], [
        label("Text", "Hold: max level", 28, (0.5, 0.5), (0, 0), (280, 60), LIGHT, outline=2)])
    dialog = popup("RopeUpgrade", (1300, 720), [
        *left, *stats, upgrade, preview, hint((380, 110), 110, anchor=(0.5, 0)),
    ], trigger="PopupDrop", close="CloseClicked")
    for child in dialog["children"][0]["children"]:
        if child["name"] == "Close":
            child["components"][3]["_function"] = [call("CloseClicked", DIALOG,
                                                         "UpgradeRopeSubmenuScript")]
    dialog["components"].append({"type": "UpgradeRopeSubmenuScript"})
    return dialog


def upgrade_rope_panel():
    stats = [stat_row(name, word, 0, 180 - i * 82) for i, (name, word) in enumerate(STATS)]
    # The whole panel takes the taps that end the show; it dims the menu behind it a little.
    return obj("UpgradeRopePanel", [rt(stretch=True), image(color="#05060c40", touches=True),
                                    {"type": "CanvasGroup", "alpha": 0},
                                    {"type": "Animator", "triggers": ["In"],
                                     "unscaled_time": True},
                                    {"type": "PanelAlphaScript"},
                                    {"type": "RopeUpgradePanelScript"}], [
        board("Background", (0, 0), (1400, 600), [title("LEVEL UP!", 56, 560)]),
        obj("TokenCard", [rt((0.5, 0.5), (-420, 55), (230, 300)),
                          image("UI/Menu/card_common")], [
            obj("Rope", [rt((0.5, 0.5), (0, 20), (180, 180)),
                         image("Rope0/rope0display", preserve_aspect=True)]),
            obj("LevelCanvas", [rt((0.5, 0), (0, 34), (220, 50))], [
                label("Text", "Level 1", 36, (0.5, 0.5), (0, 0), (220, 50), GOLD, outline=3)])]),
        obj("Canvas", [rt(stretch=True)], [
            label("RopeName", "", 44, (0.5, 0.5), (-420, -145), (460, 56), "#ffffff",
                  outline=3),
            token_bar((-420, -210), (300, 40), font=26)]),
        obj("Stats", [rt((0.5, 0.5), (220, 0), (640, 440))], stats),
        label("TapText", "Tap to continue", 32, (0.5, 0.5), (220, -262), (600, 44), LIGHT,
              outline=2),
    ], active=False)


# Skins.

def skin_entry(kind, n, x, y):
    is_skin = kind == "Skin"
    pictures = [obj("skin", [rt((0.5, 0.5), (0, 16), (110, 140)),
                             image("character10/idle/animation1", preserve_aspect=True)])]
    if not is_skin:
        pictures = [
            obj("hand1", [rt((0.5, 0.5), (0, 46), (150, 70)), image("Hands/hands4",
                                                                     preserve_aspect=True)]),
            obj("hand2", [rt((0.5, 0.5), (0, -10), (150, 70)), image("Hands/hands4",
                                                                      preserve_aspect=True)])
            | {"scale": [-1, 1]},
        ]
    return obj(f"{kind}{n}", [rt((0.5, 1), (x, y), (160, 200), pivot=(0.5, 1)),
                              {"type": "SkinScript", "_skin_type": 0 if is_skin else 1,
                               "_skin_number": n}], [
        obj("container", [rt(stretch=True), image(ROW, sliced=True, touches=True)]),
        obj("Selected", [rt((0.5, 0.5), (0, 0), (176, 216)),
                         image("UI/Menu/selection", sliced=True)], active=False),
        *pictures,
        obj("Lock", [rt((0.5, 0.5), (44, 60), (44, 52)), image("UI/Menu/lock")], active=False),
        label("LockText", "", 18, (0.5, 0), (0, 30), (150, 50), "#ffffff", wrap=True,
              outline=1.5),
        obj("BuyButton", [rt((0.5, 0), (0, 22), (130, 40)), image(GREEN, sliced=True)], [
            obj("Diamond", [rt((0.5, 0.5), (-34, 0), (30, 30)), image("diamond")]),
            label("CostText", "0", 26, (0.5, 0.5), (18, 0), (80, 36), "#ffffff", outline=2)]),
    ])


def skins_panel():
    skins = [skin_entry("Skin", n, -425 + (i % 6) * 170, -80 - (i // 6) * 215)
             for i, n in enumerate(SKIN_ORDER)]
    hands = [skin_entry("Hand", n, -340 + i * 170, -80) for i, n in enumerate(HAND_ORDER)]

    def kind_tab(name, word, x, kind, selected):
        return button(name, word, (x, -44), (300, 76), [call("ShowKind", SKINS,
                                                              "SkinsMenuScript", kind)],
                      look=ROW, anchor=(0.5, 1), word_size=34, children=[
                          obj("Selected", [rt(stretch=True),
                                           image("UI/Menu/tab_selected", sliced=True)],
                              active=selected)])
    stage = board("Stage", (-590, 25), (420, 600), [
        # Inside the board's frame, whose foot is thicker than its other sides (its shadow).
        obj("Background", [rt((0.5, 0.5), (0, 3), (400, 574)),
                           image("UI/Menu/stage_backdrop")]),
        # The racers stand in world space; a camera draws their stage into this picture.
        obj("View", [rt((0.5, 0.5), (0, 3), (400, 574)), image(color="#ffffff00"),
                     {"type": "MenuStageScript", "_view_height": 3.9,
                      "_stage_position": [2000, 0], "_world_name": "SkinsWorld"}]),
        label("Caption", "Your racer", 34, (0.5, 1), (0, -40), (380, 50), GOLD, outline=3),
    ], extra=[{"type": "Mask", "show_mask_graphic": True}])
    tabs = [kind_tab("SkinsTab", "Skins", -170, 0, True), kind_tab("HandsTab", "Hands", 170, 1,
                                                                    False)]
    return obj("SkinsPanel", [rt(stretch=True), {"type": "CanvasGroup", "alpha": 0},
                              {"type": "Animator", "triggers": ["In"], "unscaled_time": True},
                              {"type": "PanelAlphaScript"},
                              {"type": "SkinsMenuScript", "_content": SKINS + "/Board/Content"}], [
        stage,
        board("Board", (215, 25), (1080, 600), [
            *tabs,
            obj("Content", [rt(stretch=True)], [
                obj("Skins", [rt((0.5, 1), (0, -50), (1040, 480), pivot=(0.5, 1))], skins),
                obj("Hands", [rt((0.5, 1), (0, -50), (1040, 480), pivot=(0.5, 1))], hands,
                    active=False)]),
        ]),
    ], active=False)


# The shop.

def pack(kind, i, y):
    n = i + 1
    coins = kind == "coins"
    calls = [call("BuyCoinsClicked" if coins else "BuyGemsClicked", SHOP, "ShopPanelScript", i)]
    price = [label("CostText", "", 34, (0.5, 0.5), (0, 0), (220, 44), "#ffffff", outline=2)]
    if coins:
        price = [obj("Diamond", [rt((0.5, 0.5), (-56, 0), (38, 38)), image("diamond")]),
                 label("CostText", "", 34, (0.5, 0.5), (20, 0), (130, 44), "#ffffff", "Left",
                       outline=2)]
    return button(f"buy_{kind}{n}", "", (-510 + i * 340, y), (310, 230), calls, look=ROW,
                  children=[
                      obj("Picture", [rt((0.5, 1), (0, -60), (160, 130)),
                                      image(f"UI/Menu/buy_{kind}{n}", preserve_aspect=True)]),
                      obj("Icon", [rt((0.5, 0), (-95, 90), (36, 36)),
                                   image("coin_basic" if coins else "diamond")]),
                      label("EarnText", "", 36, (0.5, 0), (25, 90), (180, 44), GOLD, "Left",
                            outline=2),
                      obj("Price", [rt((0.5, 0), (0, 16), (260, 58)),
                                    image(GREEN, sliced=True)], price)])


def shop_panel():
    return obj("ShopPanel", [rt(stretch=True), {"type": "CanvasGroup", "alpha": 0},
                             {"type": "Animator", "triggers": ["In"], "unscaled_time": True},
                             {"type": "PanelAlphaScript"}, {"type": "ShopPanelScript"}], [
        board("Board", (0, 25), (1420, 620), [
            label("CoinsHeader", "Coins", 34, (0, 1), (110, -32), (200, 44), GOLD, "Left",
                  outline=3),
            label("GemsHeader", "Gems", 34, (0, 1), (110, -310), (200, 44), GOLD, "Left",
                  outline=3),
            obj("Content", [rt(stretch=True)],
                [pack("coins", i, 140) for i in range(4)] +
                [pack("gems", i, -140) for i in range(4)]),
            label("TestStoreNote", "Test store: no real money is charged", 26, (1, 1),
                  (-520, -32), (560, 40), "#ff8a7a", "Right", outline=2),
            button("Restore", "Restore purchases", (-120, -34), (220, 52),
                   [call("RestoreClicked", SHOP, "ShopPanelScript")], look=ROW,
                   anchor=(1, 1), word_size=22),
        ]),
    ], active=False)


# Dialogs.

def confirm_buy():
    dialog = popup("ConfirmBuy", (900, 620), [
        label("BuyCoinsDiamondsText", "Buy?", 52, (0.5, 1), (0, -64), (760, 70), GOLD,
              outline=4),
        obj("ItemImage", [rt((0.5, 0.5), (0, 60), (260, 220)),
                          image("UI/Menu/buy_coins1", preserve_aspect=True)]),
        obj("CoinImage", [rt((0.5, 0.5), (-110, -90), (48, 48)), image("coin_basic")],
            active=False),
        obj("DiamondImage", [rt((0.5, 0.5), (-110, -90), (48, 48)), image("diamond")],
            active=False),
        label("EarnText", "", 44, (0.5, 0.5), (40, -90), (260, 56), "#ffffff", "Left"),
        button("BuyButton", "", (0, 64), (360, 110),
               [call("ConfirmedBuyButtonPressed", CONFIRM, "ConfirmBuyScript")],
               anchor=(0.5, 0), children=[
                   obj("DiamondImage", [rt((0.5, 0.5), (-60, 0), (52, 52)), image("diamond")]),
                   label("DiamondCostText", "0", 46, (0.5, 0.5), (30, 0), (160, 60), "#ffffff",
                         "Left"),
                   label("CostText", "", 46, (0.5, 0.5), (0, 0), (300, 60), "#ffffff")]),
    ], trigger="PopupDrop", close="CancelClicked")
    for child in dialog["children"][0]["children"]:
        if child["name"] == "Close":
            child["components"][3]["_function"] = [call("CancelClicked", CONFIRM,
                                                         "ConfirmBuyScript")]
    # A tap beside the dialog cancels it.
    dialog["children"].insert(0, obj("Backdrop", [
        rt(stretch=True), image(color="#00000000", touches=True),
        {"type": "ConfirmBuyCancelScript"}]))
    dialog["components"].append({"type": "ConfirmBuyScript"})
    return dialog


def get_more():
    path = "/SubMenus/GetMore"
    # Smaller than the dialogs it opens over, so what was being bought stays in sight.
    dialog = popup("GetMore", (720, 340), [
        label("Text", "", 38, (0.5, 0.5), (0, 60), (640, 110), GOLD, wrap=True, outline=3),
        button("Shop", "Go to the shop", (0, 50), (440, 100),
               [call("ShopClicked", path, "GetMoreScript")], anchor=(0.5, 0), word_size=40),
    ], trigger="Pop", close="CloseClicked")
    for child in dialog["children"][0]["children"]:
        if child["name"] == "Close":
            child["components"][3]["_function"] = [call("CloseClicked", path, "GetMoreScript")]
    dialog["components"].append({"type": "GetMoreScript"})
    return dialog


def test_store():
    store = "/Panels"
    answers = [("Pay", "Pay", GREEN, 0), ("PayLater", "Pay later", ROW, 1),
               ("Decline", "Decline card", RED, 2), ("Cancel", "Cancel", ROW, 3)]
    buttons = [button(name, word, (-330 + i * 220, 60), (200, 90),
                      [call("AnswerSheet", store, "GemStoreScript", answer)], look=look,
                      anchor=(0.5, 0), word_size=30)
               for i, (name, word, look, answer) in enumerate(answers)]
    return popup("TestStore", (960, 520), [
        title("TEST STORE", 54, 560),
        label("Note", "A stand-in for the app store: no real money is charged.", 30,
              (0.5, 0.5), (0, 110), (860, 50), "#ff8a7a", outline=2),
        label("Product", "", 44, (0.5, 0.5), (0, 20), (860, 60), GOLD, outline=3),
        label("Question", "How should this purchase go?", 30, (0.5, 0.5), (0, -50), (860, 44),
              LIGHT, outline=2),
        *buttons,
    ], trigger="PopupDrop")


def prestige_explanation():
    path = "/SubMenus/PrestigeExplanation"
    pages = [
        ("PrestigeTotal", "YOUR COIN LEVEL",
         "Every coin you win is worth more at a higher coin level. It is the sum of three "
         "parts: prestige you buy, your league, and the video boost."),
        ("PrestigeBase", "BOUGHT PRESTIGE",
         "Each prestige level bought with coins raises the coin level by one, for good."),
        ("PrestigeLeague", "LEAGUE BONUS",
         "Higher leagues add to the coin level: Silver adds one, Gold two, and so on up to "
         "six in the Legendary league."),
        ("PrestigeBoost", "VIDEO BOOST",
         "Watching a video adds one level for 30 minutes, up to three hours at a time."),
    ]
    kids = []
    for i, (name, heading, body) in enumerate(pages):
        kids.append(obj(name, [rt(stretch=True)], [
            title(heading, 48, 620),
            label("Body", body, 34, (0.5, 0.5), (0, 50), (820, 200), LIGHT, wrap=True,
                  outline=2),
            label("Figure", "", 38, (0.5, 0.5), (0, -80), (820, 50), GOLD, outline=3),
            label("Page", f"{i + 1}/{len(pages)}", 26, (0, 0), (80, 40), (120, 40), LIGHT),
        ], active=i == 0))
    kids.append(button("Next", "Next", (0, 60), (300, 100),
                       [call("NextClicked", path, "ExplanationScript")], anchor=(0.5, 0),
                       word_size=42))
    dialog = popup("PrestigeExplanation", (960, 600), kids)
    dialog["components"].append({"type": "ExplanationScript"})
    return dialog


def popups():
    """In drawing order: the shop's offer and the store's sheet come in front of the others."""
    return [rope_upgrade_dialog(), confirm_buy(), prestige_explanation(), get_more(),
            test_store()]


# What the screens add to the menu's own objects.

def find(node, path):
    for name in path.split("/"):
        node = next(c for c in node["children"] if c["name"] == name)
    return node


def decorate(scene):
    panels = next(o for o in scene["objects"] if o["name"] == "Panels")
    panels["components"].append({"type": "GemStoreScript"})
    buttons = next(o for o in scene["objects"] if o["name"] == "MainMenuButtons")
    # The wallet's get-more pictures lead to the shop.
    for name in ("buy_more_image1", "buy_more_image2"):
        picture = find(buttons, "Money/" + name)
        picture["components"][1]["raycast_target"] = True
        picture["components"].append({"type": "ButtonScript", "_use_animation": False,
                                      "_function": [call("ShopClicked", "/SubMenus/GetMore",
                                                         "GetMoreScript")]})
    sub = next(o for o in scene["objects"] if o["name"] == "SubMenus")
    prestige = find(sub, "PrestigeMenu/Board")
    prestige["children"].append(icon_button(
        "Info", "UI/Menu/info", (70, -70), (80, 80),
        [call("StartExplanation", "/SubMenus/PrestigeExplanation", "ExplanationScript")],
        anchor=(0, 1)))
