"""The main menu's pictures: the nineteen league badges (LeagueAsset names them "League1" to
"League19"; the race's field list shows them too), the tab icons, the settings switches, the
neutral level card shown while a level has no preview, the chests of the slots (one per kind), the token card, the chest opening's card frames and
light, the backdrop and
the keyboard selection frame. Sized in interface units of a 1080-high screen.

    python3 tools/race_art/menu.py
"""
import math

from svg import Svg, circle, ellipse, fmt, group, mix, path, poly, rect, write

LINE = "#141a2c"

# Tier colours: (light, main, dark), Bronze to Legendary.
TIERS = [
    ("#f2c08a", "#c47a3a", "#7a4318"),   # Bronze
    ("#f4f7fb", "#aeb8c8", "#667387"),   # Silver
    ("#fff1a8", "#f5b700", "#a06a00"),   # Gold
    ("#d8fff6", "#5fd6c4", "#1f8a80"),   # Platinum
    ("#f0d2ff", "#a15ee8", "#5a2594"),   # Master
    ("#ffd0c8", "#ef4b3f", "#8a1a14"),   # Champion
    ("#fff8d6", "#ffd84a", "#e0529a"),   # Legendary
]


def star_points(cx, cy, r_out, r_in, n=5, turn=-math.pi / 2):
    pts = []
    for i in range(2 * n):
        a = turn + i * math.pi / n
        r = r_out if i % 2 == 0 else r_in
        pts.append((cx + r * math.cos(a), cy + r * math.sin(a)))
    return pts


def shield(cx, top, w, h):
    """A heraldic shield: flat top with rounded corners, pointed bottom."""
    l, r, b = cx - w / 2, cx + w / 2, top + h
    return (f"M{fmt(l + 18)} {fmt(top)} L{fmt(r - 18)} {fmt(top)} Q{fmt(r)} {fmt(top)} "
            f"{fmt(r)} {fmt(top + 18)} L{fmt(r)} {fmt(top + h * 0.5)} Q{fmt(r)} {fmt(top + h * 0.82)} "
            f"{fmt(cx)} {fmt(b)} Q{fmt(l)} {fmt(top + h * 0.82)} {fmt(l)} {fmt(top + h * 0.5)} "
            f"L{fmt(l)} {fmt(top + 18)} Q{fmt(l)} {fmt(top)} {fmt(l + 18)} {fmt(top)} Z")


