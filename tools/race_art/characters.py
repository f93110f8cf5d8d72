"""The racers: character skins in their poses, and the arms (hand skins).

A character picture is 160 x 160 with the body's centre in the middle, drawn at 100 pixels a
world unit: the body is about as wide as the character's collider (1 unit). It faces right; the
race mirrors it to face left. The arms are not in these pictures: they are soft chains drawn
with the hand pictures below (length along x, the glove at the right end).
"""
import math

from svg import Svg, circle, ellipse, group, mix, path, poly, rect, write, fmt

CX, CY, R = 80.0, 80.0, 48.0

# Each skin: its colours and the pieces that make it itself (headgear, marks, face).
SKINS = {
    0: {"body": "#4f86e8", "light": "#9cc2ff", "dark": "#2a55b0", "line": "#101f4a",
        "belly": "#dce9ff", "feet": "#f2f2f2", "hat": "cap", "hat_colour": "#ffffff"},
    1: {"body": "#2ec4b6", "light": "#8ff0e5", "dark": "#158a80", "line": "#0b3d39",
        "belly": "#d9fbf7", "feet": "#3d2c5e", "hat": "goggles", "hat_colour": "#ffb400"},
    2: {"body": "#ffd23f", "light": "#fff2a8", "dark": "#d89a12", "line": "#3a2a05",
        "belly": None, "feet": "#2a2416", "hat": "bee", "hat_colour": "#2a2416"},
    3: {"body": "#3b2a4a", "light": "#6c5585", "dark": "#1d1226", "line": "#0c0712",
        "belly": None, "feet": "#1d1226", "hat": "ninja", "hat_colour": "#d7263d"},
    4: {"body": "#5b7fd8", "light": "#a3bcf5", "dark": "#2f4d9c", "line": "#0f1a3a",
        "belly": "#c9d7fa", "feet": "#1c1c24", "hat": "tough", "hat_colour": "#16161c"},
    5: {"body": "#e63946", "light": "#ff8f8f", "dark": "#9d1c26", "line": "#3d060c",
        "belly": "#ffc2c2", "feet": "#2a0a0e", "hat": "devil", "hat_colour": "#2a0a0e"},
    6: {"body": "#d9a05b", "light": "#f6d39a", "dark": "#a56a2c", "line": "#3b2008",
        "belly": "#f7dfb4", "feet": "#e8b923", "hat": "pharaoh", "hat_colour": "#e8b923"},
    7: {"body": "#ff9a2e", "light": "#ffc98a", "dark": "#c8620e", "line": "#4a2004",
        "belly": "#fff3e4", "feet": "#3a2110", "hat": "fox", "hat_colour": "#3a2110"},
    8: {"body": "#5cc84a", "light": "#b3f08f", "dark": "#2f8a2a", "line": "#0f3a10",
        "belly": "#e8f7b8", "feet": "#4aa63a", "hat": "frog", "hat_colour": "#ff8fa3"},
    9: {"body": "#a0643a", "light": "#d89a68", "dark": "#6b3a1a", "line": "#2a1206",
        "belly": "#e2b48c", "feet": "#5e3a1e", "hat": "chief", "hat_colour": "#f4f0e6"},
    10: {"body": "#ff8a3d", "light": "#ffc07a", "dark": "#c2541a", "line": "#5a260b",
         "belly": "#ffe0bd", "feet": "#2b3a67", "hat": "bandana", "hat_colour": "#d7263d"},
}

# Pose name -> number of frames.
POSES = {"idle": 2, "walk": 4, "fly": 2, "rope": 2}


def band_y(y):
    """Half width of the body at height y."""
    d = y - CY
    return math.sqrt(max(R * R - d * d, 0.0))


def head_band(y0, y1):
    """A strip across the body between two heights, following its outline."""
    x0, x1 = band_y(y0), band_y(y1)
    return (f"M{fmt(CX - x0)} {fmt(y0)} Q{fmt(CX)} {fmt(y0 - 5)} {fmt(CX + x0)} {fmt(y0)} "
            f"A{fmt(R)} {fmt(R)} 0 0 1 {fmt(CX + x1)} {fmt(y1)} "
            f"Q{fmt(CX)} {fmt(y1 - 5)} {fmt(CX - x1)} {fmt(y1)} "
            f"A{fmt(R)} {fmt(R)} 0 0 1 {fmt(CX - x0)} {fmt(y0)} Z")


