"""The racers: character skins in their poses, and the arms (hand skins).

A character picture is 160 x 160 with the body's centre in the middle, drawn at 100 pixels a
world unit: the body is about as wide as the character's collider (1 unit). It faces right; the
race mirrors it to face left. The arms are not in these pictures: they are soft chains drawn
with the hand pictures below (length along x, the glove at the right end).
"""
import math

from svg import Svg, circle, ellipse, group, mix, path, poly, rect, write, fmt

CX, CY, R = 80.0, 80.0, 48.0

SKINS = {
    10: {"body": "#ff8a3d", "light": "#ffc07a", "dark": "#c2541a", "line": "#5a260b",
         "belly": "#ffe0bd", "feet": "#2b3a67", "hat": "bandana", "hat_colour": "#d7263d"},
    1: {"body": "#2ec4b6", "light": "#8ff0e5", "dark": "#158a80", "line": "#0b3d39",
        "belly": "#d9fbf7", "feet": "#3d2c5e", "hat": "goggles", "hat_colour": "#ffb400"},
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


def eyes(s, look, blink, wide):
    """The two eyes: the near one bigger and further forward, looking `look` (dx, dy)."""
    line = s["line"]
    parts = []
    for ex, ey, rx, ry in ((74, 72, 10, 12.5), (101, 71, 12, 14.5)):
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
    return parts


def mouth(s, pose, frame):
    line = s["line"]
    if pose == "fly":
        return [ellipse(96, 99, 8, 9 if frame else 7.5, fill="#6b1020", stroke=line,
                        stroke_width=3),
                ellipse(96, 103, 4.5, 3, fill="#ff7a8a")]
    if pose == "rope":
        return [path("M86 98 Q96 103 106 96", fill="none", stroke=line, stroke_width=3.5,
                     stroke_linecap="round"),
                path("M104 94 L108 98", fill="none", stroke=line, stroke_width=3,
                     stroke_linecap="round")]
    return [path("M84 94 Q96 106 108 93", fill="#7a1c2c", stroke=line, stroke_width=3.5,
                 stroke_linecap="round", stroke_linejoin="round"),
            path("M89 98 Q96 103 103 98", fill="#ff8a99")]


def hat_back(s, pose, frame):
    """What sits behind the body: the bandana's tails."""
    if s["hat"] != "bandana":
        return []
    c = s["hat_colour"]
    dark = mix(c, "#000000", 0.35)
    stream = {"fly": 18, "rope": 4}.get(pose, 8)
    flap = (3 if frame % 2 else -3) if pose in ("fly", "walk") else 0
    tails = []
    for dy, k in ((-6, 1.0), (4, 0.8)):
        x0, y0 = 38, 52 + dy * 0.3
        x1, y1 = 38 - (14 + stream) * k, 54 + dy + flap * k + (10 if pose == "rope" else 0)
        tails.append(path(f"M{fmt(x0)} {fmt(y0 - 5)} Q{fmt((x0 + x1) / 2)} {fmt(y0 - 10 + flap)} "
                          f"{fmt(x1)} {fmt(y1 - 6)} L{fmt(x1 + 3)} {fmt(y1 + 5)} "
                          f"Q{fmt((x0 + x1) / 2)} {fmt(y0 + 4 - flap)} {fmt(x0)} {fmt(y0 + 5)} Z",
                          fill=c if k == 1.0 else dark, stroke=s["line"], stroke_width=2.5,
                          stroke_linejoin="round"))
    return tails


def hat_front(s):
    c = s["hat_colour"]
    line = s["line"]
    if s["hat"] == "bandana":
        light = mix(c, "#ffffff", 0.35)
        return [path(head_band(44, 58), fill=c, stroke=line, stroke_width=3,
                     stroke_linejoin="round"),
                path(head_band(47, 50), fill=light, opacity=0.55),
                circle(36, 53, 6.5, fill=mix(c, "#000000", 0.2), stroke=line, stroke_width=2.5)]
    # Goggles pushed up on the forehead, with a tuft of hair above.
    return [path("M68 36 Q70 18 82 27 Q86 12 96 30", fill="none", stroke=line, stroke_width=5,
                 stroke_linecap="round"),
            path(head_band(45, 54), fill="#3b3450", stroke=line, stroke_width=2.5),
            circle(78, 47, 10.5, fill=c, stroke=line, stroke_width=3),
            circle(101, 47, 10.5, fill=c, stroke=line, stroke_width=3),
            circle(78, 47, 6.5, fill="#9fe8ff", stroke=mix(c, "#000000", 0.3), stroke_width=1.5),
            circle(101, 47, 6.5, fill="#9fe8ff", stroke=mix(c, "#000000", 0.3), stroke_width=1.5),
            circle(75.5, 44.5, 2.2, fill="#ffffff"), circle(98.5, 44.5, 2.2, fill="#ffffff")]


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
    face.append(ellipse(CX + 8, CY + 22, 28, 19, fill=s["belly"], opacity=0.85))
    face.append(ellipse(CX - 20, CY - 24, 13, 8, fill="#ffffff", opacity=0.35,
                        transform=f"rotate(-30 {fmt(CX - 20)} {fmt(CY - 24)})"))
    face.append(ellipse(112, 88, 7, 4.5, fill="#ff5d73", opacity=0.45))
    face.append(ellipse(64, 89, 5.5, 4, fill="#ff5d73", opacity=0.35))
    look = {"rope": (0.45, -0.75), "fly": (0.7, -0.1)}.get(pose, (0.6, 0.1))
    blink = pose == "idle" and frame == 1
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
