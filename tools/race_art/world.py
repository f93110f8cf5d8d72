"""Things in the race's world: ropes and their hooks, coins and gems, effects, the aim guide, the
finish line and the podium. 100 pixels a world unit unless a sprite file says otherwise.
"""
import math

from svg import (Random, Svg, circle, ellipse, fmt, group, mix, path, poly, rect, write)

# Ropes: the picture runs along its height and repeats every 31.25 world units, so it is tall;
# its width is the rope's drawn width x 100 / 1.5 (a 32-pixel picture draws 0.48 units wide).
# Each rope: base, dark and light colours, and the kind of rope it is. Every pattern's period
# divides the picture's height, so the rope also runs on without a seam where it repeats.
ROPES = {
    0: ("#d8b36a", "#8a6430", "#f3dba0", "twist"),    # Fisherman's: hemp
    1: ("#e94f4f", "#8e1f2a", "#ffd2c8", "twist"),    # TautLine: a red climbing rope
    2: ("#9d0b1e", "#4a0008", "#e0404a", "blood"),    # Blood: dark red, dripping
    3: ("#8f98a6", "#3d434f", "#e3e8ef", "chain"),    # Jailer's: an iron chain
    4: ("#a7b0bd", "#5d6675", "#dfe4ea", "twist"),    # Average: plain grey nylon
    5: ("#b59a6a", "#6e5a3a", "#dccaa0", "noob"),     # Noob: frayed string, knots and tape
    6: ("#ffd23f", "#c98a00", "#fff7c2", "bolt"),     # Bolt: yellow with lightning
    7: ("#8a3cff", "#3a0f80", "#e2c8ff", "energy"),   # Zorvath: alien energy
    8: ("#2ec4b6", "#116b63", "#b8fff4", "kelmori"),  # Kelmori: a braid with gold beads
    9: ("#3a2a26", "#140c0a", "#ff8a1f", "magma"),    # Magma: rock and glowing cracks
    10: ("#3f9f4a", "#1a4d22", "#c8f0a0", "dragon"),  # Dragon: green scales
    11: ("#f2eee2", "#a8801c", "#ffffff", "zeus"),    # Zeus's: white cloud-silk bound in gold
}
ROPE_W, ROPE_H = 32, 2048
METAL = ("#5d6674", "#e8edf4", "#6b7482")
HOOK_METAL = {3: ("#2f343c", "#a7b0bd", "#3a404a"), 9: ("#2a1a14", "#ff9a3a", "#3a2214"),
              10: ("#1a4d22", "#c8f0a0", "#2a6a30"), 11: ("#b07800", "#fff3b0", "#c98a00"),
              6: ("#1f3f8a", "#9cc4ff", "#2b4f9a"), 7: ("#3a0f80", "#e2c8ff", "#3a0f80"),
              2: ("#4a0008", "#e0404a", "#4a0008"), 8: ("#116b63", "#ffe27a", "#116b63")}


def twisted(svg, base, dark, light, x0, x1, period=16, h=ROPE_H):
    shade = svg.linear(x0, 0, x1, 0, [(0, dark), (0.3, base), (0.55, light), (1, dark)])
    svg.add(rect(x0, 0, x1 - x0, h, fill=shade))
    for y in range(-period, h + period, period):
        svg.add(path(poly([(x0, y), (x1, y + period * 0.62), (x1, y + period * 0.94),
                           (x0, y + period * 0.31)]), fill=dark, opacity=0.45))
        svg.add(path(f"M{fmt(x0 + 1)} {y + 2} L{fmt(x1 - 1)} {fmt(y + period * 0.7)}",
                     fill="none", stroke=light, stroke_width=1.4, opacity=0.55))
    edge = mix(dark, "#000000", 0.35)
    svg.add(rect(x0 - 1, 0, 2, h, fill=edge))
    svg.add(rect(x1 - 1, 0, 2, h, fill=edge))