def feet_for(pose, frame):
    """Two feet: (x, y, rx, ry, rotation) each, back foot first."""
    if pose == "walk":
        phase = 2 * math.pi * frame / POSES["walk"]
        out = []
        for offset in (0.0, math.pi):
            p = phase + offset
            x = CX + 2 + 17 * math.cos(p)
            y = 133 - max(0.0, 7 * math.sin(p))
            out.append((x, y, 14, 8, -10 * math.sin(p)))
        return out
    if pose == "fly":
        swing = 6 if frame else 0
        return [(50 - swing, 126, 13, 8, -35), (110 + swing, 130, 13, 8, 25)]
    if pose == "rope":
        sway = 3 if frame else -3
        return [(71 + sway, 136, 9, 12, 10), (91 + sway, 137, 9, 12, -6)]
    return [(63, 132, 14, 8, 0), (99, 132, 14, 8, 0)]


# The eyes' places: the far one, then the near one (centre x, y, radii).
EYES = ((74, 72, 10, 12.5), (101, 71, 12, 14.5))
FROG_EYES = ((70, 40, 11, 12), (99, 38, 13, 14))


def eyes(s, look, blink, wide):
    """The two eyes: the near one bigger and further forward, looking `look` (dx, dy)."""
    line = s["line"]
    parts = []
    places = FROG_EYES if s["hat"] == "frog" else EYES
    if s["hat"] == "frog":
        for ex, ey, rx, ry in places:
            parts.append(circle(ex, ey + 3, rx + 6, fill=s["body"], stroke=line, stroke_width=4))
    if s["hat"] == "tough":
        return tough_shades(s, look)
    for ex, ey, rx, ry in places:
        if wide:
            rx, ry = rx + 1.5, ry + 2
        if blink:
            parts.append(path(f"M{fmt(ex - rx)} {fmt(ey + 2)} Q{fmt(ex)} {fmt(ey + 8)} "
                              f"{fmt(ex + rx)} {fmt(ey + 2)}", fill="none", stroke=line,
                              stroke_width=3.5, stroke_linecap="round"))
            continue
        parts.append(ellipse(ex, ey, rx, ry, fill="#ffffff", stroke=line, stroke_width=3))
        px, py = ex + look[0] * rx * 0.42, ey + look[1] * ry * 0.4
        parts.append(ellipse(px, py, rx * 0.5, ry * 0.52, fill="#1b1b2a"))
        parts.append(circle(px + rx * 0.18, py - ry * 0.22, rx * 0.17, fill="#ffffff"))
        if s["hat"] == "pharaoh":
            # Kohl lines drawn out past the eye, the pharaoh's look.
            parts.append(path(f"M{fmt(ex - rx)} {fmt(ey - 2)} Q{fmt(ex)} {fmt(ey - ry - 4)} "
                              f"{fmt(ex + rx + 8)} {fmt(ey - 3)}", fill="none", stroke="#101018",
                              stroke_width=3.5, stroke_linecap="round"))
        if s["hat"] in ("devil", "chief"):
            # Brows that mean business.
            parts.append(path(f"M{fmt(ex - rx)} {fmt(ey - ry - 5)} L{fmt(ex + rx)} "
                              f"{fmt(ey - ry + 1)}", stroke=line, stroke_width=4.5,
                              stroke_linecap="round"))
    return parts


def tough_shades(s, look):
    """Tough Guy never takes his sunglasses off; a scar runs under the near lens."""
    line = s["line"]
    glint = 4 * look[0]
    return [path("M60 64 L118 62", stroke=line, stroke_width=4),
            path("M62 62 L90 62 Q90 82 76 82 Q62 82 62 68 Z", fill="#15151b", stroke=line,
                 stroke_width=3, stroke_linejoin="round"),
            path("M92 61 L122 60 Q122 82 106 82 Q92 82 92 66 Z", fill="#15151b", stroke=line,
                 stroke_width=3, stroke_linejoin="round"),
            path(f"M{fmt(98 + glint)} 65 L{fmt(106 + glint)} 65", stroke="#8fb8ff",
                 stroke_width=3, stroke_linecap="round", opacity=0.8),
            path(f"M{fmt(68 + glint)} 66 L{fmt(74 + glint)} 66", stroke="#8fb8ff",
                 stroke_width=3, stroke_linecap="round", opacity=0.8),
            path("M114 84 L120 97 M113 89 L119 88 M115 93 L121 92", stroke="#f2d6d0",
                 stroke_width=2.2, stroke_linecap="round")]


