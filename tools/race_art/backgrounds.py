"""The levels' backgrounds: one panorama tile per theme, repeating sideways, painted in layers
from the far sky to the near ground (the race draws the tile far behind the walls, so it moves
slower than them).

Every shape that comes near the left or right border is drawn again one tile further on and
every ridge is a sum of whole sine waves over the tile, so the repeats show no seam. The tiles
are 40 world units wide at 48 pixels a unit and are stored as JPEG, rasterised as the game
would rasterise the SVG (a big SVG takes a good fraction of a second to draw at every load).

    tools/race_art/backgrounds.py [--svg DIR]   # --svg also keeps the SVG sources there
"""
import argparse
import math
import os

import raster
from scenery import cloud, periodic, wrapped
from svg import ROOT, Random, Svg, blob, circle, ellipse, fmt, mix, path, poly, rect

PPU = 48
W = 40 * PPU


def ridge(svg, w, h, base, terms, fill, step=16, **kw):
    f = periodic(w, terms)
    pts = [(x, base + f(x)) for x in range(0, w + step, step)]
    d = f"M0 {fmt(h)} " + " ".join(f"L{fmt(x)} {fmt(y)}" for x, y in pts)
    svg.add(path(d + f" L{fmt(w)} {fmt(h)} Z", fill=fill, **kw))
    return f


def sky(svg, w, h, stops, until=1.0):
    svg.add(rect(0, 0, w, h, fill=svg.linear(0, 0, 0, h * until, stops)))


def glow(svg, x, y, r, core, halo):
    g = svg.radial(x, y, r, [(0, core), (0.3, halo, 0.9), (1, halo, 0)])
    svg.add(circle(x, y, r, fill=g))


def stars(svg, w, ymax, count, seed, colour="#ffffff", rmax=3.2):
    rnd = Random(seed)
    for _ in range(count):
        x, y, r = rnd.range(0, w), rnd.range(0, ymax), rnd.range(0.8, rmax)
        o = rnd.range(0.35, 1.0)
        for c in wrapped(w, x, lambda xx: circle(xx, y, r, fill=colour, opacity=fmt(o))):
            svg.add(c)
        if r > rmax * 0.8:
            for c in wrapped(w, x, lambda xx: path(
                    f"M{fmt(xx - r * 3)} {fmt(y)} L{fmt(xx + r * 3)} {fmt(y)} M{fmt(xx)} "
                    f"{fmt(y - r * 3)} L{fmt(xx)} {fmt(y + r * 3)}", stroke=colour,
                    stroke_width=1, opacity=fmt(o * 0.6))):
                svg.add(c)


def add_wrapped(svg, w, x, draw):
    for s in wrapped(w, x, draw):
        svg.add(s)


def spread(w, count, seed, jitter=0.35):
    """Evenly spread positions across the tile with some jitter (none at a border twice)."""
    rnd = Random(seed)
    step = w / count
    return [(i + 0.5 + rnd.range(-jitter, jitter)) * step for i in range(count)]


def clouds(svg, count, seed, heights, sizes, opacity):
    """A row of clouds spread across the sky between two heights."""
    rnd = Random(seed)
    for i, x in enumerate(spread(W, count, seed + 1)):
        y, s = rnd.range(*heights), rnd.range(*sizes)
        shapes = "".join(wrapped(W, x, lambda xx: cloud(xx, y, s, seed + i)))
        svg.add(f'<g opacity="{fmt(opacity)}">{shapes}</g>')


# ---- Tribal Sands: dunes under a hot sky, palms, huts and totems ----

def palm(x, y, s, trunk="#7a5230", leaf="#3f8f3a", lean=0.15):
    parts = []
    top = (x + 90 * s * lean, y - 150 * s)
    parts.append(path(f"M{fmt(x - 7 * s)} {fmt(y)} Q{fmt(x + 30 * s * lean)} {fmt(y - 80 * s)} "
                      f"{fmt(top[0] - 4 * s)} {fmt(top[1])} L{fmt(top[0] + 4 * s)} {fmt(top[1])} "
                      f"Q{fmt(x + 40 * s * lean)} {fmt(y - 80 * s)} {fmt(x + 7 * s)} {fmt(y)} Z",
                      fill=trunk))
    for i in range(7):
        a = math.pi + i * math.pi / 6 + 0.1
        ex, ey = top[0] + 80 * s * math.cos(a), top[1] + 40 * s * math.sin(a) + 30 * s
        mx, my = top[0] + 45 * s * math.cos(a), top[1] - 22 * s + 12 * s * math.sin(a)
        parts.append(path(f"M{fmt(top[0])} {fmt(top[1])} Q{fmt(mx)} {fmt(my - 10 * s)} "
                          f"{fmt(ex)} {fmt(ey)} Q{fmt(mx)} {fmt(my + 10 * s)} "
                          f"{fmt(top[0])} {fmt(top[1] + 6 * s)} Z", fill=leaf))
    parts.append(circle(top[0], top[1] + 4 * s, 8 * s, fill=mix(trunk, "#000000", 0.3)))
    return "".join(parts)


def hut(x, y, s, wall="#b97a44", roof="#d9a85a", line="#5e3a1a"):
    return (rect(x - 40 * s, y - 44 * s, 80 * s, 44 * s, fill=wall) +
            rect(x - 10 * s, y - 30 * s, 20 * s, 30 * s, rx=8 * s, fill=line) +
            path(poly([(x - 58 * s, y - 40 * s), (x, y - 96 * s), (x + 58 * s, y - 40 * s)]),
                 fill=roof) +
            path(f"M{fmt(x - 40 * s)} {fmt(y - 52 * s)} L{fmt(x + 40 * s)} {fmt(y - 52 * s)} "
                 f"M{fmt(x - 24 * s)} {fmt(y - 68 * s)} L{fmt(x + 24 * s)} {fmt(y - 68 * s)}",
                 stroke=mix(roof, "#000000", 0.25), stroke_width=4 * s))