def zigzag(x_mid, amp, step, h, phase=0):
    pts = []
    for i, y in enumerate(range(-step, h + 2 * step, step)):
        pts.append((x_mid + (amp if (i + phase) % 2 else -amp), y))
    return "M" + " L".join(f"{fmt(x)} {fmt(y)}" for x, y in pts)


def rope(number):
    base, dark, light, kind = ROPES[number]
    w, h = ROPE_W, ROPE_H
    svg = Svg(w, h)
    if kind == "twist":
        twisted(svg, base, dark, light, 7, 25)
    elif kind == "blood":
        twisted(svg, base, dark, light, 7, 25, period=16)
        for y in range(40, h, 128):
            svg.add(path(f"M22 {y} Q27 {y + 10} 26 {y + 18} Q24 {y + 26} 21 {y + 18} Z",
                         fill="#c0101e", stroke=dark, stroke_width=1))
    elif kind == "chain":
        # Links lying flat and on edge by turns, 32 pixels a link.
        for y in range(-32, h + 32, 32):
            svg.add(rect(7, y + 2, 18, 30, rx=9, fill="none", stroke=dark, stroke_width=6))
            svg.add(rect(7, y + 2, 18, 30, rx=9, fill="none", stroke=base, stroke_width=3.5))
            svg.add(path(f"M10 {y + 9} Q10 {y + 4} 14 {y + 4}", fill="none", stroke=light,
                         stroke_width=1.6))
            svg.add(rect(13, y + 24, 6, 18, rx=3, fill=base, stroke=dark, stroke_width=2))
    elif kind == "noob":
        # A thin, fraying string with knots and bits of tape.
        twisted(svg, base, dark, light, 12, 20, period=8)
        for y in range(0, h, 256):
            svg.add(ellipse(16, y + 60, 7, 6, fill=base, stroke=dark, stroke_width=2))
            svg.add(rect(9, y + 170, 14, 16, fill="#c9d0d8", stroke="#7d858f", stroke_width=1.5,
                         opacity=0.9))
            for k in range(3):
                yy = y + 100 + k * 14
                svg.add(path(f"M{12 - k} {yy} L{6 - k} {yy + 7}", stroke=light, stroke_width=1.3))
                svg.add(path(f"M{20 + k} {yy + 5} L{26 + k} {yy + 12}", stroke=light,
                             stroke_width=1.3))
    elif kind == "bolt":
        twisted(svg, base, dark, light, 8, 24, period=16)
        svg.add(path(zigzag(16, 5, 32, h), fill="none", stroke="#2b6cff", stroke_width=5,
                     stroke_linejoin="round"))
        svg.add(path(zigzag(16, 5, 32, h), fill="none", stroke="#e8f4ff", stroke_width=2,
                     stroke_linejoin="round"))
    elif kind == "energy":
        glow = svg.linear(0, 0, w, 0, [(0, base, 0), (0.3, base, 0.6), (0.5, light),
                                       (0.7, base, 0.6), (1, base, 0)])
        svg.add(rect(2, 0, w - 4, h, fill=glow))
        svg.add(rect(14, 0, 4, h, fill="#ffffff", opacity=0.9))
        for y in range(0, h, 64):
            svg.add(ellipse(16, y + 24, 11, 4, fill="none", stroke=light, stroke_width=2.5))
            svg.add(circle(16, y, 3, fill="#7dffb0"))
    elif kind == "kelmori":
        # Three strands braided, a gold bead every so often.
        for k, c in enumerate((dark, base, light)):
            svg.add(path(zigzag(16, 6, 16, h, phase=k), fill="none", stroke=c, stroke_width=7,
                         stroke_linejoin="round"))
        svg.add(rect(8, 0, 2, h, fill=dark, opacity=0.5))
        svg.add(rect(22, 0, 2, h, fill=dark, opacity=0.5))
        for y in range(64, h, 128):
            svg.add(ellipse(16, y, 10, 8, fill="#e9b43a", stroke="#7a5200", stroke_width=2))
            svg.add(ellipse(13, y - 3, 3, 2, fill="#fff3b0"))
    elif kind == "magma":
        rock = svg.linear(6, 0, 26, 0, [(0, dark), (0.45, base), (1, dark)])
        svg.add(rect(6, 0, 20, h, rx=4, fill=rock))
        rnd = Random(number)
        y = 0
        while y < h:
            dy = rnd.range(14, 30)
            x = rnd.range(9, 23)
            svg.add(path(f"M{fmt(x)} {fmt(y)} L{fmt(rnd.range(9, 23))} {fmt(y + dy)}",
                         stroke="#ff6a00", stroke_width=3, stroke_linecap="round"))
            svg.add(path(f"M{fmt(x)} {fmt(y)} L{fmt(x + 1)} {fmt(y + dy * 0.5)}",
                         stroke="#ffe08a", stroke_width=1.2))
            y += dy
    elif kind == "dragon":
        g = svg.linear(6, 0, 26, 0, [(0, dark), (0.5, base), (1, dark)])
        svg.add(rect(6, 0, 20, h, rx=6, fill=g))
        for y in range(-16, h + 16, 16):
            for x in (11, 21):
                svg.add(path(f"M{x - 6} {y} Q{x} {y + 14} {x + 6} {y} Q{x} {y + 6} {x - 6} {y} Z",
                             fill=light, opacity=0.55, stroke=dark, stroke_width=1))
        svg.add(rect(14, 0, 4, h, fill="#e9b43a", opacity=0.7))
    elif kind == "zeus":
        # Ivory strands bound in gold every 64 pixels, with a pale blue spark along the core.
        twisted(svg, base, "#c9bfa4", light, 7, 25, period=32)
        svg.add(path(zigzag(16, 4, 16, h), fill="none", stroke="#8fdcff", stroke_width=1.6,
                     stroke_linejoin="round", opacity=0.7))
        for y in range(0, h, 64):
            svg.add(rect(5, y + 26, 22, 10, rx=2, fill="#e9b43a", stroke=dark, stroke_width=1.5))
            svg.add(rect(7, y + 28, 18, 2, fill="#fff3b0"))
    return svg