def mouth(s, pose, frame):
    line = s["line"]
    kind = s["hat"]
    if kind == "tough":
        if pose == "fly":
            return [path("M86 100 L108 97", stroke=line, stroke_width=4.5, stroke_linecap="round"),
                    rect(90, 96, 14, 6, rx=2, fill="#ffffff", stroke=line, stroke_width=2)]
        return [path("M84 101 Q96 94 109 99", fill="none", stroke=line, stroke_width=4.5,
                     stroke_linecap="round")]
    if kind == "frog":
        return [path("M66 92 Q96 116 124 88", fill="none", stroke=line, stroke_width=4,
                     stroke_linecap="round"),
                ellipse(100, 100, 7, 3.5, fill="#ff7a8a", opacity=0.8 if pose == "fly" else 0)]
    if pose == "fly":
        parts = [ellipse(96, 99, 8, 9 if frame else 7.5, fill="#6b1020", stroke=line,
                         stroke_width=3),
                 ellipse(96, 103, 4.5, 3, fill="#ff7a8a")]
    elif pose == "rope":
        parts = [path("M86 98 Q96 103 106 96", fill="none", stroke=line, stroke_width=3.5,
                      stroke_linecap="round"),
                 path("M104 94 L108 98", fill="none", stroke=line, stroke_width=3,
                      stroke_linecap="round")]
    else:
        parts = [path("M84 94 Q96 106 108 93", fill="#7a1c2c", stroke=line, stroke_width=3.5,
                      stroke_linecap="round", stroke_linejoin="round"),
                 path("M89 98 Q96 103 103 98", fill="#ff8a99")]
        if kind == "devil":
            parts.append(path("M99 97 L102 104 L105 96 Z", fill="#ffffff", stroke=line,
                              stroke_width=1.5, stroke_linejoin="round"))
    if kind == "ninja":
        # The mask covers the mouth: only its folds show.
        return [path("M84 98 Q96 102 108 97", fill="none", stroke=mix(s["body"], "#000000", 0.5),
                     stroke_width=3, stroke_linecap="round")]
    if kind == "pharaoh":
        # The braided false beard of a king.
        parts.append(path("M91 104 L101 104 L100 126 Q96 130 92 126 Z", fill="#3b2a14",
                          stroke=line, stroke_width=2.5, stroke_linejoin="round"))
        for y in (110, 116, 122):
            parts.append(path(f"M92 {y} L100 {y}", stroke="#c9962a", stroke_width=2))
    if kind == "devil":
        parts.append(path("M90 108 Q96 126 102 108", fill=s["dark"], stroke=line, stroke_width=2.5))
    return parts