def totem(x, y, s, colours=("#a0522d", "#d9442b", "#2f8f83", "#e9b43a")):
    parts = []
    hgt = 0
    for i, c in enumerate(colours):
        top = y - (i + 1) * 46 * s
        parts.append(rect(x - 22 * s, top, 44 * s, 46 * s, rx=6 * s, fill=c))
        parts.append(circle(x - 9 * s, top + 16 * s, 5 * s, fill="#1d1208"))
        parts.append(circle(x + 9 * s, top + 16 * s, 5 * s, fill="#1d1208"))
        parts.append(rect(x - 10 * s, top + 30 * s, 20 * s, 6 * s, fill="#1d1208"))
        hgt = top
    parts.append(path(poly([(x - 50 * s, hgt + 10 * s), (x, hgt - 8 * s), (x + 50 * s, hgt + 10 * s),
                            (x + 30 * s, hgt + 24 * s), (x - 30 * s, hgt + 24 * s)]),
                      fill=colours[1]))
    return "".join(parts)


def sands_background():
    h = 37 * PPU
    svg = Svg(W, h)
    sky(svg, W, h, [(0, "#3b9be8"), (0.55, "#8fd0f2"), (0.85, "#fbe6b0"), (1, "#ffd28a")], 0.62)
    glow(svg, W * 0.64, h * 0.17, 190, "#fffdf0", "#fff0b0")
    svg.add(circle(W * 0.64, h * 0.17, 52, fill="#fffbe8"))
    clouds(svg, 5, 21, (h * 0.08, h * 0.3), (0.6, 1.1), 0.55)
    ridge(svg, W, h, h * 0.55, [(50, 2, 0.5), (26, 5, 2.0), (10, 9, 1.1)], "#e9c08a")
    ridge(svg, W, h, h * 0.6, [(40, 3, 1.2), (22, 6, 0.3)], "#e0a968")
    mid = svg.linear(0, h * 0.6, 0, h, [(0, "#f2b866"), (0.5, "#d88f45"), (1, "#a8612c")])
    f = ridge(svg, W, h, h * 0.68, [(48, 2, 2.4), (24, 4, 0.7), (8, 11, 1.5)], mid)
    # Wind ripples on the dune faces.
    for i in range(10):
        y0 = h * 0.72 + i * h * 0.022
        g = periodic(W, [(10, 3, i * 0.8), (5, 7, i * 1.7)])
        d = "M0 " + fmt(y0 + g(0)) + "".join(f" L{x} {fmt(y0 + g(x))}" for x in range(16, W + 16, 16))
        svg.add(path(d, fill="none", stroke="#fff0c8", stroke_width=2.5, opacity=0.3))
    for i, x in enumerate(spread(W, 4, 23)):
        y = h * 0.68 + f(x) + 6
        kind = i % 4
        if kind == 0:
            add_wrapped(svg, W, x, lambda xx: palm(xx, y, 1.1) + palm(xx + 70, y + 8, 0.8, lean=-0.2))
        elif kind == 1:
            add_wrapped(svg, W, x, lambda xx: hut(xx, y, 1.0) + hut(xx + 110, y + 6, 0.75))
        elif kind == 2:
            add_wrapped(svg, W, x, lambda xx: totem(xx, y, 0.9) + palm(xx + 80, y, 0.9))
        else:
            add_wrapped(svg, W, x, lambda xx: hut(xx, y, 0.9) + totem(xx + 90, y + 4, 0.7))
    near = svg.linear(0, h * 0.8, 0, h, [(0, "#e8a456"), (1, "#9a5424")])
    ridge(svg, W, h, h * 0.85, [(30, 2, 0.9), (14, 5, 2.7)], near)
    return svg


# ---- Lost Atlantis (and the deep blue): a sunken city under light shafts ----

def column(x, y, s, hgt, colour, broken=0.0):
    top = y - hgt * s * (1 - broken)
    parts = [rect(x - 16 * s, top, 32 * s, y - top, fill=colour)]
    for k in (-8, 0, 8):
        parts.append(rect(x + k * s - 2 * s, top + 6 * s, 4 * s, y - top - 12 * s,
                          fill=mix(colour, "#000000", 0.18)))
    if broken:
        parts.append(path(poly([(x - 16 * s, top), (x - 4 * s, top - 14 * s), (x + 6 * s, top - 4 * s),
                                (x + 16 * s, top - 10 * s), (x + 16 * s, top)]), fill=colour))
    else:
        parts.append(rect(x - 24 * s, top - 12 * s, 48 * s, 12 * s, fill=colour))
    parts.append(rect(x - 22 * s, y - 10 * s, 44 * s, 10 * s, fill=colour))
    return "".join(parts)


def temple(x, y, s, colour, dome=False):
    parts = [rect(x - 150 * s, y - 24 * s, 300 * s, 24 * s, fill=colour)]
    for k in range(5):
        parts.append(column(x - 110 * s + k * 55 * s, y - 24 * s, s, 150, colour,
                            broken=0.35 if k == 3 else 0.0))
    if dome:
        parts.append(path(f"M{fmt(x - 130 * s)} {fmt(y - 186 * s)} Q{fmt(x)} {fmt(y - 330 * s)} "
                          f"{fmt(x + 130 * s)} {fmt(y - 186 * s)} Z", fill=colour))
    else:
        parts.append(path(poly([(x - 150 * s, y - 186 * s), (x, y - 250 * s),
                                (x + 60 * s, y - 222 * s), (x + 90 * s, y - 230 * s),
                                (x + 150 * s, y - 186 * s)]), fill=colour))
    return "".join(parts)


def seaweed(x, y, s, colour, seed):
    rnd = Random(seed)
    parts = []
    for k in range(3):
        hgt = rnd.range(120, 220) * s
        dx = (k - 1) * 14 * s
        sway = rnd.range(-30, 30) * s
        parts.append(path(f"M{fmt(x + dx - 6 * s)} {fmt(y)} Q{fmt(x + dx + sway)} {fmt(y - hgt * 0.5)} "
                          f"{fmt(x + dx - sway * 0.5)} {fmt(y - hgt)} Q{fmt(x + dx + sway + 10 * s)} "
                          f"{fmt(y - hgt * 0.5)} {fmt(x + dx + 6 * s)} {fmt(y)} Z", fill=colour))
    return "".join(parts)