def hook(number, cx=36, cy=0, s=1.0):
    """The hook's parts, prongs up, the eye at (cx, cy + 48 s)."""
    base, dark, _, kind = ROPES[number]
    m0, m1, m2 = HOOK_METAL.get(number, METAL)
    line = "#262b35"
    parts = []

    def p(d, **kw):
        parts.append(path(d, transform=f"translate({fmt(cx - 36 * s)} {fmt(cy)}) scale({fmt(s)})",
                          **kw))
    metal = f"url(#hook{number})"
    p("M36 44 L36 18", stroke=line, stroke_width=9, stroke_linecap="round")
    p("M36 44 L36 18", stroke=metal, stroke_width=5.5, stroke_linecap="round")
    for side in (-1, 1):
        if kind == "dragon":
            d = f"M36 30 Q{36 + side * 16} 30 {36 + side * 20} 10 L{36 + side * 24} 2"
        elif kind == "chain":
            d = f"M36 30 L{36 + side * 18} 22 L{36 + side * 18} 6"
        else:
            d = f"M36 30 Q{36 + side * 20} 28 {36 + side * 22} 8 L{36 + side * 15} 14"
        p(d, fill="none", stroke=line, stroke_width=8, stroke_linecap="round",
          stroke_linejoin="round")
        p(d, fill="none", stroke=metal, stroke_width=4.5, stroke_linecap="round",
          stroke_linejoin="round")
    p("M36 18 L36 3", stroke=line, stroke_width=8, stroke_linecap="round")
    p("M36 18 L36 3", stroke=metal, stroke_width=4.5, stroke_linecap="round")
    p("M36 40 m-8 8 a8 8 0 1 0 16 0 a8 8 0 1 0 -16 0", fill="none", stroke=line, stroke_width=7)
    p("M36 40 m-8 8 a8 8 0 1 0 16 0 a8 8 0 1 0 -16 0", fill="none", stroke=metal,
      stroke_width=3.5)
    if kind in ("bolt", "zeus"):
        p("M38 12 L30 26 L37 26 L33 38 L44 21 L37 21 Z", fill="#fff36b", stroke=line,
          stroke_width=1.5, stroke_linejoin="round")
    if kind == "magma":
        p("M36 22 L36 40", stroke="#ff6a00", stroke_width=2.5, stroke_linecap="round")
    if kind == "energy":
        p("M36 48 m-3 0 a3 3 0 1 0 6 0 a3 3 0 1 0 -6 0", fill="#7dffb0")
    return parts, (m0, m1, m2)