def hat_back(s, pose, frame):
    """What sits behind the body: tails, wings, headcloth, feathers."""
    kind = s["hat"]
    c = s["hat_colour"]
    line = s["line"]
    flap = (3 if frame % 2 else -3) if pose in ("fly", "walk") else 0
    if kind in ("bandana", "ninja"):
        dark = mix(c, "#000000", 0.35)
        stream = {"fly": 18, "rope": 4}.get(pose, 8)
        tails = []
        for dy, k in ((-6, 1.0), (4, 0.8)):
            x0, y0 = 38, 52 + dy * 0.3
            x1, y1 = 38 - (14 + stream) * k, 54 + dy + flap * k + (10 if pose == "rope" else 0)
            tails.append(path(f"M{fmt(x0)} {fmt(y0 - 5)} Q{fmt((x0 + x1) / 2)} "
                              f"{fmt(y0 - 10 + flap)} {fmt(x1)} {fmt(y1 - 6)} L{fmt(x1 + 3)} "
                              f"{fmt(y1 + 5)} Q{fmt((x0 + x1) / 2)} {fmt(y0 + 4 - flap)} "
                              f"{fmt(x0)} {fmt(y0 + 5)} Z", fill=c if k == 1.0 else dark,
                              stroke=line, stroke_width=2.5, stroke_linejoin="round"))
        return tails
    if kind == "bee":
        beat = {"fly": 14, "walk": 4}.get(pose, 0) * (1 if frame % 2 else -1)
        return [ellipse(52, 34 + beat * 0.3, 20, 30, fill="#e8f6ff", stroke="#6d8aa8",
                        stroke_width=2.5, opacity=0.85,
                        transform=f"rotate({fmt(-35 + beat)} 52 44)"),
                ellipse(40, 48 + beat * 0.3, 15, 24, fill="#e8f6ff", stroke="#6d8aa8",
                        stroke_width=2.5, opacity=0.85,
                        transform=f"rotate({fmt(-60 + beat)} 40 54)"),
                path("M30 96 L14 100 L30 106 Z", fill="#2a2416", stroke=line, stroke_width=2)]
    if kind == "devil":
        swish = 6 * (1 if frame % 2 else -1) if pose != "idle" else 0
        return [path(f"M40 100 Q18 108 20 {fmt(84 + swish)} Q22 {fmt(70 + swish)} 10 "
                     f"{fmt(66 + swish)}", fill="none", stroke=s["dark"], stroke_width=5,
                     stroke_linecap="round"),
                path(f"M4 {fmt(62 + swish)} L18 {fmt(58 + swish)} L14 {fmt(74 + swish)} Z",
                     fill=s["dark"], stroke=line, stroke_width=2, stroke_linejoin="round")]
    if kind == "pharaoh":
        # The nemes headcloth falls behind the head onto the shoulders, striped gold and blue.
        parts = [path("M34 50 Q30 100 40 118 L60 118 Q50 90 52 52 Z", fill=c, stroke=line,
                      stroke_width=3, stroke_linejoin="round")]
        for y in range(60, 118, 12):
            parts.append(path(f"M{fmt(33 + (y - 60) * 0.08)} {y} L{fmt(52 - (y - 60) * 0.05)} "
                              f"{y + 2}", stroke="#2a4fa8", stroke_width=5))
        return parts
    if kind == "chief":
        # The war bonnet: a fan of feathers behind the head and a trail down the back.
        parts = []
        lift = {"fly": -6, "rope": -2}.get(pose, 0)
        for i in range(9):
            a = math.radians(-170 + i * 20)
            ca, sa = math.cos(a), math.sin(a)
            nx, ny = -sa, ca
            x0, y0 = CX + 26 * ca, 54 + 26 * sa
            x1, y1 = CX + 64 * ca, 56 + 64 * sa + lift
            mx, my = (x0 + x1) / 2, (y0 + y1) / 2
            parts.append(path(f"M{fmt(x0)} {fmt(y0)} Q{fmt(mx + nx * 9)} {fmt(my + ny * 9)} "
                              f"{fmt(x1)} {fmt(y1)} Q{fmt(mx - nx * 9)} {fmt(my - ny * 9)} "
                              f"{fmt(x0)} {fmt(y0)} Z", fill=c, stroke=line, stroke_width=2.2,
                              stroke_linejoin="round"))
            tx, ty = CX + 56 * ca, 56 + 56 * sa + lift
            parts.append(path(f"M{fmt(tx + nx * 4)} {fmt(ty + ny * 4)} L{fmt(x1)} {fmt(y1)} "
                              f"L{fmt(tx - nx * 4)} {fmt(ty - ny * 4)} Z", fill="#3a2414"))
            parts.append(path(f"M{fmt(x0)} {fmt(y0)} L{fmt(tx)} {fmt(ty)}", stroke="#c9b9a0",
                              stroke_width=1.2))
        trail = {"fly": 24, "rope": 4, "walk": 10}.get(pose, 6)
        for k in range(4):
            y = 66 + k * 16
            parts.append(path(f"M36 {y} Q{fmt(24 - trail * 0.4)} {y + 4 + flap} "
                              f"{fmt(18 - trail)} {y + 12 + flap} L{fmt(26 - trail * 0.6)} "
                              f"{y + 16} Q32 {y + 12} 38 {y + 10} Z",
                              fill=c if k % 2 == 0 else "#d9442b", stroke=line, stroke_width=2))
        return parts
    if kind == "fox":
        sway = 5 * (1 if frame % 2 else -1) if pose != "idle" else 0
        return [path(f"M40 104 Q6 {fmt(110 + sway)} 8 {fmt(78 + sway)} Q20 {fmt(92 + sway)} "
                     "42 92 Z", fill=s["body"], stroke=line, stroke_width=3,
                     stroke_linejoin="round"),
                path(f"M8 {fmt(78 + sway)} Q10 {fmt(92 + sway)} 20 {fmt(95 + sway * 0.6)} Q12 "
                     f"{fmt(86 + sway)} 8 {fmt(78 + sway)} Z", fill="#ffffff")]
    return []