def fish(x, y, s, colour):
    return (ellipse(x, y, 26 * s, 11 * s, fill=colour) +
            path(poly([(x - 22 * s, y), (x - 40 * s, y - 12 * s), (x - 40 * s, y + 12 * s)]),
                 fill=colour))


def atlantis_background():
    h = 40 * PPU
    svg = Svg(W, h)
    sky(svg, W, h, [(0, "#5fd3e8"), (0.25, "#1c8fc0"), (0.65, "#0c4f86"), (1, "#062a52")])
    # Light shafts from the surface.
    for i, x in enumerate(spread(W, 7, 31)):
        add_wrapped(svg, W, x, lambda xx: path(
            poly([(xx - 40, 0), (xx + 40, 0), (xx + 200, h * 0.75), (xx + 60, h * 0.75)]),
            fill="#bff6ff", opacity=0.07 + 0.03 * (i % 2)))
    rnd = Random(32)
    for i in range(40):
        x, y, r = rnd.range(0, W), rnd.range(h * 0.1, h * 0.8), rnd.range(3, 9)
        add_wrapped(svg, W, x, lambda xx: circle(xx, y, r, fill="none", stroke="#d8fbff",
                                                 stroke_width=1.5, opacity=0.45))
    far = "#1f5f8e"
    ridge(svg, W, h, h * 0.62, [(40, 2, 0.2), (20, 5, 1.4)], far)
    for i, x in enumerate(spread(W, 4, 33)):
        add_wrapped(svg, W, x, lambda xx: temple(xx, h * 0.62 + 30, 0.8, far, dome=i % 2 == 0))
    mid = "#17496f"
    f = ridge(svg, W, h, h * 0.72, [(30, 2, 1.9), (16, 6, 0.5)], mid)
    for i, x in enumerate(spread(W, 5, 34)):
        y = h * 0.72 + f(x) + 20
        if i % 2 == 0:
            add_wrapped(svg, W, x, lambda xx: temple(xx, y, 1.05, mid, dome=i % 4 == 0))
        else:
            add_wrapped(svg, W, x, lambda xx: column(xx, y, 1.2, 230, mid, broken=0.4) +
                        column(xx + 70, y, 1.2, 230, mid))
    for i in range(8):
        x, y = rnd.range(0, W), rnd.range(h * 0.35, h * 0.6)
        s = rnd.range(0.7, 1.3)
        add_wrapped(svg, W, x, lambda xx: fish(xx, y, s, "#0e3b5e"))
    near = svg.linear(0, h * 0.8, 0, h, [(0, "#0f3556"), (1, "#041a33")])
    g = ridge(svg, W, h, h * 0.86, [(24, 3, 0.6), (10, 8, 2.2)], near)
    for i, x in enumerate(spread(W, 9, 35)):
        add_wrapped(svg, W, x, lambda xx: seaweed(xx, h * 0.86 + g(x) + 10, 1.0, "#0d4a40", i))
    return svg


# ---- Khafre's Pyramid: the three pyramids and the sphinx at golden hour ----

def pyramid(x, y, half, colour, light, shade):
    top = (x, y - half * 0.95)
    return (path(poly([(x - half, y), top, (x + half, y)]), fill=colour) +
            path(poly([top, (x + half, y), (x + half * 0.25, y)]), fill=shade) +
            path(poly([top, (x - half * 0.15, y - half * 0.83), (x + half * 0.15, y - half * 0.83)]),
                 fill=light))


def sphinx(x, y, s, colour):
    return path(f"M{fmt(x - 160 * s)} {fmt(y)} L{fmt(x - 150 * s)} {fmt(y - 50 * s)} "
                f"Q{fmt(x - 40 * s)} {fmt(y - 70 * s)} {fmt(x + 40 * s)} {fmt(y - 60 * s)} "
                f"L{fmt(x + 50 * s)} {fmt(y - 120 * s)} Q{fmt(x + 80 * s)} {fmt(y - 150 * s)} "
                f"{fmt(x + 110 * s)} {fmt(y - 120 * s)} L{fmt(x + 120 * s)} {fmt(y - 60 * s)} "
                f"L{fmt(x + 190 * s)} {fmt(y - 20 * s)} L{fmt(x + 190 * s)} {fmt(y)} Z",
                fill=colour)


def pyramid_background():
    h = 40 * PPU
    svg = Svg(W, h)
    sky(svg, W, h, [(0, "#2a4f8f"), (0.4, "#e08a4a"), (0.75, "#ffcf7a"), (1, "#ffe9b8")], 0.62)
    glow(svg, W * 0.25, h * 0.45, 260, "#fff6d8", "#ffc86a")
    svg.add(circle(W * 0.25, h * 0.45, 70, fill="#fff1c0"))
    ridge(svg, W, h, h * 0.6, [(20, 2, 0.3), (12, 5, 1.0)], "#d9955a")
    # Giza: Khafre's pyramid in the middle, the others beside it, twice across the tile.
    for x0 in (W * 0.18, W * 0.68):
        add_wrapped(svg, W, x0 - 300, lambda xx: pyramid(xx, h * 0.62, 230, "#c98a4e", "#f2d9a0",
                                                         "#a86a38"))
        add_wrapped(svg, W, x0 + 260, lambda xx: pyramid(xx, h * 0.62, 170, "#c98a4e", "#f2d9a0",
                                                         "#a86a38"))
        add_wrapped(svg, W, x0, lambda xx: pyramid(xx, h * 0.63, 330, "#d69b5c", "#fbe7b8",
                                                   "#b0743f"))
    mid = svg.linear(0, h * 0.62, 0, h, [(0, "#e9b56e"), (1, "#b97838")])
    f = ridge(svg, W, h, h * 0.7, [(30, 2, 2.0), (14, 6, 0.4)], mid)
    x = W * 0.45
    add_wrapped(svg, W, x, lambda xx: sphinx(xx, h * 0.7 + f(x) + 12, 1.1, "#a8733f"))
    for i, x in enumerate(spread(W, 3, 41)):
        y = h * 0.7 + f(x) + 4
        add_wrapped(svg, W, x, lambda xx: palm(xx + 300, y, 0.9, "#6b4526", "#557a2e"))
    near = svg.linear(0, h * 0.8, 0, h, [(0, "#dca05e"), (1, "#8a5226")])
    ridge(svg, W, h, h * 0.85, [(26, 3, 1.3), (12, 7, 0.2)], near)
    return svg