def hook_gradient(svg, number, x0, x1, colours):
    m0, m1, m2 = colours
    svg.defs.append(f'<linearGradient id="hook{number}" gradientUnits="userSpaceOnUse" '
                    f'x1="{fmt(x0)}" y1="0" x2="{fmt(x1)}" y2="0">'
                    f'<stop offset="0" stop-color="{m0}"/><stop offset="0.45" stop-color="{m1}"/>'
                    f'<stop offset="1" stop-color="{m2}"/></linearGradient>')


def rope_end(number):
    """The hook the rope sticks with: prongs up (into the wall), the rope leaving downwards."""
    base, dark, _, _ = ROPES[number]
    svg = Svg(72, 72)
    parts, colours = hook(number)
    hook_gradient(svg, number, 20, 52, colours)
    for part in parts:
        svg.add(part)
    svg.add(path("M31 56 Q36 62 41 56 L40 70 L32 70 Z", fill=base, stroke=dark, stroke_width=2))
    return svg


def rope_display(number):
    """The rope on its card: a coil with the hook on top and the end hanging out."""
    base, dark, light, kind = ROPES[number]
    size = 256
    svg = Svg(size, size)
    cx, cy = 128, 150
    svg.add(ellipse(cx, 232, 90, 14, fill="#000000", opacity=0.2))
    if kind == "zeus":
        halo = svg.radial(cx, cy + 8, 120, [(0.55, "#8fdcff", 0.55), (1, "#8fdcff", 0)])
        svg.add(ellipse(cx, cy + 8, 118, 96, fill=halo))
    widths = {"noob": 9, "chain": 14}
    w = widths.get(kind, 16)
    loops = [(0, 86, 60), (-4, 74, 52), (4, 62, 44), (-2, 78, 56)]
    for i, (dx, rx, ry) in enumerate(loops):
        x, y = cx + dx, cy + i * 6
        svg.add(ellipse(x, y, rx, ry, fill="none", stroke=mix(dark, "#000000", 0.3),
                        stroke_width=w + 4))
        if kind == "chain":
            svg.add(ellipse(x, y, rx, ry, fill="none", stroke=base, stroke_width=w,
                            stroke_dasharray="14 6"))
            svg.add(ellipse(x, y, rx, ry, fill="none", stroke=dark, stroke_width=4,
                            stroke_dasharray="6 14"))
        elif kind in ("magma",):
            svg.add(ellipse(x, y, rx, ry, fill="none", stroke=base, stroke_width=w))
            svg.add(ellipse(x, y, rx, ry, fill="none", stroke="#ff6a00", stroke_width=3,
                            stroke_dasharray="9 13"))
        elif kind == "energy":
            svg.add(ellipse(x, y, rx, ry, fill="none", stroke=base, stroke_width=w, opacity=0.7))
            svg.add(ellipse(x, y, rx, ry, fill="none", stroke="#ffffff", stroke_width=3))
        else:
            svg.add(ellipse(x, y, rx, ry, fill="none", stroke=base, stroke_width=w))
            svg.add(ellipse(x, y, rx, ry, fill="none", stroke=dark, stroke_width=w * 0.45,
                            stroke_dasharray=f"{fmt(w * 0.35)} {fmt(w * 0.55)}", opacity=0.55))
            svg.add(ellipse(x, y - w * 0.2, rx, ry, fill="none", stroke=light,
                            stroke_width=w * 0.15, opacity=0.7))
        if kind == "zeus":
            svg.add(ellipse(x, y, rx, ry, fill="none", stroke="#e9b43a", stroke_width=w,
                            stroke_dasharray="8 34"))
        if kind == "bolt" and i == 3:
            svg.add(ellipse(x, y, rx, ry, fill="none", stroke="#6fd0ff", stroke_width=3,
                            stroke_dasharray="5 9"))
        if kind == "dragon" and i == 3:
            svg.add(ellipse(x, y, rx, ry, fill="none", stroke=light, stroke_width=6,
                            stroke_dasharray="3 8", opacity=0.8))
        if kind == "kelmori" and i == 3:
            svg.add(ellipse(x, y, rx, ry, fill="none", stroke="#e9b43a", stroke_width=w + 2,
                            stroke_dasharray="6 40"))
        if kind == "blood" and i == 3:
            svg.add(path(f"M{cx + 40} {y + ry - 4} Q{cx + 46} {y + ry + 10} {cx + 44} "
                         f"{y + ry + 18} Q{cx + 40} {y + ry + 24} {cx + 37} {y + ry + 16} Z",
                         fill="#c0101e", stroke=dark, stroke_width=1.5))
    if kind == "zeus":
        # Little bolts leaping off the coil.
        for bx, by, flip in ((cx - 96, cy - 14, 1), (cx + 92, cy + 30, -1), (cx - 70, cy + 62, 1)):
            svg.add(path(f"M{bx} {by} l{10 * flip} -12 l-4 10 l{12 * flip} -4 l-14 18 l4 -10 Z",
                         fill="#fff36b", stroke="#262b35", stroke_width=1.5,
                         stroke_linejoin="round"))
    # The free end rises out of the coil to the hook.
    svg.add(path(f"M{cx + 60} {cy - 40} Q{cx + 80} {cy - 90} {cx + 40} {cy - 112}", fill="none",
                 stroke=mix(dark, "#000000", 0.3), stroke_width=w + 4, stroke_linecap="round"))
    svg.add(path(f"M{cx + 60} {cy - 40} Q{cx + 80} {cy - 90} {cx + 40} {cy - 112}", fill="none",
                 stroke=base, stroke_width=w, stroke_linecap="round"))
    parts, colours = hook(number, cx=cx + 32, cy=2, s=1.15)
    hook_gradient(svg, number, cx + 32 - 20, cx + 32 + 20, colours)
    svg.add(group(parts, transform=f"rotate(-25 {cx + 32} 60)"))
    return svg