def body_marks(s):
    """Patterns on the body, inside its outline."""
    kind = s["hat"]
    line = s["line"]
    if kind == "bee":
        return [path(head_band(y, y + 11), fill="#2a2416") for y in (58, 84, 108)]
    if kind == "ninja":
        # The slit of the mask, where the eyes show.
        return [path(head_band(56, 88), fill="#f1c9a0", stroke=line, stroke_width=2.5)]
    if kind == "fox":
        return [path("M82 84 Q100 70 126 82 Q124 104 100 110 Q84 104 82 84 Z", fill=s["belly"]),
                circle(125, 84, 5, fill="#1b1b2a")]
    if kind == "chief":
        return [path("M62 84 L74 86 M63 92 L75 94", stroke="#ffffff", stroke_width=3.5,
                     stroke_linecap="round"),
                path("M112 80 L122 78 M112 88 L123 86", stroke="#d9442b", stroke_width=3.5,
                     stroke_linecap="round"),
                path("M58 114 Q80 126 104 118", fill="none", stroke="#2a1206", stroke_width=2),
                *[path(f"M{x} {y} l-3 9 l6 0 Z", fill="#f4f0e6", stroke=line, stroke_width=1.2)
                  for x, y in ((66, 118), (76, 122), (86, 123), (96, 121))]]
    if kind == "tough":
        dots = []
        for x, y in ((86, 106), (92, 109), (98, 109), (104, 107), (110, 104), (89, 112),
                     (95, 114), (101, 113), (107, 110)):
            dots.append(circle(x, y, 1.3, fill=line, opacity=0.6))
        dots.append(path("M58 116 Q80 132 112 116", fill="none", stroke="#ffd23f",
                         stroke_width=4, stroke_linecap="round"))
        return dots
    if kind == "frog":
        return [ellipse(66, 70, 5, 4, fill=s["dark"], opacity=0.5),
                ellipse(58, 92, 4, 3, fill=s["dark"], opacity=0.5)]
    return []


