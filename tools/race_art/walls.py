"""The walls' looks, one per level theme (the theme is the level's background): a fill that
repeats both ways (256 pixels over 4 world units), the top of surfaces that face up (256 x 64,
the surface line at row 24: what grows or lies on it above, the crust below) and the rim of the
other sides (256 x 32, the edge at the top fading into the wall).

Everything repeats, so every shape near a border is drawn again one tile further on.

    tools/race_art/walls.py
"""
import math

from scenery import TEX, banded, periodic, rim, speckle
from svg import Random, Svg, blob, circle, ellipse, fmt, mix, path, poly, rect, write

TOP_W, TOP_H, LINE = TEX, 64, 24


def wrapped_x(x, width, margin):
    return [xx for xx in (x - width, x, x + width) if -margin < xx < width + margin]


def crust(svg, top_colour, mid, bottom, depth=22, wobble=((2.5, 6, 0.2), (1.5, 17, 1.9)),
          line=LINE):
    """The band just under the surface line, with a wavy lower edge."""
    g = svg.linear(0, line - 4, 0, line + depth + 6, [(0, top_colour), (0.6, mid), (1, bottom)])
    edge = periodic(TOP_W, list(wobble))
    d = f"M0 {line} " + " ".join(f"L{x} {fmt(line + 0.6 * edge(x))}"
                                 for x in range(0, TOP_W + 8, 8))
    d += f" L{TOP_W} {line + depth} " + " ".join(
        # Thirteen scallops, so the edge meets itself where the strip repeats.
        f"L{x} {fmt(line + depth + 3 * abs(math.sin(x * math.pi * 13 / TOP_W)))}"
        for x in range(TOP_W, -8, -8)) + " Z"
    svg.add(path(d, fill=g))


def tufts(svg, rnd, count, lengths, fan, bend, colour, width):
    """Tufts of five blades on the surface line: blade k leans fan[0] + k fan[1] radians from
    upright, each `lengths` long, bowed by `bend`."""
    for _ in range(count):
        x = rnd.range(0, TOP_W)
        blades = [(rnd.range(*lengths), fan[0] + k * fan[1]) for k in range(5)]
        for xx in wrapped_x(x, TOP_W, 20):
            for length, a in blades:
                svg.add(path(f"M{fmt(xx)} {LINE + 1} Q{fmt(xx + length * bend * math.sin(a))} "
                             f"{fmt(LINE - length * 0.6)} {fmt(xx + length * math.sin(a))} "
                             f"{fmt(LINE - length * math.cos(a))}", fill="none", stroke=colour,
                             stroke_width=width, stroke_linecap="round"))