# Digits drawn as strokes on a 10 x 16 grid (the pictures cannot hold text).
GLYPHS = {
    "0": "M5 1 Q1 1 1 8 Q1 15 5 15 Q9 15 9 8 Q9 1 5 1 Z",
    "1": "M2.5 4 L6 1 L6 15",
    "2": "M1.5 4.5 Q1.5 1 5 1 Q8.8 1 8.8 4.5 Q8.8 7.5 1.5 15 L9 15",
    "5": "M8.8 1 L2.3 1 L1.6 7.4 Q3 6.4 5 6.4 Q9 6.4 9 10.6 Q9 15 5 15 Q2.2 15 1.2 12.8",
    "3": "M1.5 3.5 Q2.5 1 5 1 Q8.6 1 8.6 4.4 Q8.6 7.6 4.6 7.8 Q9 8 9 11.4 Q9 15 5 15 Q2 15 1.2 12.6",
    "4": "M7 15 L7 1 L1 10.5 L9.2 10.5",
    "6": "M8.2 2.2 Q7 1 5.2 1 Q1 1 1 9 Q1 15 5 15 Q9 15 9 10.8 Q9 6.8 5 6.8 Q2 6.8 1.2 9.4",
    "K": "M1.5 1 L1.5 15 M8.8 1 L1.8 9.5 M4.3 6.6 L9 15",
}