# ---- Shallow Bay: a sunny bay, an island with palms, a sailing boat, a reef ----

def boat(x, y, s):
    return (path(f"M{fmt(x - 60 * s)} {fmt(y)} L{fmt(x + 60 * s)} {fmt(y)} L{fmt(x + 44 * s)} "
                 f"{fmt(y + 20 * s)} L{fmt(x - 44 * s)} {fmt(y + 20 * s)} Z", fill="#8a4b2a") +
            rect(x - 2 * s, y - 110 * s, 4 * s, 110 * s, fill="#5a3418") +
            path(poly([(x + 4 * s, y - 104 * s), (x + 56 * s, y - 10 * s), (x + 4 * s, y - 10 * s)]),
                 fill="#ffffff") +
            path(poly([(x - 4 * s, y - 90 * s), (x - 44 * s, y - 10 * s), (x - 4 * s, y - 10 * s)]),
                 fill="#ff6b5a"))


def bay_background():
    h = 37 * PPU
    svg = Svg(W, h)
    sky(svg, W, h, [(0, "#2f86e0"), (0.7, "#8ed4f8"), (1, "#d8f4ff")], 0.55)
    glow(svg, W * 0.8, h * 0.15, 170, "#fffef0", "#fff4b8")
    clouds(svg, 6, 51, (h * 0.06, h * 0.32), (0.7, 1.4), 0.85)
    rnd = Random(51)
    horizon = h * 0.55
    sea = svg.linear(0, horizon, 0, h, [(0, "#1e7fc2"), (0.35, "#27b3c9"), (1, "#7fe3d2")])
    svg.add(rect(0, horizon, W, h - horizon, fill=sea))
    # Far islands and the near island with its palms.
    for i, x in enumerate(spread(W, 3, 53)):
        add_wrapped(svg, W, x, lambda xx: ellipse(xx, horizon + 2, 170, 36, fill="#5c9b7a"))
    # The near islands are small: the race shows a picture this tall some way beyond its size.
    x = W * 0.3
    add_wrapped(svg, W, x, lambda xx: ellipse(xx, horizon + 42, 210, 44, fill="#f4dca0") +
                ellipse(xx + 12, horizon + 24, 146, 38, fill="#4f9e4a") +
                palm(xx - 58, horizon + 16, 0.78) + palm(xx + 26, horizon + 8, 0.9, lean=-0.2) +
                palm(xx + 96, horizon + 22, 0.66))
    add_wrapped(svg, W, W * 0.9, lambda xx: ellipse(xx, horizon + 22, 96, 18, fill="#f4dca0") +
                ellipse(xx + 6, horizon + 14, 62, 14, fill="#4f9e4a") +
                palm(xx + 4, horizon + 10, 0.5, lean=0.25))
    add_wrapped(svg, W, W * 0.66, lambda xx: boat(xx, horizon + 34, 0.75))
    # Glints and little waves.
    for i in range(60):
        x, y = rnd.range(0, W), rnd.range(horizon + 20, h * 0.8)
        L = rnd.range(14, 40) * (y - horizon) / (h * 0.3)
        add_wrapped(svg, W, x, lambda xx: path(
            f"M{fmt(xx - L)} {fmt(y)} Q{fmt(xx)} {fmt(y - 6)} {fmt(xx + L)} {fmt(y)}",
            fill="none", stroke="#ffffff", stroke_width=2.5, opacity=0.55))
    # The shallow reef: sand and coral under clear water.
    sand = svg.linear(0, h * 0.8, 0, h, [(0, "#9fe7d4"), (1, "#e9d49a")])
    f = ridge(svg, W, h, h * 0.86, [(18, 3, 0.5), (8, 9, 1.7)], sand)
    for i, x in enumerate(spread(W, 12, 54)):
        c = ["#ff7f7f", "#ffb45a", "#c77dff"][i % 3]
        y = h * 0.86 + f(x) + 14
        add_wrapped(svg, W, x, lambda xx: path(blob(xx, y, 26, 0.35, i + 5, 8), fill=c,
                                               opacity=0.75))
    return svg


# ---- Ancient Troy: the walls and towers of the city, a temple, the wooden horse ----

def tower(x, y, s, hgt, colour, line):
    parts = [rect(x - 50 * s, y - hgt * s, 100 * s, hgt * s, fill=colour)]
    for k in range(4):
        parts.append(rect(x - 50 * s + k * 28 * s, y - hgt * s - 18 * s, 16 * s, 18 * s,
                          fill=colour))
    parts.append(rect(x - 8 * s, y - hgt * s + 40 * s, 16 * s, 30 * s, rx=8 * s, fill=line))
    return "".join(parts)


def horse(x, y, s, colour, dark):
    return (rect(x - 110 * s, y - 30 * s, 220 * s, 20 * s, fill=dark) +
            circle(x - 80 * s, y - 10 * s, 16 * s, fill=dark) + circle(x + 80 * s, y - 10 * s, 16 * s,
                                                                     fill=dark) +
            rect(x - 90 * s, y - 120 * s, 18 * s, 90 * s, fill=colour) +
            rect(x + 72 * s, y - 120 * s, 18 * s, 90 * s, fill=colour) +
            path(f"M{fmt(x - 100 * s)} {fmt(y - 110 * s)} Q{fmt(x)} {fmt(y - 190 * s)} "
                 f"{fmt(x + 100 * s)} {fmt(y - 120 * s)} L{fmt(x + 110 * s)} {fmt(y - 160 * s)} "
                 f"L{fmt(x + 120 * s)} {fmt(y - 260 * s)} L{fmt(x + 190 * s)} {fmt(y - 230 * s)} "
                 f"L{fmt(x + 170 * s)} {fmt(y - 210 * s)} L{fmt(x + 150 * s)} {fmt(y - 140 * s)} "
                 f"Q{fmt(x + 100 * s)} {fmt(y - 90 * s)} {fmt(x - 100 * s)} {fmt(y - 90 * s)} Z",
                 fill=colour) +
            path(f"M{fmt(x + 118 * s)} {fmt(y - 250 * s)} L{fmt(x + 96 * s)} {fmt(y - 160 * s)}",
                 stroke=dark, stroke_width=10 * s) +
            path(f"M{fmt(x - 100 * s)} {fmt(y - 110 * s)} Q{fmt(x - 140 * s)} {fmt(y - 90 * s)} "
                 f"{fmt(x - 130 * s)} {fmt(y - 40 * s)}", fill="none", stroke=dark,
                 stroke_width=12 * s) +
            circle(x + 160 * s, y - 236 * s, 5 * s, fill="#1a0e05"))