def hat_front(s):
    c = s["hat_colour"]
    line = s["line"]
    kind = s["hat"]
    if kind == "bandana":
        light = mix(c, "#ffffff", 0.35)
        return [path(head_band(44, 58), fill=c, stroke=line, stroke_width=3,
                     stroke_linejoin="round"),
                path(head_band(47, 50), fill=light, opacity=0.55),
                circle(36, 53, 6.5, fill=mix(c, "#000000", 0.2), stroke=line, stroke_width=2.5)]
    if kind == "ninja":
        return [path(head_band(46, 56), fill=c, stroke=line, stroke_width=3),
                circle(36, 52, 6, fill=mix(c, "#000000", 0.2), stroke=line, stroke_width=2.5),
                rect(94, 46, 12, 9, rx=2, fill="#c0c6d0", stroke=line, stroke_width=2)]
    if kind == "goggles":
        # Goggles pushed up on the forehead, with a tuft of hair above.
        return [path("M68 36 Q70 18 82 27 Q86 12 96 30", fill="none", stroke=line,
                     stroke_width=5, stroke_linecap="round"),
                path(head_band(45, 54), fill="#3b3450", stroke=line, stroke_width=2.5),
                circle(78, 47, 10.5, fill=c, stroke=line, stroke_width=3),
                circle(101, 47, 10.5, fill=c, stroke=line, stroke_width=3),
                circle(78, 47, 6.5, fill="#9fe8ff", stroke=mix(c, "#000000", 0.3),
                       stroke_width=1.5),
                circle(101, 47, 6.5, fill="#9fe8ff", stroke=mix(c, "#000000", 0.3),
                       stroke_width=1.5),
                circle(75.5, 44.5, 2.2, fill="#ffffff"), circle(98.5, 44.5, 2.2, fill="#ffffff")]
    if kind == "cap":
        # A cap with its peak to the front.
        return [path("M40 54 Q44 24 80 24 Q116 24 120 52 Z", fill="#e63946", stroke=line,
                     stroke_width=3, stroke_linejoin="round"),
                path("M104 46 Q130 42 140 52 Q126 58 106 56 Z", fill="#b51f2c", stroke=line,
                     stroke_width=3, stroke_linejoin="round"),
                path("M80 24 L80 52", stroke="#b51f2c", stroke_width=2.5),
                circle(80, 24, 4, fill=c, stroke=line, stroke_width=2),
                path("M54 48 Q80 40 112 47", fill="none", stroke=c, stroke_width=4)]
    if kind == "bee":
        return [path("M70 34 Q62 14 52 10", fill="none", stroke=c, stroke_width=3.5,
                     stroke_linecap="round"),
                path("M92 33 Q98 12 110 8", fill="none", stroke=c, stroke_width=3.5,
                     stroke_linecap="round"),
                circle(52, 10, 5, fill=c), circle(110, 8, 5, fill=c)]
    if kind == "tough":
        # A mohawk, a headband under it.
        spikes = []
        for k in range(6):
            a = math.radians(-140 + k * 20)
            bx, by = CX + R * 0.98 * math.cos(a), CY + R * 0.98 * math.sin(a)
            tx, ty = CX + (R + 16) * math.cos(a - 0.12), CY + (R + 16) * math.sin(a - 0.12)
            spikes.append((bx, by, tx, ty))
        d = f"M{fmt(spikes[0][0])} {fmt(spikes[0][1])}"
        for bx, by, tx, ty in spikes:
            d += f" L{fmt(tx)} {fmt(ty)} L{fmt(bx + 6)} {fmt(by + 2)}"
        d += f" Q{fmt(CX)} {fmt(CY - R + 10)} {fmt(spikes[0][0])} {fmt(spikes[0][1])} Z"
        return [path(d, fill=c, stroke=line, stroke_width=3, stroke_linejoin="round"),
                path(head_band(42, 50), fill="#e63946", stroke=line, stroke_width=2.5)]
    if kind == "devil":
        return [path("M56 42 Q44 24 50 6 Q58 26 72 34 Z", fill="#f4f0e6", stroke=line,
                     stroke_width=3, stroke_linejoin="round"),
                path("M100 34 Q112 24 112 4 Q124 26 114 44 Z", fill="#f4f0e6", stroke=line,
                     stroke_width=3, stroke_linejoin="round")]
    if kind == "pharaoh":
        parts = [path("M34 56 Q36 22 80 20 Q124 22 126 56 Q104 44 80 44 Q56 44 34 56 Z",
                      fill=c, stroke=line, stroke_width=3, stroke_linejoin="round")]
        for k in range(1, 6):
            x = 34 + k * 15.4
            parts.append(path(f"M{fmt(x)} {fmt(44 - 20 * math.sin(math.pi * k / 6) + 4)} "
                              f"L{fmt(x + (x - 80) * 0.08)} 46", stroke="#2a4fa8",
                              stroke_width=6))
        # The cobra on the brow.
        parts.append(path("M80 44 Q74 34 80 26 Q86 34 80 44 Z", fill="#e8b923", stroke=line,
                          stroke_width=2.5))
        parts.append(circle(80, 32, 2, fill="#d7263d"))
        # The lappet hanging in front of the near shoulder.
        parts.append(path("M120 52 Q128 84 122 108 L108 108 Q114 80 108 50 Z", fill=c,
                          stroke=line, stroke_width=3, stroke_linejoin="round"))
        for y in range(62, 108, 12):
            parts.append(path(f"M{fmt(109 + (y - 62) * 0.02)} {y} L{fmt(125 - (y - 62) * 0.05)} "
                              f"{y}", stroke="#2a4fa8", stroke_width=5))
        return parts
    if kind == "fox":
        parts = []
        for x0, x1, tip in ((48, 74, (52, 8)), (88, 114, (112, 6))):
            parts.append(path(f"M{x0} 44 L{tip[0]} {tip[1]} L{x1} 36 Z", fill=s["body"],
                              stroke=line, stroke_width=3, stroke_linejoin="round"))
            parts.append(path(f"M{x0 + 6} 38 L{tip[0]} {tip[1] + 6} L{x1 - 8} 35 Z",
                              fill="#3a2110"))
        return parts
    if kind == "frog":
        return [ellipse(112, 92, 7, 4.5, fill=c, opacity=0.6)]
    if kind == "chief":
        # The bonnet's brow band, beaded.
        parts = [path(head_band(40, 52), fill="#d9442b", stroke=line, stroke_width=3)]
        for k, x in enumerate(range(46, 120, 10)):
            parts.append(circle(x, 46 + abs(x - 80) * 0.06, 3,
                                fill=["#2f8f83", "#f4f0e6", "#e9b43a"][k % 3]))
        return parts
    return []