def value_text(k):
    v = [1, 2, 5][k % 3] * 10 ** (k // 3)
    if v >= 1000:
        return f"{v // 1000}K"
    return str(v)


def numeral(text, cx, cy, height, colour, outline):
    scale = height / 16
    width = 10 * scale * len(text) + 2.5 * scale * (len(text) - 1)
    parts = []
    for i, ch in enumerate(text):
        x = cx - width / 2 + i * 12.5 * scale
        t = f"translate({fmt(x)} {fmt(cy - height / 2)}) scale({fmt(scale)})"
        parts.append(path(GLYPHS[ch], transform=t, fill="none", stroke=outline,
                          stroke_width=fmt(4.6), stroke_linecap="round", stroke_linejoin="round"))
        parts.append(path(GLYPHS[ch], transform=t, fill="none", stroke=colour,
                          stroke_width=fmt(2.4), stroke_linecap="round", stroke_linejoin="round"))
    return parts


METALS = {
    "Bronze": ("#e79a58", "#a65a26", "#ffd3a1", "#5e2f0f"),
    "Silver": ("#dfe6f1", "#8c97ab", "#ffffff", "#3c4558"),
    "Gold": ("#ffd23f", "#d58a12", "#fff3b0", "#6b3d00"),
}


def coin(metal, emblem):
    base, dark, light, line = METALS[metal]
    svg = Svg(120, 120)
    rim = svg.linear(20, 10, 100, 110, [(0, light), (0.35, base), (0.7, dark), (1, base)])
    face = svg.radial(48, 42, 60, [(0, light), (0.5, base), (1, dark)])
    svg.add(ellipse(60, 108, 36, 6, fill="#000000", opacity=0.18))
    svg.add(circle(60, 58, 50, fill=rim, stroke=line, stroke_width=4))
    svg.add(circle(60, 58, 39, fill=face, stroke=dark, stroke_width=3))
    for i in range(16):
        a = 2 * math.pi * i / 16
        svg.add(circle(60 + 44.5 * math.cos(a), 58 + 44.5 * math.sin(a), 1.8, fill=light,
                       opacity=0.8))
    if emblem == "star":
        pts = []
        for i in range(10):
            a = -math.pi / 2 + math.pi * i / 5
            r = 24 if i % 2 == 0 else 10
            pts.append((60 + r * math.cos(a), 58 + r * math.sin(a)))
        svg.add(path(poly(pts), fill=light, stroke=line, stroke_width=3, stroke_linejoin="round"))
    else:
        for p in numeral(emblem, 60, 58, 30 if len(emblem) < 3 else 22, light, line):
            svg.add(p)
    svg.add(path("M28 40 Q36 20 58 16", fill="none", stroke="#ffffff", stroke_width=5,
                 stroke_linecap="round", opacity=0.6))
    return svg


def gem():
    svg = Svg(120, 120)
    line = "#0e2f5c"
    outer = [(60, 10), (100, 40), (60, 110), (20, 40)]
    svg.add(ellipse(60, 110, 30, 5, fill="#000000", opacity=0.18))
    svg.add(path(poly(outer), fill="#4cc9f0", stroke=line, stroke_width=4, stroke_linejoin="round"))
    facets = [
        ([(60, 10), (80, 40), (40, 40)], "#bdf4ff"),
        ([(60, 10), (100, 40), (80, 40)], "#7fdcff"),
        ([(60, 10), (40, 40), (20, 40)], "#90e6ff"),
        ([(20, 40), (40, 40), (60, 110)], "#2e9fd6"),
        ([(40, 40), (80, 40), (60, 110)], "#48b8ec"),
        ([(80, 40), (100, 40), (60, 110)], "#1c6fb5"),
    ]
    for pts, c in facets:
        svg.add(path(poly(pts), fill=c, stroke=line, stroke_width=1.5, stroke_linejoin="round"))
    svg.add(path(poly(outer), fill="none", stroke=line, stroke_width=4, stroke_linejoin="round"))
    svg.add(path("M44 22 L52 16", stroke="#ffffff", stroke_width=4, stroke_linecap="round"))
    return svg


def puff(seed):
    svg = Svg(96, 96)
    rnd = Random(seed)
    g = svg.radial(40, 36, 50, [(0, "#ffffff"), (0.6, "#efe6d8"), (1, "#c9b9a0")])
    for _ in range(5):
        svg.add(circle(rnd.range(30, 66), rnd.range(34, 62), rnd.range(16, 24), fill=g))
    return svg


def spark():
    svg = Svg(64, 64)
    g = svg.radial(32, 32, 30, [(0, "#ffffff"), (0.4, "#fff6b0"), (1, "#ffb800", 0)])
    svg.add(circle(32, 32, 30, fill=g))
    d = "M32 2 Q35 29 62 32 Q35 35 32 62 Q29 35 2 32 Q29 29 32 2 Z"
    svg.add(path(d, fill="#ffffff"))
    return svg


def ring(colour):
    svg = Svg(128, 128)
    svg.add(circle(64, 64, 56, fill="none", stroke=colour, stroke_width=10, opacity=0.9))
    svg.add(circle(64, 64, 56, fill="none", stroke="#ffffff", stroke_width=3))
    return svg


def aura():
    """The glow behind the chest a rated race's winner takes: soft rays around a warm light."""
    svg = Svg(256, 256)
    rays = []
    for i in range(12):
        a0 = i * math.pi / 6
        a1 = a0 + math.pi / 16
        rays.append((128, 128))
        rays.append((128 + 124 * math.cos(a0), 128 + 124 * math.sin(a0)))
        rays.append((128 + 124 * math.cos(a1), 128 + 124 * math.sin(a1)))
    light = svg.radial(128, 128, 124, [(0, "#fff6c8", 1.0), (0.45, "#ffd23f", 0.6),
                                       (1, "#ffd23f", 0.0)])
    for k in range(12):
        svg.add(path(poly(rays[3 * k:3 * k + 3]), fill=light))
    svg.add(circle(128, 128, 70, fill=light))
    return svg


def dot():
    svg = Svg(40, 40)
    svg.add(circle(20, 20, 17, fill="#ffffff"))
    return svg


def arrow():
    svg = Svg(80, 80)
    svg.add(path("M40 6 L70 42 L52 42 L52 74 L28 74 L28 42 L10 42 Z", fill="#ffffff",
                 stroke_linejoin="round"))
    return svg


def checker():
    """The finish line's band: 2 x 6 squares, repeating upwards."""
    svg = Svg(64, 192)
    for row in range(6):
        for col in range(2):
            c = "#ffffff" if (row + col) % 2 == 0 else "#1b1b22"
            svg.add(rect(col * 32, row * 32, 32, 32, fill=c))
    return svg


def finish_flag():
    """A waving chequered flag on a pole; the pole's foot is the sprite's pivot."""
    svg = Svg(200, 320)
    pole = svg.linear(0, 0, 12, 0, [(0, "#5d6674"), (0.5, "#f0f3f8"), (1, "#5d6674")])
    svg.add(rect(10, 20, 12, 300, rx=5, fill=pole, stroke="#262b35", stroke_width=3))
    svg.add(circle(16, 18, 10, fill="#ffd23f", stroke="#6b3d00", stroke_width=3))
    cols, rows = 6, 4
    cw, ch = 28, 26
    for r in range(rows):
        for c in range(cols):
            x0, x1 = 22 + c * cw, 22 + (c + 1) * cw
            w0 = 8 * math.sin(c * 0.9)
            w1 = 8 * math.sin((c + 1) * 0.9)
            y0, y1 = 30 + r * ch, 30 + (r + 1) * ch
            fill = "#ffffff" if (r + c) % 2 == 0 else "#1b1b22"
            svg.add(path(poly([(x0, y0 + w0), (x1, y0 + w1), (x1, y1 + w1), (x0, y1 + w0)]),
                         fill=fill))
    top = " L".join(f"{fmt(22 + c * cw)} {fmt(30 + 8 * math.sin(c * 0.9))}" for c in range(7))
    bot = " L".join(f"{fmt(22 + c * cw)} {fmt(30 + rows * ch + 8 * math.sin(c * 0.9))}"
                    for c in reversed(range(7)))
    svg.add(path(f"M{top} L{bot} Z", fill="none", stroke="#262b35", stroke_width=3,
                 stroke_linejoin="round"))
    return svg


def podium():
    """A stage for the six places: 1 in the middle, 2 left, 3 right, then 4, 5, 6 outwards.
    Its top edge is the sprite's pivot line."""
    svg = Svg(1360, 300)
    line = "#27223a"
    steps = [(6, 0), (4, 1), (2, 2), (1, 3), (3, 2), (5, 1)]
    colours = {1: "#ffd23f", 2: "#dfe6f1", 3: "#e79a58"}
    width = 200
    left = 80
    for i, (place, _) in enumerate(steps):
        x = left + i * width
        top = 40
        c = colours.get(place, "#8e7dff")
        g = svg.linear(0, top, 0, 300, [(0, mix(c, "#ffffff", 0.35)), (0.25, c),
                                         (1, mix(c, "#000000", 0.45))])
        svg.add(rect(x + 4, top, width - 8, 260, rx=14, fill=g, stroke=line, stroke_width=6))
        svg.add(rect(x + 16, top + 10, width - 32, 14, rx=7, fill="#ffffff", opacity=0.35))
        for p in numeral(str(place), x + width / 2, top + 120, 70, "#ffffff", line):
            svg.add(p)
    svg.add(rect(40, 30, 1280, 22, rx=11, fill="#3d3560", stroke=line, stroke_width=5))
    return svg


def hint_hand():
    """A pointing hand for the hint marks, finger tip at the top."""
    svg = Svg(128, 128)
    line = "#1d2233"
    g = svg.radial(60, 60, 60, [(0, "#ffffff"), (1, "#d6dbea")])
    svg.add(path("M52 10 Q52 2 60 2 Q68 2 68 10 L68 52 Q76 46 84 50 Q92 46 98 54 Q108 52 110 62 "
                 "L110 86 Q110 118 78 122 L62 122 Q40 118 32 96 L22 74 Q18 64 28 62 Q36 60 44 72 "
                 "L52 80 Z", fill=g, stroke=line, stroke_width=5, stroke_linejoin="round"))
    for x in (84, 98):
        svg.add(path(f"M{x} 54 L{x} 72", stroke=line, stroke_width=3, stroke_linecap="round"))
    svg.add(path("M68 52 L68 72", stroke=line, stroke_width=3, stroke_linecap="round"))
    return svg


def main():
    for n in ROPES:
        write(f"Rope{n}/rope{n}", rope(n), {"pixels_per_unit": 100, "wrap": "repeat"})
        write(f"Rope{n}/rope_end{n}", rope_end(n), {"pivot": [0.5, 0.6]})
        write(f"Rope{n}/rope{n}display", rope_display(n))
    ranges = {"Bronze": range(0, 10), "Silver": range(1, 11), "Gold": range(2, 12)}
    for metal, ks in ranges.items():
        for k in ks:
            write(f"{metal}/coin{k}", coin(metal, value_text(k)))
    write("coin_basic", coin("Gold", "star"))
    write("diamond", gem())
    for i in range(3):
        write(f"Effects/puff{i + 1}", puff(i + 7))
    write("Effects/spark", spark())
    write("Effects/ring", ring("#7fdcff"))
    write("Effects/coin_ring", ring("#ffd23f"))
    write("Effects/aura", aura())
    write("Race/dot", dot())
    write("Race/arrow", arrow())
    write("Race/finish_checker", checker())
    write("Race/finish_flag", finish_flag(), {"pivot": [0.08, 0.0]})
    write("Race/podium", podium(), {"pivot": [0.5735, 0.867]})
    write("Race/hint_hand", hint_hand())


if __name__ == "__main__":
    main()