def bricks(svg, w, h, bw, bh, mortar, colours, seed, shade=0.12):
    """Courses of bricks, each course shifted by half a brick; w and h are whole bricks."""
    rnd = Random(seed)
    svg.add(rect(0, 0, w, h, fill=mortar))
    for row in range(h // bh):
        off = (bw // 2) if row % 2 else 0
        for k in range(-1, w // bw + 1):
            x = k * bw + off
            c = colours[int(rnd.next() * len(colours)) % len(colours)]
            svg.add(rect(x + 2, row * bh + 2, bw - 4, bh - 4, rx=3, fill=c))
            svg.add(rect(x + 2, row * bh + bh - 7, bw - 4, 5, rx=2, fill="#000000",
                         opacity=shade))
            svg.add(rect(x + 4, row * bh + 3, bw - 10, 3, rx=1.5, fill="#ffffff",
                         opacity=shade))


# ---- Tribal Sands ----

def sands_fill():
    svg = Svg(TEX, TEX)
    banded(svg, [("#e2a95f", 36), ("#d4964c", 30), ("#e9b872", 40), ("#c98640", 26),
                 ("#ddb070", 44), ("#cf8f48", 34), ("#e4ac62", 46)],
           lambda i: [(4, 1, i * 1.1), (2, 3, i * 0.6)])
    speckle(svg, 21, 24, ["#b9793a", "#f4cf92"], 1.5, 3, shape="dot")
    speckle(svg, 22, 6, ["#a9a096", "#c7bcae"], 5, 9)
    return svg


def sands_top():
    svg = Svg(TOP_W, TOP_H)
    crust(svg, "#ffe2a6", "#f1c27a", "#d89a55")
    rnd = Random(23)
    # Dry grass tufts and pebbles on the sand.
    tufts(svg, rnd, 10, (8, 16), (-0.8, 0.4), 0.3, "#b99a4a", 1.8)
    for _ in range(9):
        x, r = rnd.range(0, TOP_W), rnd.range(2.5, 5)
        for xx in wrapped_x(x, TOP_W, 8):
            svg.add(ellipse(xx, LINE + 1, r, r * 0.6, fill="#b0733e"))
    return svg


# ---- Lost Atlantis: sea-worn stone with shells, coral and weed on top ----

def reef_fill():
    svg = Svg(TEX, TEX)
    svg.add(rect(0, 0, TEX, TEX, fill="#3d6f86"))
    speckle(svg, 31, 22, ["#35647a", "#4a7f96", "#2f5a6e"], 14, 30)
    speckle(svg, 32, 12, ["#e8d8c0", "#f2c6b0"], 3, 6)
    speckle(svg, 33, 30, ["#7fb8c8", "#24485a"], 1.2, 2.6, shape="dot")
    rnd = Random(34)
    for _ in range(5):
        x, y = rnd.range(0, TEX), rnd.range(0, TEX)
        for xx in wrapped_x(x, TEX, 20):
            for yy in wrapped_x(y, TEX, 20):
                svg.add(path(f"M{fmt(xx - 8)} {fmt(yy + 4)} Q{fmt(xx)} {fmt(yy - 10)} "
                             f"{fmt(xx + 8)} {fmt(yy + 4)} Z", fill="#f4e6d0", stroke="#b89c7a",
                             stroke_width=1.2))
    return svg


def reef_top():
    svg = Svg(TOP_W, TOP_H)
    crust(svg, "#d9c9a0", "#a8b89a", "#5f8a8e")
    rnd = Random(35)
    for i in range(9):
        x = rnd.range(0, TOP_W)
        c = ["#ff7f7f", "#ffb45a", "#c77dff"][i % 3]
        hgt = rnd.range(10, 20)
        for xx in wrapped_x(x, TOP_W, 16):
            svg.add(path(f"M{fmt(xx - 3)} {LINE + 2} L{fmt(xx - 2)} {fmt(LINE - hgt * 0.5)} "
                         f"L{fmt(xx - 8)} {fmt(LINE - hgt)} M{fmt(xx - 2)} {fmt(LINE - hgt * 0.5)} "
                         f"L{fmt(xx + 5)} {fmt(LINE - hgt * 0.9)}", fill="none", stroke=c,
                         stroke_width=3.5, stroke_linecap="round", stroke_linejoin="round"))
    for _ in range(12):
        x = rnd.range(0, TOP_W)
        hgt, sway = rnd.range(10, 22), rnd.range(-6, 6)
        for xx in wrapped_x(x, TOP_W, 14):
            svg.add(path(f"M{fmt(xx - 2)} {LINE + 1} Q{fmt(xx + sway)} {fmt(LINE - hgt * 0.5)} "
                         f"{fmt(xx - sway * 0.5)} {fmt(LINE - hgt)} Q{fmt(xx + sway + 3)} "
                         f"{fmt(LINE - hgt * 0.5)} {fmt(xx + 2)} {LINE + 1} Z", fill="#2f9a6a"))
    return svg


# ---- Khafre's Pyramid: limestone blocks under drifted sand ----

def pyramid_fill():
    svg = Svg(TEX, TEX)
    bricks(svg, TEX, TEX, 64, 32, "#9c7444", ["#d9ae6e", "#cfa263", "#e0b97c", "#c99a5a"], 41)
    speckle(svg, 42, 26, ["#b8884a", "#f0cf96"], 1.2, 2.4, shape="dot")
    return svg


def pyramid_top():
    svg = Svg(TOP_W, TOP_H)
    # A line of capstones with sand drifted over them.
    for x in range(0, TOP_W, 64):
        svg.add(rect(x + 1, LINE + 2, 62, 20, rx=2, fill="#e7c48a"))
        svg.add(rect(x + 1, LINE + 18, 62, 4, fill="#000000", opacity=0.15))
    crust(svg, "#ffe2a6", "#f4cc8a", "#e6b877", depth=8, wobble=((3, 4, 0.7), (2, 9, 0.2)))
    rnd = Random(43)
    for _ in range(6):
        x = rnd.range(0, TOP_W)
        for xx in wrapped_x(x, TOP_W, 30):
            svg.add(path(f"M{fmt(xx - 26)} {LINE + 2} Q{fmt(xx)} {LINE - 7} {fmt(xx + 26)} "
                         f"{LINE + 2} Z", fill="#ffe2a6"))
    return svg


# ---- Ancient Troy: dressed stone walls, grass on top ----

def troy_fill():
    svg = Svg(TEX, TEX)
    # Cooler and darker than the city in the background, so the walls stand out in front of it.
    bricks(svg, TEX, TEX, 128, 64, "#5e574c", ["#b3aca0", "#a59d8f", "#bdb6a9", "#9c9383"], 61,
           shade=0.14)
    speckle(svg, 62, 20, ["#8a8274", "#d6d0c4"], 1.2, 2.4, shape="dot")
    rnd = Random(63)
    for _ in range(4):
        x, y = rnd.range(20, TEX - 20), rnd.range(20, TEX - 40)
        svg.add(path(f"M{fmt(x)} {fmt(y)} l{fmt(rnd.range(-6, 6))} 10 l{fmt(rnd.range(-6, 6))} 9",
                     fill="none", stroke="#5e574c", stroke_width=1.5, opacity=0.7))
    return svg


def troy_top():
    svg = Svg(TOP_W, TOP_H)
    crust(svg, "#8fc25a", "#6a9a3e", "#7d766a", depth=14)
    rnd = Random(64)
    for _ in range(60):
        x, tall, lean = rnd.range(0, TOP_W), rnd.range(7, 15), rnd.range(-5, 5)
        c = mix("#6a9a3e", "#b4d46e", rnd.next())
        for xx in wrapped_x(x, TOP_W, 16):
            svg.add(path(f"M{fmt(xx - 2.5)} {LINE + 2} Q{fmt(xx + lean * 0.3)} "
                         f"{fmt(LINE - tall * 0.6)} {fmt(xx + lean)} {fmt(LINE - tall)} "
                         f"Q{fmt(xx + 1)} {fmt(LINE - tall * 0.5)} {fmt(xx + 2.5)} {LINE + 2} Z",
                         fill=c))
    for _ in range(4):
        x = rnd.range(0, TOP_W)
        for xx in wrapped_x(x, TOP_W, 10):
            svg.add(circle(xx, LINE - 9, 3, fill="#e63946"))
            svg.add(path(f"M{fmt(xx)} {LINE} L{fmt(xx)} {LINE - 7}", stroke="#4f7f2e",
                         stroke_width=1.5))
    return svg


# ---- Ropeway To Heaven: walls of packed cloud ----

def sky_fill():
    svg = Svg(TEX, TEX)
    svg.add(rect(0, 0, TEX, TEX, fill="#dbe9f8"))
    speckle(svg, 71, 18, ["#cfe0f4", "#e8f1fb", "#c4d8ef"], 22, 40)
    speckle(svg, 72, 24, ["#ffffff"], 6, 12)
    return svg


def sky_top():
    svg = Svg(TOP_W, TOP_H)
    svg.add(rect(0, LINE, TOP_W, TOP_H - LINE, fill="#e8f1fb"))
    rnd = Random(73)
    puffs = [(x, rnd.range(9, 15)) for x in range(0, TOP_W, 16)]
    for x, r in puffs:
        for xx in wrapped_x(x, TOP_W, 20):
            svg.add(circle(xx, LINE + 6, r + 2, fill="#c9dcf2"))
    for x, r in puffs:
        for xx in wrapped_x(x, TOP_W, 20):
            svg.add(circle(xx, LINE + 4, r, fill="#ffffff"))
            svg.add(circle(xx - r * 0.3, LINE + 1, r * 0.4, fill="#ffffff", opacity=0.9))
    return svg


# ---- Space: the plated walls of a station, hazard-striped where one walks ----

def space_fill():
    svg = Svg(TEX, TEX)
    svg.add(rect(0, 0, TEX, TEX, fill="#2c2f45"))
    for y in (0, 128):
        for x in (0, 128):
            svg.add(rect(x + 3, y + 3, 122, 122, rx=6, fill="#3a3e5a", stroke="#1b1d2c",
                         stroke_width=3))
            svg.add(rect(x + 10, y + 10, 108, 6, rx=3, fill="#ffffff", opacity=0.08))
            for cx, cy in ((x + 12, y + 12), (x + 116, y + 12), (x + 12, y + 116),
                           (x + 116, y + 116)):
                svg.add(circle(cx, cy, 3.5, fill="#5a5f80", stroke="#1b1d2c", stroke_width=1.2))
    svg.add(rect(60, 150, 40, 12, rx=3, fill="#1b1d2c"))
    svg.add(circle(66, 156, 3, fill="#6fffd0"))
    svg.add(circle(76, 156, 3, fill="#ffb400"))
    svg.add(rect(180, 40, 8, 60, rx=3, fill="#1b1d2c"))
    return svg


def space_top():
    svg = Svg(TOP_W, TOP_H)
    svg.add(rect(0, LINE - 2, TOP_W, 4, fill="#6fffd0", opacity=0.8))
    svg.add(rect(0, LINE + 2, TOP_W, 18, fill="#1b1d2c"))
    for x in range(-32, TOP_W + 32, 32):
        svg.add(path(poly([(x, LINE + 4), (x + 16, LINE + 4), (x + 28, LINE + 18),
                           (x + 12, LINE + 18)]), fill="#ffc21a"))
    svg.add(rect(0, LINE + 20, TOP_W, 4, fill="#5a5f80"))
    return svg


# ---- The Moon: grey dust and craters ----

def moon_fill():
    svg = Svg(TEX, TEX)
    svg.add(rect(0, 0, TEX, TEX, fill="#8e929e"))
    speckle(svg, 91, 20, ["#858995", "#979ba7", "#7c808c"], 16, 32)
    rnd = Random(92)
    for _ in range(9):
        x, y, r = rnd.range(0, TEX), rnd.range(0, TEX), rnd.range(8, 22)
        for xx in wrapped_x(x, TEX, r + 2):
            for yy in wrapped_x(y, TEX, r + 2):
                svg.add(circle(xx, yy, r, fill="#6e727e"))
                svg.add(circle(xx + r * 0.15, yy + r * 0.15, r * 0.8, fill="#7c808c"))
                svg.add(path(f"M{fmt(xx - r)} {fmt(yy)} A{fmt(r)} {fmt(r)} 0 0 1 {fmt(xx + r)} "
                             f"{fmt(yy)}", fill="none", stroke="#b9bcc6", stroke_width=2))
    speckle(svg, 93, 40, ["#5a5e6a", "#c5c8d2"], 1, 2.2, shape="dot")
    return svg


def moon_top():
    svg = Svg(TOP_W, TOP_H)
    crust(svg, "#e4e6ec", "#c2c5cf", "#9a9eaa")
    rnd = Random(94)
    for _ in range(10):
        x, r = rnd.range(0, TOP_W), rnd.range(2, 5)
        for xx in wrapped_x(x, TOP_W, 8):
            svg.add(path(blob(xx, LINE, r, 0.3, int(x), 6), fill="#a9acb6"))
    return svg

# ---- Shallow Bay: wet beach sand with shells and pebbles, dune grass and starfish on top ----

def shell(x, y, r, colour, line):
    """A scallop shell, hinge down."""
    ribs = "".join(f"M{fmt(x)} {fmt(y)} L{fmt(x + r * math.cos(a))} {fmt(y - r * math.sin(a))} "
                   for a in (0.5, 1.0, 1.57, 2.14, 2.64))
    return (path(f"M{fmt(x - r)} {fmt(y)} A{fmt(r)} {fmt(r)} 0 0 1 {fmt(x + r)} {fmt(y)} Z",
                 fill=colour, stroke=line, stroke_width=1.2) +
            path(ribs, fill="none", stroke=line, stroke_width=0.9, opacity=0.7))


def bay_fill():
    svg = Svg(TEX, TEX)
    svg.add(rect(0, 0, TEX, TEX, fill="#e3c688"))
    speckle(svg, 101, 26, ["#d9b877", "#ecd6a2", "#d2ad6a"], 10, 24)
    speckle(svg, 102, 60, ["#b8925a", "#fff2cf", "#9c8a76"], 1, 2.4, shape="dot")
    speckle(svg, 103, 8, ["#a9a39a", "#c7bfb2"], 4, 7)
    rnd = Random(104)
    for i in range(6):
        x, y, r = rnd.range(0, TEX), rnd.range(0, TEX), rnd.range(5, 8)
        colour = ["#f6b8a8", "#fbe3c8", "#f2c57a"][i % 3]
        for xx in wrapped_x(x, TEX, 10):
            for yy in wrapped_x(y, TEX, 10):
                svg.add(shell(xx, yy, r, colour, "#b07a5a"))
    return svg


def bay_top():
    svg = Svg(TOP_W, TOP_H)
    crust(svg, "#fbeac0", "#ecd39a", "#dcbf84")
    rnd = Random(105)
    tufts(svg, rnd, 7, (10, 18), (-0.5, 0.25), 0.2, "#8fae5a", 1.6)
    for i in range(3):
        x = rnd.range(0, TOP_W)
        star = [(math.cos(k * math.pi / 5 - math.pi / 2) * (6 if k % 2 == 0 else 2.6),
                 math.sin(k * math.pi / 5 - math.pi / 2) * (6 if k % 2 == 0 else 2.6))
                for k in range(10)]
        for xx in wrapped_x(x, TOP_W, 8):
            svg.add(path(poly([(xx + dx, LINE - 3 + dy) for dx, dy in star]),
                         fill=["#ff8a5c", "#f25f7a", "#ffb347"][i], stroke="#a8432e",
                         stroke_width=1))
    for _ in range(5):
        x = rnd.range(0, TOP_W)
        for xx in wrapped_x(x, TOP_W, 8):
            svg.add(shell(xx, LINE + 1, 4, "#fbe3c8", "#b07a5a"))
    return svg


# ---- Deep Blue: dark basalt of the deep sea, glowing specks, anemones and tube worms ----

def deep_fill():
    svg = Svg(TEX, TEX)
    svg.add(rect(0, 0, TEX, TEX, fill="#1c3146"))
    speckle(svg, 111, 20, ["#17293b", "#243c54", "#142433"], 16, 34)
    speckle(svg, 112, 14, ["#2c4a64", "#10202e"], 5, 10)
    speckle(svg, 113, 24, ["#5fe0ff", "#8affc8", "#3fb8ff"], 1, 2.2, shape="dot")
    rnd = Random(114)
    for _ in range(6):
        x, y, r = rnd.range(0, TEX), rnd.range(0, TEX), rnd.range(5, 9)
        for xx in wrapped_x(x, TEX, 20):
            for yy in wrapped_x(y, TEX, 20):
                g = svg.radial(xx, yy, r * 2.2, [(0, "#8affe0", 0.55), (1, "#8affe0", 0)])
                svg.add(circle(xx, yy, r * 2.2, fill=g))
                svg.add(circle(xx, yy, 1.8, fill="#dffff6"))
    return svg


def deep_top():
    svg = Svg(TOP_W, TOP_H)
    crust(svg, "#3f5f6e", "#2a4656", "#1c3146")
    rnd = Random(115)
    for _ in range(6):
        x, tall = rnd.range(0, TOP_W), rnd.range(10, 18)
        for xx in wrapped_x(x, TOP_W, 10):
            for k in (-3, 0, 3):
                t = tall - abs(k)
                svg.add(rect(xx + k - 1.3, LINE + 1 - t, 2.6, t, rx=1.3, fill="#f2f2ea"))
                svg.add(ellipse(xx + k, LINE + 1 - t, 2.6, 2, fill="#e8453c"))
    for i in range(5):
        x, r = rnd.range(0, TOP_W), rnd.range(5, 8)
        colour = ["#c77dff", "#ff7fb0", "#ffb45a"][i % 3]
        for xx in wrapped_x(x, TOP_W, 16):
            arms = "".join(f"M{fmt(xx)} {LINE} Q{fmt(xx + r * 0.8 * math.cos(a))} "
                           f"{fmt(LINE - r)} {fmt(xx + r * 1.3 * math.cos(a))} "
                           f"{fmt(LINE - r * 1.6 * math.sin(a) - 2)} "
                           for a in (0.5, 0.9, 1.3, 1.57, 1.85, 2.25, 2.65))
            svg.add(path(arms, fill="none", stroke=colour, stroke_width=2.2,
                         stroke_linecap="round"))
            svg.add(ellipse(xx, LINE + 1, r * 0.7, 3, fill=mix(colour, "#000000", 0.3)))
    return svg


# ---- Yellow Brick Road: yellow bricks, the road along the top with poppies beside it ----

def brick_fill():
    svg = Svg(TEX, TEX)
    bricks(svg, TEX, TEX, 64, 32, "#8a6416", ["#f2c94c", "#e8b93a", "#f7d66b", "#dcae32"], 121,
           shade=0.16)
    speckle(svg, 122, 30, ["#c4921e", "#fff0b0"], 1, 2.2, shape="dot")
    return svg


def brick_top():
    svg = Svg(TOP_W, TOP_H)
    # The road itself: the top course of bricks seen from above, then the crust below it.
    crust(svg, "#ffe27a", "#f2c94c", "#b8881e", depth=18)
    for k in range(0, TOP_W, 32):
        svg.add(rect(k + 1, LINE, 30, 6, rx=2, fill="#f7d66b", stroke="#a87a1a",
                     stroke_width=1))
    rnd = Random(123)
    for _ in range(9):
        x, tall = rnd.range(0, TOP_W), rnd.range(8, 14)
        for xx in wrapped_x(x, TOP_W, 8):
            svg.add(path(f"M{fmt(xx)} {LINE} Q{fmt(xx + 2)} {fmt(LINE - tall * 0.5)} "
                         f"{fmt(xx + 1)} {fmt(LINE - tall)}", fill="none", stroke="#4f8a3a",
                         stroke_width=1.6))
            svg.add(circle(xx + 1, LINE - tall, 3.6, fill="#e8282b"))
            svg.add(circle(xx + 1, LINE - tall, 1.3, fill="#2a1a10"))
    return svg


# ---- Immortal Snail: damp mossy stone of a garden by the sea, clover, toadstools and snails ----

def snail(x, y, r, shell, body):
    """A garden snail crawling right on the line y: a spiral shell on a soft body."""
    turns = "".join(f"{'M' if k == 0 else 'L'}{fmt(x + r * (1 - k / 24) * math.cos(k * 0.8))} "
                    f"{fmt(y - r - r * (1 - k / 24) * math.sin(k * 0.8))} " for k in range(25))
    return (path(f"M{fmt(x - r * 1.4)} {fmt(y)} Q{fmt(x)} {fmt(y - r * 0.7)} {fmt(x + r * 1.6)} "
                 f"{fmt(y - r * 0.3)} L{fmt(x + r * 2.1)} {fmt(y - r * 1.2)} L{fmt(x + r * 1.7)} "
                 f"{fmt(y)} Z", fill=body) +
            circle(x, y - r, r, fill=shell, stroke=mix(shell, "#000000", 0.45), stroke_width=1) +
            path(turns, fill="none", stroke=mix(shell, "#000000", 0.45), stroke_width=1.1))


def garden_fill():
    svg = Svg(TEX, TEX)
    svg.add(rect(0, 0, TEX, TEX, fill="#5d6b55"))
    speckle(svg, 131, 22, ["#55634d", "#68775e", "#4d5a47"], 14, 30)
    # Moss in soft patches over the stone, lighter where it catches the light.
    speckle(svg, 132, 16, ["#4f8a3a", "#5f9c42", "#3f7430"], 7, 16)
    speckle(svg, 133, 10, ["#8fc25a"], 3, 6)
    speckle(svg, 134, 36, ["#3c4636", "#a7b39a"], 1, 2.4, shape="dot")
    rnd = Random(135)
    for _ in range(3):
        # Old empty shells in the stone.
        x, y = rnd.range(0, TEX), rnd.range(0, TEX)
        for xx in wrapped_x(x, TEX, 12):
            for yy in wrapped_x(y, TEX, 12):
                svg.add(circle(xx, yy, 6, fill="#8a7a5a", opacity=0.7))
                svg.add(circle(xx + 1, yy - 1, 3, fill="#5d6b55", opacity=0.8))
    return svg


def garden_top():
    svg = Svg(TOP_W, TOP_H)
    crust(svg, "#6fae44", "#4f8a3a", "#55634d", depth=18)
    rnd = Random(136)
    for _ in range(10):
        # Clover: three round leaves on a stalk.
        x, tall = rnd.range(0, TOP_W), rnd.range(6, 11)
        for xx in wrapped_x(x, TOP_W, 10):
            svg.add(path(f"M{fmt(xx)} {LINE + 1} L{fmt(xx)} {fmt(LINE - tall)}", stroke="#3f7430",
                         stroke_width=1.3))
            for dx, dy in ((-3, 0), (3, 0), (0, -3.5)):
                svg.add(circle(xx + dx, LINE - tall + dy, 3.2, fill="#7cc04e"))
    for i in range(3):
        # Toadstools.
        x, tall = rnd.range(0, TOP_W), rnd.range(7, 11)
        cap = ["#e8453c", "#d9a441", "#e8453c"][i]
        for xx in wrapped_x(x, TOP_W, 12):
            svg.add(rect(xx - 1.6, LINE - tall, 3.2, tall + 1, rx=1.2, fill="#f3ead8"))
            svg.add(path(f"M{fmt(xx - 6)} {fmt(LINE - tall + 1)} Q{fmt(xx)} "
                         f"{fmt(LINE - tall - 9)} {fmt(xx + 6)} {fmt(LINE - tall + 1)} Z",
                         fill=cap))
            svg.add(circle(xx - 2, LINE - tall - 2.5, 1, fill="#ffffff"))
            svg.add(circle(xx + 2.2, LINE - tall - 1.5, 0.9, fill="#ffffff"))
    for shell, body in (("#c98a3c", "#b9a88a"), ("#9a6a3a", "#a89a80")):
        x = rnd.range(0, TOP_W)
        for xx in wrapped_x(x, TOP_W, 16):
            svg.add(snail(xx, LINE + 1, 5, shell, body))
    return svg


# ---- Level 14: white marble of the temples, a meander frieze along the top ----

def marble_fill():
    svg = Svg(TEX, TEX)
    bricks(svg, TEX, TEX, 128, 64, "#b9b2a4", ["#f2eee6", "#e9e4d9", "#f7f4ee", "#e2dccf"], 141,
           shade=0.08)
    rnd = Random(142)
    for _ in range(7):
        # Grey veins across the blocks, repeating with the tile.
        x, y = rnd.range(0, TEX), rnd.range(0, TEX)
        pts = [(x, y)]
        for _ in range(5):
            pts.append((pts[-1][0] + rnd.range(8, 22), pts[-1][1] + rnd.range(-9, 9)))
        for dx in (-TEX, 0, TEX):
            for dy in (-TEX, 0, TEX):
                d = "M" + " L".join(f"{fmt(px + dx)} {fmt(py + dy)}" for px, py in pts)
                svg.add(path(d, fill="none", stroke="#a39c90", stroke_width=1.1, opacity=0.55))
    return svg


def marble_top():
    svg = Svg(TOP_W, TOP_H)
    svg.add(rect(0, LINE, TOP_W, 26, fill="#f2eee6"))
    svg.add(rect(0, LINE, TOP_W, 3, fill="#ffffff"))
    svg.add(rect(0, LINE + 23, TOP_W, 3, fill="#b9b2a4"))
    # The meander: one hook every 16 pixels, so it meets itself where the strip repeats.
    d = ""
    for x in range(0, TOP_W, 16):
        y0 = LINE + 6
        d += (f"M{x} {y0 + 14} L{x} {y0} L{x + 12} {y0} L{x + 12} {y0 + 10} L{x + 4} {y0 + 10} "
              f"L{x + 4} {y0 + 4} L{x + 8} {y0 + 4} ")
    svg.add(path(d, fill="none", stroke="#c9a24a", stroke_width=2))
    rnd = Random(143)
    for _ in range(5):
        # Laurel sprigs lying on the top.
        x = rnd.range(0, TOP_W)
        for xx in wrapped_x(x, TOP_W, 16):
            svg.add(path(f"M{fmt(xx - 10)} {LINE} Q{fmt(xx)} {LINE - 5} {fmt(xx + 10)} {LINE - 2}",
                         fill="none", stroke="#5f7a3a", stroke_width=1.2))
            for k in range(4):
                lx = xx - 8 + k * 5
                svg.add(ellipse(lx, LINE - 4 - (k % 2) * 2, 2.8, 1.3, fill="#7f9c4a"))
    return svg


# ---- Level 15: violet crystal of the sky islands, shards along the top ----

def crystal_fill():
    svg = Svg(TEX, TEX)
    svg.add(rect(0, 0, TEX, TEX, fill="#6a5fb0"))
    rnd = Random(151)
    for i in range(26):
        # Facets: flat-shaded triangles over the rock, each drawn again across the borders.
        x, y, r = rnd.range(0, TEX), rnd.range(0, TEX), rnd.range(18, 36)
        a = rnd.range(0, math.pi * 2)
        c = ["#7a6fc4", "#5c52a0", "#8c82d6", "#685dae"][i % 4]
        for xx in wrapped_x(x, TEX, r):
            for yy in wrapped_x(y, TEX, r):
                pts = [(xx + r * math.cos(a + k * 2.1), yy + r * math.sin(a + k * 2.1))
                       for k in range(3)]
                svg.add(path(poly(pts), fill=c, opacity=0.8))
    speckle(svg, 152, 30, ["#e6e0ff", "#b8f0ff"], 1, 2.2, shape="dot")
    return svg


def crystal_top():
    svg = Svg(TOP_W, TOP_H)
    crust(svg, "#c9c2ff", "#8c82d6", "#6a5fb0", depth=18)
    rnd = Random(153)
    for _ in range(9):
        x, tall, lean = rnd.range(0, TOP_W), rnd.range(8, 20), rnd.range(-4, 4)
        c = ["#b8f0ff", "#d9ccff", "#9fe3ff"][int(rnd.next() * 3) % 3]
        for xx in wrapped_x(x, TOP_W, 10):
            svg.add(path(poly([(xx - 4, LINE + 2), (xx + lean, LINE - tall), (xx + 4, LINE + 2)]),
                         fill=c, stroke="#6a5fb0", stroke_width=0.8))
            svg.add(path(poly([(xx, LINE + 2), (xx + lean, LINE - tall), (xx + 4, LINE + 2)]),
                         fill="#ffffff", opacity=0.35))
    return svg


# ---- Rope 'n' Roll: the rock of the floating islands, grass on top and roots below ----

def islands_fill():
    svg = Svg(TEX, TEX)
    banded(svg, [("#8a7f72", 34), ("#7a7064", 28), ("#958a7c", 40), ("#6f665b", 30),
                 ("#887d70", 42), ("#7d7367", 36), ("#8f8477", 46)],
           lambda i: [(3, 1, i * 0.8), (2, 2, i * 1.3)])
    speckle(svg, 161, 10, ["#a89d8e", "#6a6157"], 6, 12)
    rnd = Random(162)
    for _ in range(6):
        # Roots that grew down through the rock.
        x, y = rnd.range(0, TEX), rnd.range(0, TEX)
        for xx in wrapped_x(x, TEX, 20):
            for yy in wrapped_x(y, TEX, 40):
                svg.add(path(f"M{fmt(xx)} {fmt(yy)} q6 12 -2 24 q-6 10 2 18", fill="none",
                             stroke="#5a4632", stroke_width=2, opacity=0.6))
    return svg


def islands_top():
    svg = Svg(TOP_W, TOP_H)
    crust(svg, "#7ed957", "#4fa63a", "#8a7f72", depth=14)
    rnd = Random(163)
    tufts(svg, rnd, 14, (6, 12), (-0.6, 0.3), 0.3, "#5dbb3f", 1.6)
    for _ in range(4):
        x = rnd.range(0, TOP_W)
        for xx in wrapped_x(x, TOP_W, 10):
            svg.add(path(f"M{fmt(xx)} {LINE + 1} L{fmt(xx)} {LINE - 8}", stroke="#3f8f2e",
                         stroke_width=1.3))
            svg.add(circle(xx, LINE - 9, 2.8, fill="#ffffff"))
            svg.add(circle(xx, LINE - 9, 1.1, fill="#ffd23f"))
    return svg


# ---- Level 1, the tutorial: the training hall's oak planks, a meadow's grass and daisies ----

def meadow_fill():
    svg = Svg(TEX, TEX)
    # Planks laid lengthwise, each with its own shade, grain lines and two nails at the joints.
    rnd = Random(161)
    plank = 32
    for row in range(TEX // plank):
        y = row * plank
        colour = ["#9a6a3c", "#8c5f35", "#a57443", "#936639"][row % 4]
        svg.add(rect(0, y, TEX, plank, fill=colour))
        svg.add(rect(0, y + plank - 3, TEX, 3, fill="#5a3a1e"))
        for _ in range(3):
            gy = y + rnd.range(6, plank - 8)
            svg.add(path(f"M0 {fmt(gy)} Q{fmt(TEX / 2)} {fmt(gy + rnd.range(-3, 3))} {TEX} "
                         f"{fmt(gy)}", stroke="#6e4826", stroke_width=1.1, opacity=0.6))
        joint = (row * 97) % TEX
        svg.add(rect(joint, y, 2.5, plank - 3, fill="#5a3a1e"))
        for ny in (y + 8, y + plank - 11):
            for nx in wrapped_x(joint + 7, TEX, 4):
                svg.add(circle(nx, ny, 2, fill="#3d3d42"))
    return svg


def meadow_top():
    svg = Svg(TOP_W, TOP_H)
    crust(svg, "#7ccf4a", "#5aa83a", "#8c5f35", depth=16)
    rnd = Random(162)
    tufts(svg, rnd, 14, (7, 13), (-0.5, 0.25), 0.3, "#4e9a34", 1.6)
    for _ in range(7):
        # Daisies: white petals round a yellow heart.
        x, tall = rnd.range(0, TOP_W), rnd.range(6, 10)
        for xx in wrapped_x(x, TOP_W, 8):
            svg.add(path(f"M{fmt(xx)} {LINE + 1} L{fmt(xx)} {fmt(LINE - tall)}", stroke="#3f7430",
                         stroke_width=1.2))
            for k in range(6):
                a = k * 1.047
                svg.add(circle(xx + 3 * math.cos(a), LINE - tall + 3 * math.sin(a), 2,
                               fill="#ffffff"))
            svg.add(circle(xx, LINE - tall, 1.8, fill="#f4c430"))
    return svg


THEMES = {
    "sands": (sands_fill, sands_top, ("#8a5a2a", "#4e2e12")),
    "reef": (reef_fill, reef_top, ("#24485a", "#0f2430")),
    "pyramid": (pyramid_fill, pyramid_top, ("#7a5630", "#3e2a14")),
    "troy": (troy_fill, troy_top, ("#5e574c", "#2e2a24")),
    "sky": (sky_fill, sky_top, ("#9fb8d8", "#6f8ab0")),
    "space": (space_fill, space_top, ("#1b1d2c", "#6fffd0")),
    "moon": (moon_fill, moon_top, ("#5a5e6a", "#2e3038")),
    "bay": (bay_fill, bay_top, ("#b8925a", "#6e5230")),
    "deep": (deep_fill, deep_top, ("#10202e", "#3fb8ff")),
    "brick": (brick_fill, brick_top, ("#8a6416", "#4a3208")),
    "garden": (garden_fill, garden_top, ("#4d5a47", "#2a3226")),
    "marble": (marble_fill, marble_top, ("#b9b2a4", "#7a7468")),
    "crystal": (crystal_fill, crystal_top, ("#5c52a0", "#2e2860")),
    "islands": (islands_fill, islands_top, ("#6f665b", "#3a342c")),
    "meadow": (meadow_fill, meadow_top, ("#6e4826", "#3e2814")),
}


def main():
    for name, (fill, top, (colour, shade)) in THEMES.items():
        write(f"Walls/{name}_fill", fill())
        write(f"Walls/{name}_top", top())
        write(f"Walls/{name}_rim", rim(colour, shade))


if __name__ == "__main__":
    main()