def troy_background():
    h = 37 * PPU
    svg = Svg(W, h)
    sky(svg, W, h, [(0, "#3c7fd6"), (0.6, "#9cc9ee"), (1, "#f3e3c0")], 0.6)
    glow(svg, W * 0.4, h * 0.2, 180, "#fffbe8", "#ffeab0")
    clouds(svg, 4, 61, (h * 0.08, h * 0.3), (0.7, 1.2), 0.7)
    ridge(svg, W, h, h * 0.55, [(46, 2, 1.1), (20, 5, 0.2)], "#a7b8a0")
    # The city on its hill: a long wall with towers, a temple behind.
    wall_top = h * 0.6
    stone, line = "#d8c3a0", "#6e5a3e"
    svg.add(rect(0, wall_top, W, h - wall_top, fill=stone))
    for k in range(5, W, 24):
        svg.add(rect(k, wall_top - 14, 14, 14, fill=stone))
    for y in range(int(wall_top) + 22, int(h * 0.74), 22):
        off = 0 if (y // 22) % 2 else 20
        svg.add(path("".join(f"M{x + off} {y} L{x + off} {y + 22} " for x in range(0, W + 40, 40)) +
                     f"M0 {y} L{W} {y}", stroke=mix(stone, line, 0.35), stroke_width=2,
                     opacity=0.6))
    for i, x in enumerate(spread(W, 5, 63)):
        add_wrapped(svg, W, x, lambda xx: tower(xx, wall_top + 10, 1.0, 140 + 30 * (i % 2), stone,
                                                line))
    x = W * 0.58
    add_wrapped(svg, W, x, lambda xx: temple(xx, wall_top - 130, 0.55, "#efe2c8"))
    # Olive grove and the plain before the walls.
    plain = svg.linear(0, h * 0.72, 0, h, [(0, "#b4b25a"), (1, "#6f7a32")])
    f = ridge(svg, W, h, h * 0.76, [(16, 2, 0.8), (8, 7, 1.9)], plain)
    for i, x in enumerate(spread(W, 14, 64)):
        y = h * 0.76 + f(x) + 4
        add_wrapped(svg, W, x, lambda xx: rect(xx - 4, y - 30, 8, 30, fill="#5e4a2e") +
                    path(blob(xx, y - 44, 28, 0.3, i + 9, 8), fill="#7d8f4e"))
    x = W * 0.2
    add_wrapped(svg, W, x, lambda xx: horse(xx, h * 0.76 + f(x) + 40, 1.0, "#9b6a3a", "#5e3c1e"))
    near = svg.linear(0, h * 0.86, 0, h, [(0, "#8f9440"), (1, "#4d5a22")])
    ridge(svg, W, h, h * 0.88, [(20, 3, 2.1), (8, 8, 0.4)], near)
    return svg


# ---- Ropeway To Heaven: above the clouds, floating islands and a ropeway ----

def island(x, y, s, seed):
    rnd = Random(seed)
    under = [(x - 120 * s, y)]
    for k in range(1, 6):
        under.append((x - 120 * s + k * 40 * s, y + rnd.range(40, 110) * s * (1 - abs(k - 3) / 4)))
    under.append((x + 120 * s, y))
    parts = [path(poly(under), fill="#8a6a4a"),
             path(f"M{fmt(x - 130 * s)} {fmt(y + 2 * s)} Q{fmt(x)} {fmt(y - 30 * s)} "
                  f"{fmt(x + 130 * s)} {fmt(y + 2 * s)} Z", fill="#6fcf5a"),
             circle(x - 50 * s, y - 30 * s, 26 * s, fill="#3f9f4a"),
             rect(x - 53 * s, y - 20 * s, 6 * s, 22 * s, fill="#5a3a1e")]
    return "".join(parts)


def gondola(x, y, s, colour):
    return (path(f"M{fmt(x)} {fmt(y)} L{fmt(x)} {fmt(y + 30 * s)}", stroke="#3a3f4a",
                 stroke_width=3 * s) +
            rect(x - 24 * s, y + 30 * s, 48 * s, 38 * s, rx=8 * s, fill=colour) +
            rect(x - 18 * s, y + 36 * s, 36 * s, 14 * s, rx=3 * s, fill="#d8f2ff"))


def sky_background():
    h = 40 * PPU
    svg = Svg(W, h)
    sky(svg, W, h, [(0, "#1f5fc8"), (0.45, "#5aa8f0"), (0.8, "#bfe6ff"), (1, "#fff4e0")])
    glow(svg, W * 0.55, h * 0.22, 220, "#ffffff", "#fff5c8")
    stars(svg, W, h * 0.12, 20, 71, rmax=2.0)
    rnd = Random(72)
    # Floating islands far away.
    for i, x in enumerate(spread(W, 4, 73)):
        y, s = rnd.range(h * 0.3, h * 0.5), rnd.range(0.5, 0.9)
        add_wrapped(svg, W, x, lambda xx: f'<g opacity="0.75">{island(xx, y, s, i + 70)}</g>')
    # The ropeway: a cable rising across the tile (it meets itself at the repeat) with cabins.
    y0, y1 = h * 0.62, h * 0.62
    sag = periodic(W, [(60, 1, 0.0), (25, 2, 1.0)])
    d = "M-16 " + fmt(y0 + sag(-16)) + "".join(f" L{x} {fmt(y0 + sag(x))}"
                                             for x in range(0, W + 32, 16))
    svg.add(path(d, fill="none", stroke="#3a3f4a", stroke_width=4))
    svg.add(path(d.replace("M0 ", "M0 ", 1), fill="none", stroke="#3a3f4a", stroke_width=3,
                 transform="translate(0 26)"))
    for i, x in enumerate(spread(W, 5, 74)):
        c = ["#e63946", "#ffb400", "#2ec4b6"][i % 3]
        add_wrapped(svg, W, x, lambda xx: gondola(xx, y0 + sag(x) - 2, 1.0, c))
    for i in range(3):
        x = W * (0.15 + i * 0.33)
        add_wrapped(svg, W, x, lambda xx: path(poly([(xx - 14, h), (xx - 4, y1 + sag(x)),
                                                     (xx + 4, y1 + sag(x)), (xx + 14, h)]),
                                               fill="#596272"))
    # Seas of cloud, each a row of puffs over a band, shaded underneath.
    layers = ((0.7, "#cfe3f8", "#a9c6e8", 75), (0.8, "#e4effb", "#bcd3ee", 76),
              (0.9, "#f7faff", "#cfdcf0", 77))
    for layer, (top, colour, shade, seed) in enumerate(layers):
        y = h * top
        svg.add(rect(0, y, W, h - y, fill=svg.linear(0, y, 0, h, [(0, colour), (1, shade)])))
        rnd = Random(seed)
        n = 14 + layer * 4
        for k in range(n):
            x = (k + 0.5) * W / n
            r = rnd.range(50, 90) * (1 + layer * 0.25)
            add_wrapped(svg, W, x, lambda xx: circle(xx, y + 14, r, fill=shade) +
                        circle(xx - r * 0.08, y + 4, r * 0.94, fill=colour))
    return svg


# ---- Space: a nebula, planets and a ringed giant ----

def planet(svg, x, y, r, c0, c1, ring=None):
    g = svg.radial(x - r * 0.4, y - r * 0.4, r * 1.6, [(0, c0), (0.6, c1), (1, "#05030f")])
    out = ""
    if ring:
        out += ellipse(x, y, r * 1.9, r * 0.42, fill="none", stroke=ring, stroke_width=r * 0.16,
                       opacity=0.8)
    out += circle(x, y, r, fill=g)
    if ring:
        out += path(f"M{fmt(x - r * 1.9)} {fmt(y)} A{fmt(r * 1.9)} {fmt(r * 0.42)} 0 0 0 "
                    f"{fmt(x + r * 1.9)} {fmt(y)}", fill="none", stroke=ring,
                    stroke_width=r * 0.16, opacity=0.9)
    return out


def space_background():
    h = 40 * PPU
    svg = Svg(W, h)
    sky(svg, W, h, [(0, "#07051a"), (0.5, "#140a36"), (1, "#261055")])
    for i, x in enumerate(spread(W, 3, 81)):
        c = ["#7b2cbf", "#3a0ca3", "#c9184a"][i]
        y = h * (0.3 + 0.2 * (i % 2))
        for k in range(5):
            add_wrapped(svg, W, x + k * 60, lambda xx: ellipse(
                xx, y + k * 30, 260 - k * 30, 120 - k * 10, fill=c, opacity=0.12))
    stars(svg, W, h, 260, 82)
    svg.add(planet(svg, W * 0.3, h * 0.28, 130, "#ffcf8a", "#c76b2a", ring="#f1d6a8"))
    svg.add(planet(svg, W * 0.75, h * 0.5, 60, "#9ae6ff", "#2a6fb8"))
    svg.add(planet(svg, W * 0.58, h * 0.16, 26, "#ff9a9a", "#a02a4a"))
    # Asteroids drifting low, then a rocky far field.
    rnd = Random(83)
    for i in range(14):
        x, y, r = rnd.range(0, W), rnd.range(h * 0.55, h * 0.75), rnd.range(10, 30)
        add_wrapped(svg, W, x, lambda xx: path(blob(xx, y, r, 0.35, i + 30, 7), fill="#4a4266"))
    ground = svg.linear(0, h * 0.78, 0, h, [(0, "#3b2f5e"), (1, "#120c26")])
    ridge(svg, W, h, h * 0.84, [(40, 2, 0.7), (22, 5, 2.3), (8, 12, 0.1)], ground)
    return svg


# ---- The Moon: craters, the Earth rising, stars ----

def moon_background():
    h = 40 * PPU
    svg = Svg(W, h)
    sky(svg, W, h, [(0, "#02030a"), (0.7, "#0b1230"), (1, "#1a2248")])
    stars(svg, W, h * 0.7, 220, 91)
    ex, ey, er = W * 0.68, h * 0.26, 150
    glow(svg, ex, ey, er * 1.6, "#9fd8ff", "#2a6fd8")
    g = svg.radial(ex - 50, ey - 50, er * 1.5, [(0, "#7fd0ff"), (0.5, "#2a7fd8"), (1, "#0b2a66")])
    svg.add(circle(ex, ey, er, fill=g))
    for k, (dx, dy, r) in enumerate(((-40, -30, 50), (40, 30, 40), (-10, 70, 30), (70, -60, 26))):
        svg.add(path(blob(ex + dx, ey + dy, r, 0.4, k + 3, 8), fill="#4caf50", opacity=0.9))
    svg.add(path(f"M{fmt(ex - er)} {fmt(ey)} A{fmt(er)} {fmt(er)} 0 0 0 {fmt(ex + er)} {fmt(ey)} "
                 f"A{fmt(er)} {fmt(er * 0.6)} 0 0 1 {fmt(ex - er)} {fmt(ey)} Z",
                 fill="#000010", opacity=0.35))
    far = svg.linear(0, h * 0.6, 0, h, [(0, "#8a8f9e"), (1, "#4f5364")])
    ridge(svg, W, h, h * 0.66, [(50, 2, 1.3), (30, 5, 0.4), (10, 11, 2.2)], far)
    near = svg.linear(0, h * 0.75, 0, h, [(0, "#c5c8d2"), (0.5, "#9a9eac"), (1, "#5a5e6e")])
    f = ridge(svg, W, h, h * 0.8, [(30, 2, 2.6), (14, 6, 1.0)], near)
    rnd = Random(92)
    for i in range(22):
        x = rnd.range(0, W)
        y = h * 0.8 + f(x) + rnd.range(30, h * 0.18)
        r = rnd.range(18, 60)
        add_wrapped(svg, W, x, lambda xx: ellipse(xx, y, r, r * 0.32, fill="#6f7383") +
                    ellipse(xx + r * 0.1, y + r * 0.06, r * 0.8, r * 0.22, fill="#565a6a"))
    # A flag somebody left.
    x = W * 0.2
    y = h * 0.8 + f(x)
    add_wrapped(svg, W, x, lambda xx: rect(xx, y - 120, 5, 122, fill="#d8dbe4") +
                rect(xx + 5, y - 118, 70, 44, fill="#e63946") +
                rect(xx + 5, y - 104, 70, 8, fill="#ffffff"))
    return svg

# ---- Inca Mountains: snowy Andes at dusk, terraced green peaks with a stone town, red rock ----

def peaks(w, terms, step=12):
    """A jagged skyline: a sum of |sine| waves, sharp at the peaks and whole over the tile."""
    def f(x):
        return -sum(a * abs(math.sin(math.pi * c * x / w + p)) for a, c, p in terms)
    return f, list(range(0, w + step, step))


def inca_house(x, y, s, stone="#8f8a84", dark="#5e5954", roof="#b08a4a"):
    """A stone house with a steep thatched roof, its floor at y."""
    wd, hg = 56 * s, 34 * s
    parts = [rect(x - wd / 2, y - hg, wd, hg, fill=stone),
             path(poly([(x - wd / 2 - 6 * s, y - hg), (x, y - hg - 40 * s),
                        (x + wd / 2 + 6 * s, y - hg)]), fill=roof),
             path(poly([(x - 7 * s, y), (x - 5 * s, y - 20 * s), (x + 5 * s, y - 20 * s),
                        (x + 7 * s, y)]), fill=dark)]
    for k in range(1, 3):
        parts.append(rect(x - wd / 2, y - hg * k / 3, wd, 1.5 * s, fill=dark, opacity=0.5))
    return "".join(parts)


def condor(x, y, s):
    return path(f"M{fmt(x - 30 * s)} {fmt(y - 6 * s)} Q{fmt(x - 14 * s)} {fmt(y - 14 * s)} "
                f"{fmt(x)} {fmt(y)} Q{fmt(x + 14 * s)} {fmt(y - 14 * s)} {fmt(x + 30 * s)} "
                f"{fmt(y - 6 * s)} Q{fmt(x + 14 * s)} {fmt(y - 6 * s)} {fmt(x)} {fmt(y + 4 * s)} "
                f"Q{fmt(x - 14 * s)} {fmt(y - 6 * s)} {fmt(x - 30 * s)} {fmt(y - 6 * s)} Z",
                fill="#3a1f3f", opacity=0.8)


def inca_background():
    h = 62 * PPU
    svg = Svg(W, h)
    horizon = h * 0.5
    sky(svg, W, h, [(0, "#3a2470"), (0.35, "#7b3f8f"), (0.62, "#d8577a"), (0.85, "#ff9f5a"),
                    (1, "#ffd38a")], 0.5)
    stars(svg, W, h * 0.18, 18, 71, colour="#fff3d6", rmax=2.6)
    glow(svg, W * 0.72, h * 0.38, 260, "#fff6d0", "#ffc46a")
    rnd = Random(72)
    for x in spread(W, 5, 73):
        y, sc = rnd.range(h * 0.2, h * 0.33), rnd.range(0.6, 1.1)
        add_wrapped(svg, W, x, lambda xx: condor(xx, y, sc))
    # The far Andes, hazy violet with snow above the snow line.
    base = horizon - 20
    f, xs = peaks(W, [(300, 3, 0.4), (160, 7, 1.3), (70, 13, 2.2)])
    top = [(x, base + f(x)) for x in xs]
    svg.add(path(poly([(0, h)] + top + [(W, h)]), fill="#8d7fb0"))
    snow_line = base - 330
    # The snow runs thicker the higher the peak, ragged at its lower edge.
    snow = [(x, y + max(0.0, snow_line - y) * 0.55 * (1 + 0.3 * math.sin(x / 17.0)))
            for x, y in top]
    svg.add(path(poly(top + snow[::-1]), fill="#f3ecff"))
    svg.add(path(poly(top + [(x, y + 14) for x, y in top][::-1]), fill="#ffffff", opacity=0.6))
    # The sugarloaf peak over the town, terraced to its top; the hills in front hide its foot.
    px, peak_top, peak_h, radius = W * 0.3, horizon - 330, 560, 250
    foot = h * 0.7
    reach = radius * ((foot - peak_top) / peak_h) ** (1 / 1.6)

    def profile(dx):
        return peak_top + peak_h * (abs(dx) / radius) ** 1.6

    def peak(xx):
        pts = [(xx + dx, min(profile(dx), foot)) for dx in range(-round(reach), round(reach), 10)]
        parts = [path(poly(pts + [(xx + reach, foot)]), fill="#5f7f3c")]
        for k in range(1, 20):
            y = peak_top + k * 36
            half = radius * ((y - peak_top) / peak_h) ** (1 / 1.6)
            parts.append(rect(xx - half, y, 2 * half, 5, fill="#44602c", opacity=0.7))
        return "".join(parts)

    mid_terms = [(150, 2, 2.6), (70, 5, 0.2), (24, 11, 1.7)]
    mid = periodic(W, mid_terms)
    # Green mountains in terraces: each step a band that follows the slope a little lower.
    for k in range(14):
        if k == 3:
            add_wrapped(svg, W, px, peak)
        c = mix("#7c9a4a", "#4f6e34", k / 13) if k % 2 else mix("#8fae58", "#5f7f3c", k / 13)
        ridge(svg, W, h, horizon + 30 + k * 30,
              [(150 * (1 - k * 0.05), 2, 2.6), (70, 5, 0.2), (24, 11, 1.7)], c)
    # The town on the saddle beside it.
    rnd = Random(74)
    for i in range(9):
        x = px + 400 + i * 56 + rnd.range(-8, 8)
        y = horizon + 30 + mid(x) + rnd.range(-6, 4) + 10
        sc = rnd.range(0.8, 1.05)
        add_wrapped(svg, W, x, lambda xx: inca_house(xx, y, sc))
    # The red rock the race runs on, in layers.
    body = svg.linear(0, h * 0.6, 0, h, [(0, "#c9542c"), (0.5, "#8e3324"), (1, "#3e1733")])
    ridge(svg, W, h, h * 0.66, [(30, 2, 0.4), (18, 6, 2.1), (6, 15, 1.0)], body)
    rnd = Random(9)
    for i in range(16):
        y = h * 0.7 + i * (h * 0.3 / 16)
        g = periodic(W, [(rnd.range(6, 14), 3, rnd.range(0, 6)), (4, 9, rnd.range(0, 6))])
        d = "M0 " + fmt(y + g(0)) + "".join(f" L{fmt(x)} {fmt(y + g(x))}"
                                            for x in range(16, W + 16, 16))
        svg.add(path(d, fill="none", stroke="#2c0f24", stroke_width=rnd.range(2, 6),
                     opacity=0.25))
    return svg


# ---- Kepler-10b: a molten world a few stellar radii from its sun ----

def kepler_background():
    h = 40 * PPU
    svg = Svg(W, h)
    sky(svg, W, h, [(0, "#4b2a7b"), (0.35, "#8a2f6b"), (0.6, "#e0533a"), (0.72, "#ffb347"),
                    (1, "#ffdf8a")])
    stars(svg, W, h * 0.2, 40, 101, colour="#ffe6d0", rmax=2.2)
    # The sun fills a good part of the sky, so close the rock melts.
    sx, sy, sr = W * 0.42, h * 0.42, 330
    glow(svg, sx, sy, sr * 2.1, "#fff6d8", "#ff9a3c")
    sun = svg.radial(sx - sr * 0.2, sy - sr * 0.2, sr * 1.2,
                     [(0, "#fffbe8"), (0.55, "#ffd36b"), (1, "#ff7b2e")])
    for c in wrapped(W, sx, lambda xx: circle(xx, sy, sr, fill=sun)):
        svg.add(c)
    rnd = Random(102)
    for i in range(9):
        a, d = rnd.range(0, 2 * math.pi), rnd.range(0.2, 0.8) * sr
        svg.add(path(blob(sx + math.cos(a) * d, sy + math.sin(a) * d, rnd.range(18, 40), 0.4,
                          i + 110, 7), fill="#ff8a3a", opacity=0.35))
    # Ash of the lava drifting low across the sky in long dark veils.
    rnd = Random(104)
    for i, x in enumerate(spread(W, 6, 105)):
        y, s = rnd.range(h * 0.5, h * 0.62), rnd.range(0.8, 1.4)
        add_wrapped(svg, W, x, lambda xx: ellipse(xx, y, 260 * s, 26 * s, fill="#3a1430",
                                                  opacity=0.28) +
                    ellipse(xx + 60 * s, y - 14 * s, 150 * s, 16 * s, fill="#5a1f3a",
                            opacity=0.22))
    far = svg.linear(0, h * 0.62, 0, h, [(0, "#5a1f2e"), (1, "#2a0c1c")])
    ridge(svg, W, h, h * 0.66, [(60, 2, 0.9), (30, 5, 2.2), (10, 13, 0.4)], far)
    # The lava sea, bright where it shows between the near rocks.
    lava = svg.linear(0, h * 0.74, 0, h, [(0, "#ffcf4a"), (0.4, "#ff7a1a"), (1, "#b8260e")])
    ridge(svg, W, h, h * 0.76, [(8, 3, 1.0), (4, 9, 0.2)], lava)
    near = svg.linear(0, h * 0.8, 0, h, [(0, "#2c1020"), (1, "#120610")])
    f = ridge(svg, W, h, h * 0.86, [(40, 2, 2.4), (22, 6, 0.3), (8, 15, 1.7)], near)
    # Cracks of molten rock in the near crust.
    rnd = Random(103)
    for i in range(18):
        x = rnd.range(0, W)
        y = h * 0.86 + f(x) + rnd.range(40, h * 0.12)
        length = rnd.range(60, 180)
        pts = [(x, y)]
        for k in range(4):
            pts.append((pts[-1][0] + length / 4, pts[-1][1] + rnd.range(-14, 14)))
        add_wrapped(svg, W, x, lambda xx: path(
            "M" + " L".join(f"{fmt(px - x + xx)} {fmt(py)}" for px, py in pts), fill="none",
            stroke="#ff8a2a", stroke_width=rnd.range(3, 7), opacity=0.8))
    return svg


BACKGROUNDS = {
    "level2_bg": sands_background,
    "level3_bg": inca_background,
    "level4_bg": atlantis_background,
    "level5_bg": pyramid_background,
    "level6_bg": bay_background,
    "level7_bg": troy_background,
    "endlesssky": sky_background,
    "space01": space_background,
    "space02": moon_background,
    "kepler10b": kepler_background,
}


def main():
    p = argparse.ArgumentParser()
    p.add_argument("--svg", help="also write the SVG sources into this folder")
    p.add_argument("names", nargs="*", help="only these backgrounds")
    a = p.parse_args()
    for name, make in BACKGROUNDS.items():
        if a.names and name not in a.names:
            continue
        text = make().text()
        if a.svg:
            os.makedirs(a.svg, exist_ok=True)
            with open(os.path.join(a.svg, name + ".svg"), "w") as f:
                f.write(text)
        surface = raster.rasterise(text)
        raster.save(surface, os.path.join(ROOT, "Backgrounds", name + ".jpg"))
        print(name)


if __name__ == "__main__":
    main()