def character(skin, pose, frame):
    s = SKINS[skin]
    svg = Svg(160, 160)
    body = svg.radial(CX - 16, CY - 20, R * 1.45,
                      [(0, s["light"]), (0.45, s["body"]), (1, s["dark"])], fx=CX - 22, fy=CY - 26)
    bob = -2.5 if pose == "walk" and frame % 2 else 0
    breathe = 1.5 if pose == "idle" and frame == 1 else 0
    parts = []
    parts += hat_back(s, pose, frame)
    for x, y, rx, ry, rot in feet_for(pose, frame):
        parts.append(ellipse(x, y, rx, ry, fill=s["feet"], stroke=mix(s["feet"], "#000000", 0.5),
                             stroke_width=2.5,
                             transform=f"rotate({fmt(rot)} {fmt(x)} {fmt(y)})"))
        parts.append(ellipse(x - rx * 0.25, y - ry * 0.35, rx * 0.45, ry * 0.3, fill="#ffffff",
                             opacity=0.25, transform=f"rotate({fmt(rot)} {fmt(x)} {fmt(y)})"))
    face = []
    face.append(circle(CX, CY, R, fill=body, stroke=s["line"], stroke_width=4.5))
    if s["belly"]:
        face.append(ellipse(CX + 8, CY + 22, 28, 19, fill=s["belly"], opacity=0.85))
    face += body_marks(s)
    face.append(ellipse(CX - 20, CY - 24, 13, 8, fill="#ffffff", opacity=0.35,
                        transform=f"rotate(-30 {fmt(CX - 20)} {fmt(CY - 24)})"))
    if s["hat"] not in ("ninja", "tough"):
        face.append(ellipse(112, 88, 7, 4.5, fill="#ff5d73", opacity=0.45))
        face.append(ellipse(64, 89, 5.5, 4, fill="#ff5d73", opacity=0.35))
    look = {"rope": (0.45, -0.75), "fly": (0.7, -0.1)}.get(pose, (0.6, 0.1))
    blink = pose == "idle" and frame == 1
    if s["hat"] == "frog":
        face += mouth(s, pose, frame)
        face += hat_front(s)
        face += eyes(s, look, blink, pose == "fly")
    else:
        face += eyes(s, look, blink, pose == "fly")
        face += mouth(s, pose, frame)
        face += hat_front(s)
    parts.append(group(face, transform=f"translate(0 {fmt(bob)}) "
                       f"translate({fmt(CX)} {fmt(CY + R)}) scale({fmt(1 + breathe / 100)} "
                       f"{fmt(1 - breathe / 100)}) translate({fmt(-CX)} {fmt(-CY - R)})"))
    svg.add(group(parts))
    return svg


# Hand skins: glove colour, its shading, the arm's colour and the glove's kind.
HANDS = {
    2: ("#e63946", "#9d1c26", "#2a2f4a", "boxing"),
    3: ("#7bd389", "#2f7d3e", "#24403a", "claw"),
    4: ("#ffffff", "#b9c2d6", "#283250", "glove"),
    5: ("#ffd23f", "#c9962a", "#3b2f1a", "glove"),
    6: ("#9ab8ff", "#4a64b8", "#2c3346", "robot"),
}