def league_badge(league):
    """Tier by colour and shape (shield, then wings from Gold, a crown from Master), the step
    inside a tier by one to three stars."""
    svg = Svg(200, 200)
    tier = min((league - 1) // 3, 6)
    step = (league - 1) % 3 + 1 if tier < 6 else 3
    light, main, dark = TIERS[tier]
    # Wings behind the shield from Gold on.
    if tier >= 2:
        for side in (-1, 1):
            pts = [(100 + side * 48, 60), (100 + side * 96, 46), (100 + side * 86, 78),
                   (100 + side * 98, 92), (100 + side * 82, 114), (100 + side * 90, 128),
                   (100 + side * 52, 136)]
            wing = svg.linear(100, 40, 100, 140, [(0, light), (1, main)])
            svg.add(path(poly(pts), fill=wing, stroke=LINE, stroke_width=6,
                         stroke_linejoin="round"))
    svg.add(ellipse(100, 186, 58, 9, fill="#000000", opacity=0.25))
    g = svg.linear(0, 30, 0, 180, [(0, light), (0.45, main), (1, dark)])
    svg.add(path(shield(100, 34, 120, 146), fill=g, stroke=LINE, stroke_width=8,
                 stroke_linejoin="round"))
    svg.add(path(shield(100, 46, 96, 120), fill="none", stroke="#ffffff", stroke_width=3,
                 opacity=0.45))
    # A band across with the step's stars.
    band = svg.linear(0, 86, 0, 124, [(0, mix(dark, LINE, 0.3)), (1, mix(dark, LINE, 0.6))])
    svg.add(rect(44, 88, 112, 36, rx=10, fill=band, stroke=LINE, stroke_width=5))
    xs = {1: [100], 2: [82, 118], 3: [70, 100, 130]}[step]
    for x in xs:
        svg.add(path(poly(star_points(x, 106, 14, 6)), fill=light, stroke=LINE, stroke_width=3,
                     stroke_linejoin="round"))
    # A gem above the band.
    gem = [(100, 52), (116, 66), (100, 82), (84, 66)]
    svg.add(path(poly(gem), fill=mix(light, "#ffffff", 0.4), stroke=LINE, stroke_width=4,
                 stroke_linejoin="round"))
    svg.add(path("M92 60 L100 54", fill="none", stroke="#ffffff", stroke_width=4,
                 stroke_linecap="round", opacity=0.8))
    # A crown from Master on.
    if tier >= 4:
        crown = [(66, 36), (72, 6), (86, 24), (100, 0), (114, 24), (128, 6), (134, 36)]
        cg = svg.linear(0, 0, 0, 36, [(0, "#fff1a8"), (1, "#f5a300")])
        svg.add(path(poly(crown), fill=cg, stroke=LINE, stroke_width=5, stroke_linejoin="round"))
        for x in (72, 100, 128):
            svg.add(circle(x, 8 if x != 100 else 4, 4, fill="#ef4b3f", stroke=LINE,
                           stroke_width=2))
    # Light along the left side.
    svg.add(path("M54 56 L54 100", fill="none", stroke="#ffffff", stroke_width=7,
                 stroke_linecap="round", opacity=0.35))
    return svg


def switch(on):
    svg = Svg(160, 96)
    colour = "#2ec46d" if on else "#59617a"
    svg.add(rect(4, 10, 152, 82, rx=40, fill="#000000", opacity=0.3))
    g = svg.linear(0, 4, 0, 88, [(0, mix(colour, "#ffffff", 0.2)), (1, colour)])
    svg.add(rect(4, 4, 152, 82, rx=40, fill=g, stroke=LINE, stroke_width=5))
    svg.add(rect(22, 12, 116, 18, rx=9, fill="#ffffff", opacity=0.18))
    return svg


def level_card():
    """The neutral card of a level without its own preview: a calm sky, far hills and a rope
    line, so the card never shows as a blank square."""
    svg = Svg(480, 270)
    sky = svg.linear(0, 0, 0, 270, [(0, "#3b5b9a"), (0.6, "#6f93c8"), (1, "#a8c2e0")])
    svg.add(rect(0, 0, 480, 270, fill=sky))
    svg.add(path("M0 200 Q80 150 160 190 Q250 130 340 185 Q410 150 480 180 L480 270 L0 270 Z",
                 fill="#4a6a8c", opacity=0.8))
    svg.add(path("M0 230 Q120 200 240 228 Q360 205 480 226 L480 270 L0 270 Z", fill="#2f4a66"))
    svg.add(path("M120 40 Q220 140 300 110", fill="none", stroke="#f3dba0", stroke_width=5,
                 stroke_linecap="round", opacity=0.9))
    svg.add(circle(120, 40, 8, fill="#eef2f8", stroke=LINE, stroke_width=3))
    svg.add(circle(300, 110, 12, fill="#ffc21a", stroke=LINE, stroke_width=4))
    return svg


# The chest kinds: body (light, dark), bands, lock, and what sets each apart.
CHESTS = {
    "wooden": (("#dba062", "#7a4a22"), "#e8b84a", "#ffd84a", None),
    "silver": (("#e4eaf3", "#7d889c"), "#5a7fc0", "#cfe0ff", None),
    "golden": (("#ffe27a", "#c98a00"), "#a85a12", "#fff4c2", "studs"),
    "magical": (("#c38cf2", "#4a1f86"), "#ffd84a", "#7af5ff", "glow"),
}


def chest(kind="wooden"):
    (light, dark), band, lock, extra = CHESTS[kind]
    svg = Svg(160, 140)
    if extra == "glow":
        halo = svg.radial(80, 70, 78, [(0, "#b8f6ff", 0.9), (1, "#b8f6ff", 0)])
        svg.add(circle(80, 70, 78, fill=halo, opacity=0.8))
    svg.add(ellipse(80, 130, 62, 9, fill="#000000", opacity=0.3))
    body = svg.linear(0, 50, 0, 128, [(0, mix(light, dark, 0.25)), (1, dark)])
    svg.add(rect(18, 56, 124, 70, rx=10, fill=body, stroke=LINE, stroke_width=6))
    lid = svg.linear(0, 14, 0, 60, [(0, light), (1, mix(light, dark, 0.6))])
    svg.add(path("M18 60 Q18 16 80 16 Q142 16 142 60 Z", fill=lid, stroke=LINE, stroke_width=6,
                 stroke_linejoin="round"))
    for x in (40, 120):
        svg.add(rect(x - 7, 20, 14, 104, fill=band, stroke=LINE, stroke_width=4))
        if extra == "studs":
            for y in (40, 76, 108):
                svg.add(circle(x, y, 4, fill="#fff4c2", stroke=LINE, stroke_width=2))
    svg.add(rect(66, 52, 28, 32, rx=6, fill=lock, stroke=LINE, stroke_width=5))
    svg.add(circle(80, 66, 5, fill=LINE))
    if extra == "glow":
        for cx, cy in ((80, 30), (58, 100), (102, 100)):
            svg.add(path(poly([(cx, cy - 8), (cx + 7, cy), (cx, cy + 8), (cx - 7, cy)]),
                         fill="#7af5ff", stroke=LINE, stroke_width=2))
    return svg


def token_card():
    """A rope token card: the chest dialog's count of cards."""
    svg = Svg(100, 130)
    face = svg.linear(0, 8, 0, 122, [(0, "#5aa8ff"), (1, "#2a4fb8")])
    svg.add(rect(8, 8, 84, 114, rx=12, fill=face, stroke=LINE, stroke_width=6))
    svg.add(rect(18, 18, 64, 94, rx=7, fill="none", stroke="#bcd8ff", stroke_width=3,
                 opacity=0.7))
    svg.add(path("M50 30 C30 50 70 64 50 84 C36 98 56 104 62 100", fill="none",
                 stroke="#e8c46a", stroke_width=8, stroke_linecap="round"))
    svg.add(circle(50, 30, 7, fill="#ffd84a", stroke=LINE, stroke_width=3))
    return svg


def backdrop():
    """The menu's sky: dusk blue to a warm horizon, with far ridges."""
    svg = Svg(640, 360)
    sky = svg.linear(0, 0, 0, 360, [(0, "#16213f"), (0.55, "#2c4274"), (1, "#6c6f9c")])
    svg.add(rect(0, 0, 640, 360, fill=sky))
    svg.add(circle(500, 90, 40, fill="#fff3c4", opacity=0.18))
    svg.add(circle(500, 90, 24, fill="#fff3c4", opacity=0.35))
    svg.add(path("M0 280 Q90 230 170 262 Q260 210 360 256 Q450 220 540 250 Q600 236 640 246 "
                 "L640 360 L0 360 Z", fill="#283a63"))
    svg.add(path("M0 320 Q140 290 280 316 Q430 292 640 312 L640 360 L0 360 Z", fill="#1a2746"))
    return svg


def icon_base(svg, colour):
    g = svg.radial(60, 50, 70, [(0, mix(colour, "#ffffff", 0.45)), (0.65, colour),
                                (1, mix(colour, "#000000", 0.35))])
    svg.add(circle(64, 68, 54, fill="#000000", opacity=0.3))
    svg.add(circle(64, 64, 54, fill=g, stroke=LINE, stroke_width=6))


def stroke2(svg, d, width, colour="#ffffff"):
    svg.add(path(d, fill="none", stroke=LINE, stroke_width=width + 7, stroke_linecap="round",
                 stroke_linejoin="round"))
    svg.add(path(d, fill="none", stroke=colour, stroke_width=width, stroke_linecap="round",
                 stroke_linejoin="round"))


def tab_icon(kind):
    svg = Svg(128, 128)
    colours = {"arena": "#ff8a3d", "skins": "#a15ee8", "ropes": "#2ec46d", "shop": "#f5b700",
               "timetrial": "#3d8bff", "friends": "#ef4b3f", "team": "#5fd6c4",
               "loot": "#c47a3a"}
    icon_base(svg, colours[kind])
    if kind == "arena":  # crossed flags of a race
        stroke2(svg, "M40 96 L40 34 M88 96 L88 34", 6)
        svg.add(path("M40 34 L70 42 L40 56 Z", fill="#ffffff", stroke=LINE, stroke_width=4,
                     stroke_linejoin="round"))
        svg.add(path("M88 34 L58 42 L88 56 Z", fill="#ffffff", stroke=LINE, stroke_width=4,
                     stroke_linejoin="round"))
    elif kind == "skins":  # a head with a cap
        svg.add(circle(64, 70, 24, fill="#ffe0c2", stroke=LINE, stroke_width=5))
        svg.add(path("M38 62 Q40 36 64 36 Q88 36 90 62 Z", fill="#ffd84a", stroke=LINE,
                     stroke_width=5, stroke_linejoin="round"))
    elif kind == "ropes":  # a hook on a rope
        stroke2(svg, "M40 98 Q50 60 78 48", 6, "#f3dba0")
        stroke2(svg, "M78 48 L92 34 M92 34 Q100 46 104 34 M92 34 Q80 26 92 22", 5)
    elif kind == "shop":  # a coin bag
        svg.add(path("M40 58 Q40 100 64 100 Q88 100 88 58 Q88 48 64 48 Q40 48 40 58 Z",
                     fill="#e8b84a", stroke=LINE, stroke_width=5))
        svg.add(path("M52 48 L58 32 L70 32 L76 48", fill="#e8b84a", stroke=LINE, stroke_width=5,
                     stroke_linejoin="round"))
        stroke2(svg, "M58 70 Q64 64 70 70 Q64 80 58 86 Q64 92 70 86", 3)
    elif kind == "timetrial":  # a stopwatch
        svg.add(circle(64, 70, 28, fill="#ffffff", stroke=LINE, stroke_width=5))
        svg.add(rect(58, 30, 12, 12, rx=3, fill="#ffffff", stroke=LINE, stroke_width=4))
        stroke2(svg, "M64 70 L64 54 M64 70 L76 76", 3, LINE)
    elif kind == "friends":  # two heads
        for cx, c in ((50, "#ffe0c2"), (80, "#f2c08a")):
            svg.add(circle(cx, 56, 13, fill=c, stroke=LINE, stroke_width=4))
            svg.add(path(f"M{cx - 20} 96 Q{cx - 20} 72 {cx} 72 Q{cx + 20} 72 {cx + 20} 96 Z",
                         fill=c, stroke=LINE, stroke_width=4, stroke_linejoin="round"))
    elif kind == "team":  # a banner
        stroke2(svg, "M42 100 L42 30", 5)
        svg.add(path("M42 32 L90 32 L80 48 L90 64 L42 64 Z", fill="#ffffff", stroke=LINE,
                     stroke_width=4, stroke_linejoin="round"))
    elif kind == "loot":  # a small chest
        svg.add(rect(36, 60, 56, 34, rx=5, fill="#c9894a", stroke=LINE, stroke_width=5))
        svg.add(path("M36 62 Q36 40 64 40 Q92 40 92 62 Z", fill="#dba062", stroke=LINE,
                     stroke_width=5, stroke_linejoin="round"))
        svg.add(rect(58, 56, 12, 14, rx=3, fill="#ffd84a", stroke=LINE, stroke_width=3))
    svg.add(path("M30 46 Q44 20 76 18", fill="none", stroke="#ffffff", stroke_width=6,
                 stroke_linecap="round", opacity=0.35))
    return svg


def gear():
    svg = Svg(128, 128)
    icon_base(svg, "#59617a")
    pts = []
    for i in range(16):
        a = i * math.pi / 8
        r = 34 if i % 2 == 0 else 26
        pts.append((64 + r * math.cos(a), 64 + r * math.sin(a)))
    svg.add(path(poly(pts), fill="#eef2f8", stroke=LINE, stroke_width=5, stroke_linejoin="round"))
    svg.add(circle(64, 64, 11, fill="#59617a", stroke=LINE, stroke_width=4))
    return svg


def prestige():
    svg = Svg(128, 128)
    icon_base(svg, "#a15ee8")
    svg.add(path(poly(star_points(64, 66, 38, 16)), fill="#ffd84a", stroke=LINE, stroke_width=5,
                 stroke_linejoin="round"))
    return svg


def close():
    svg = Svg(96, 96)
    g = svg.radial(44, 40, 50, [(0, "#ff9a8a"), (1, "#c8322a")])
    svg.add(circle(48, 52, 40, fill="#000000", opacity=0.3))
    svg.add(circle(48, 48, 40, fill=g, stroke=LINE, stroke_width=6))
    stroke2(svg, "M34 34 L62 62 M62 34 L34 62", 6)
    return svg


def padlock():
    """The lock on a level card the player's league has not opened yet."""
    svg = Svg(96, 96)
    svg.add(path("M28 44 L28 32 Q28 12 48 12 Q68 12 68 32 L68 44", fill="none", stroke=LINE,
                 stroke_width=17, stroke_linecap="round"))
    svg.add(path("M28 44 L28 32 Q28 12 48 12 Q68 12 68 32 L68 44", fill="none",
                 stroke="#c9d2e3", stroke_width=9, stroke_linecap="round"))
    svg.add(rect(16, 44, 64, 46, rx=10, fill="#000000", opacity=0.3))
    body = svg.linear(0, 40, 0, 88, [(0, "#ffe282"), (1, "#d98a00")])
    svg.add(rect(16, 40, 64, 46, rx=10, fill=body, stroke=LINE, stroke_width=5))
    svg.add(circle(48, 58, 7, fill=LINE))
    svg.add(rect(45, 60, 6, 14, rx=3, fill=LINE))
    svg.add(rect(24, 45, 48, 7, rx=3, fill="#ffffff", opacity=0.35))
    return svg


def selection_frame():
    svg = Svg(96, 96)
    svg.add(rect(5, 5, 86, 86, rx=26, fill="none", stroke="#ffffff", stroke_width=8))
    svg.add(rect(5, 5, 86, 86, rx=26, fill="none", stroke="#ffc21a", stroke_width=4))
    return svg


def bar(kind):
    svg = Svg(120, 40)
    if kind == "back":
        svg.add(rect(2, 2, 116, 36, rx=18, fill="#0c1228", stroke=LINE, stroke_width=4))
    else:
        g = svg.linear(0, 2, 0, 38, [(0, "#ffe282"), (0.5, "#ffc21a"), (1, "#d98a00")])
        svg.add(rect(2, 2, 116, 36, rx=18, fill=g))
        svg.add(rect(10, 6, 100, 8, rx=4, fill="#ffffff", opacity=0.4))
    return svg


def tab(selected):
    svg = Svg(120, 120)
    if selected:
        g = svg.linear(0, 0, 0, 120, [(0, "#ffe282"), (1, "#f5a300")])
        svg.add(rect(4, 4, 112, 112, rx=28, fill=g, stroke=LINE, stroke_width=6))
    else:
        g = svg.linear(0, 0, 0, 120, [(0, "#34416a"), (1, "#161d38")])
        svg.add(rect(4, 4, 112, 112, rx=28, fill=g, stroke="#f5b700", stroke_width=4))
    return svg


# The chest opening stage: card frames by what they hold, and the light behind an opened chest.
CARD_FACES = {
    "plain": ("#f4f7fb", "#8fa3c4", "#dbe3f7"),       # coins and gems
    "common": ("#9fd0ff", "#2f63c8", "#cfe5ff"),
    "rare": ("#e2b8ff", "#6a2fbf", "#f0dcff"),
    "legendary": ("#fff1a8", "#d88a00", "#fff8d6"),
}


def loot_card(kind):
    """A big card of the chest opening: a framed face, lighter at the top."""
    light, dark, rim = CARD_FACES[kind]
    svg = Svg(200, 260)
    svg.add(rect(14, 20, 176, 232, rx=20, fill="#000000", opacity=0.3))
    face = svg.linear(0, 10, 0, 250, [(0, light), (1, dark)])
    svg.add(rect(10, 10, 180, 236, rx=20, fill=face, stroke=LINE, stroke_width=8))
    svg.add(rect(24, 24, 152, 208, rx=12, fill="none", stroke=rim, stroke_width=4,
                 opacity=0.8))
    if kind == "legendary":
        for cx, cy in ((38, 38), (162, 38), (38, 218), (162, 218)):
            svg.add(path(poly(star_points(cx, cy, 11, 5)), fill="#fff8d6", stroke=LINE,
                         stroke_width=2))
    return svg


def loot_glow():
    """Rays and a soft light behind an opened chest."""
    svg = Svg(400, 400)
    halo = svg.radial(200, 200, 200, [(0, "#fff3c4", 0.95), (0.45, "#ffd84a", 0.45),
                                      (1, "#ffd84a", 0)])
    for i in range(12):
        a = i * math.pi / 6
        b = a + math.pi / 18
        svg.add(path(poly([(200, 200), (200 + 200 * math.cos(a), 200 + 200 * math.sin(a)),
                           (200 + 200 * math.cos(b), 200 + 200 * math.sin(b))]),
                     fill="#fff3c4", opacity=0.22))
    svg.add(circle(200, 200, 200, fill=halo))
    return svg


def write_loot_stage():
    for kind in CARD_FACES:
        write(f"UI/Menu/card_{kind}", loot_card(kind))
    write("UI/Menu/loot_glow", loot_glow())


def main():
    for league in range(1, 20):
        write(f"League{league}", league_badge(league))
    write("UI/Menu/switch_on", switch(True), {"pixels_per_unit": 100, "border": [46, 46, 46, 46]})
    write("UI/Menu/switch_off", switch(False), {"pixels_per_unit": 100, "border": [46, 46, 46, 46]})
    write("UI/Menu/level_card", level_card())
    write("UI/Menu/chest", chest())
    for kind in CHESTS:
        write(f"LootBoxes/{kind} sprite", chest(kind))
    write("UI/Menu/token_card", token_card())
    write("UI/Menu/backdrop", backdrop())
    for kind in ("arena", "skins", "ropes", "shop", "timetrial", "friends", "team", "loot"):
        write(f"UI/Menu/tab_{kind}", tab_icon(kind))
    write("UI/Menu/settings", gear())
    write("UI/Menu/prestige", prestige())
    write("UI/Menu/close", close())
    write("UI/Menu/lock", padlock())
    write("UI/Menu/selection", selection_frame(), {"pixels_per_unit": 100,
                                                   "border": [34, 34, 34, 34]})
    write("UI/Menu/bar_back", bar("back"), {"pixels_per_unit": 100, "border": [20, 20, 20, 20]})
    write("UI/Menu/bar_fill", bar("fill"))
    write("UI/Menu/tab", tab(False), {"pixels_per_unit": 100, "border": [40, 40, 40, 40]})
    write("UI/Menu/tab_selected", tab(True), {"pixels_per_unit": 100, "border": [40, 40, 40, 40]})
    write_loot_stage()


if __name__ == "__main__":
    main()