def hand(number):
    """An arm from the shoulder (left) to the hand (right), 234 x 108."""
    colour, shade, arm, kind = HANDS[number]
    svg = Svg(234, 108)
    mid = 54
    line = "#1d2233"
    sleeve = svg.linear(0, mid - 16, 0, mid + 16, [(0, mix(arm, "#ffffff", 0.3)), (0.5, arm),
                                                   (1, mix(arm, "#000000", 0.4))])
    svg.add(rect(0, mid - 13, 160, 26, rx=13, fill=sleeve, stroke=line, stroke_width=3))
    svg.add(rect(4, mid - 8, 150, 5, rx=2.5, fill="#ffffff", opacity=0.18))
    g = svg.radial(170, mid - 16, 60, [(0, mix(colour, "#ffffff", 0.5)), (0.55, colour),
                                       (1, shade)])
    if kind == "boxing":
        svg.add(rect(140, mid - 22, 22, 44, rx=6, fill=mix(colour, "#ffffff", 0.75), stroke=line,
                     stroke_width=3))
        svg.add(ellipse(192, mid, 38, 34, fill=g, stroke=line, stroke_width=3.5))
        svg.add(path(f"M168 {mid + 18} Q188 {mid + 30} 210 {mid + 16}", fill="none",
                     stroke=shade, stroke_width=3, stroke_linecap="round"))
    elif kind == "claw":
        svg.add(ellipse(178, mid, 26, 24, fill=g, stroke=line, stroke_width=3))
        for dy in (-18, 0, 18):
            svg.add(path(f"M196 {mid + dy - 7} Q222 {mid + dy * 1.3} 228 {mid + dy * 1.5 + 2} "
                         f"Q214 {mid + dy + 6} 196 {mid + dy + 7} Z", fill=mix(colour, "#ffffff",
                                                                                 0.55),
                         stroke=line, stroke_width=2.5, stroke_linejoin="round"))
    elif kind == "robot":
        svg.add(rect(148, mid - 20, 18, 40, rx=4, fill="#c9d3e8", stroke=line, stroke_width=3))
        svg.add(rect(162, mid - 26, 44, 52, rx=10, fill=g, stroke=line, stroke_width=3))
        for dy in (-16, -3, 10):
            svg.add(rect(204, mid + dy - 4, 24, 9, rx=4, fill=mix(colour, "#ffffff", 0.4),
                         stroke=line, stroke_width=2.5))
        svg.add(circle(184, mid, 6, fill="#fff36b", stroke=line, stroke_width=2))
    else:
        svg.add(rect(140, mid - 20, 20, 40, rx=7, fill=mix(colour, "#000000", 0.08), stroke=line,
                     stroke_width=3))
        svg.add(path(f"M158 {mid - 26} Q188 {mid - 40} 214 {mid - 22} Q234 {mid - 6} "
                     f"230 {mid + 8} Q226 {mid + 30} 204 {mid + 32} Q178 {mid + 38} "
                     f"158 {mid + 24} Z", fill=g, stroke=line, stroke_width=3.5,
                     stroke_linejoin="round"))
        svg.add(path(f"M176 {mid - 30} Q172 {mid - 44} 186 {mid - 42} Q194 {mid - 38} 192 "
                     f"{mid - 28}", fill=g, stroke=line, stroke_width=3, stroke_linejoin="round"))
        for dy in (-8, 6):
            svg.add(path(f"M200 {mid + dy} L222 {mid + dy + 1}", fill="none", stroke=shade,
                         stroke_width=2.5, stroke_linecap="round"))
    return svg


def main():
    for skin in SKINS:
        for pose, frames in POSES.items():
            for f in range(frames):
                write(f"character{skin}/{pose}/animation{f + 1}", character(skin, pose, f))
    for n in HANDS:
        write(f"Hands/hands{n}", hand(n))
        for suffix in ("MaterialUnlit", "Material"):
            from svg import write_json
            write_json(f"Hands/Hand{n}{suffix}.material.json",
                       {"textures": {"_MainTex": f"Hands/hands{n}"}})


if __name__ == "__main__":
    main()
