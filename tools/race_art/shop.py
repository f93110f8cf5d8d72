"""The pictures of the shop and the rope and skin screens: the coin packs (piles that grow from
a few coins to a sack), the gem packs (from one gem to a chest of them), the info button and
the bars of a stat (gold for its value, green for the next level's gain). Sized in interface
units of a 1080-high screen.

    python3 tools/race_art/shop.py
"""
import math

from svg import Svg, circle, ellipse, group, path, poly, rect, write

LINE = "#141a2c"


def coin(svg, x, y, r):
    """One gold coin seen from the front, centred at (x, y)."""
    rim = svg.linear(x - r, y - r, x + r, y + r, [(0, "#fff3b0"), (0.4, "#ffd23f"),
                                                  (0.75, "#d58a12"), (1, "#ffd23f")])
    svg.add(circle(x, y, r, fill=rim, stroke="#6b3d00", stroke_width=max(2, r * 0.08)))
    svg.add(circle(x, y, r * 0.76, fill="#ffc21a", stroke="#c07a0a", stroke_width=r * 0.06))
    pts = []
    for i in range(10):
        a = -math.pi / 2 + math.pi * i / 5
        rr = r * (0.45 if i % 2 == 0 else 0.19)
        pts.append((x + rr * math.cos(a), y + rr * math.sin(a)))
    svg.add(path(poly(pts), fill="#fff3b0", stroke="#6b3d00", stroke_width=r * 0.05,
                 stroke_linejoin="round"))


def coin_edge(svg, x, y, rx, ry):
    """A coin lying flat, seen from the side: the top of a stack."""
    svg.add(ellipse(x, y + ry * 0.6, rx, ry, fill="#b8740c", stroke="#6b3d00", stroke_width=2.5))
    svg.add(ellipse(x, y, rx, ry, fill="#ffd23f", stroke="#6b3d00", stroke_width=2.5))
    svg.add(ellipse(x, y, rx * 0.7, ry * 0.66, fill="none", stroke="#fff3b0", stroke_width=2,
                    opacity=0.8))


def stack(svg, x, base, count, rx=30, ry=10):
    for i in range(count):
        coin_edge(svg, x, base - i * ry * 0.9, rx, ry)


def sack(svg, cx, cy, w, h):
    cloth = svg.linear(cx - w / 2, cy, cx + w / 2, cy, [(0, "#c79452"), (0.5, "#e8b872"),
                                                        (1, "#8c5a28")])
    body = (f"M{cx - w * 0.18} {cy - h * 0.42} Q{cx - w * 0.62} {cy - h * 0.1} "
            f"{cx - w * 0.5} {cy + h * 0.3} Q{cx - w * 0.4} {cy + h * 0.52} {cx} {cy + h * 0.52} "
            f"Q{cx + w * 0.4} {cy + h * 0.52} {cx + w * 0.5} {cy + h * 0.3} "
            f"Q{cx + w * 0.62} {cy - h * 0.1} {cx + w * 0.18} {cy - h * 0.42} Z")
    svg.add(path(body, fill=cloth, stroke=LINE, stroke_width=4, stroke_linejoin="round"))
    svg.add(path(f"M{cx - w * 0.2} {cy - h * 0.42} L{cx - w * 0.28} {cy - h * 0.56} "
                 f"L{cx + w * 0.28} {cy - h * 0.56} L{cx + w * 0.2} {cy - h * 0.42} Z",
                 fill="#e8b872", stroke=LINE, stroke_width=4, stroke_linejoin="round"))
    svg.add(rect(cx - w * 0.24, cy - h * 0.46, w * 0.48, h * 0.07, rx=4, fill="#8c2f2f",
                 stroke=LINE, stroke_width=3))
    coin(svg, cx, cy + h * 0.1, w * 0.2)


def coin_pack(size):
    """Pack 1: three coins; 2: two stacks; 3: three stacks and loose coins; 4: a full sack."""
    svg = Svg(240, 200)
    svg.add(ellipse(120, 184, 96, 12, fill="#000000", opacity=0.25))
    if size == 1:
        stack(svg, 120, 170, 3, 34, 11)
        coin(svg, 150, 130, 26)
    elif size == 2:
        stack(svg, 92, 172, 5, 32, 11)
        stack(svg, 150, 176, 3, 32, 11)
        coin(svg, 170, 128, 26)
    elif size == 3:
        stack(svg, 70, 174, 4, 30, 10)
        stack(svg, 122, 170, 7, 30, 10)
        stack(svg, 172, 176, 5, 30, 10)
        coin(svg, 60, 112, 22)
        coin(svg, 190, 108, 24)
    else:
        stack(svg, 46, 178, 4, 26, 9)
        stack(svg, 196, 178, 5, 26, 9)
        sack(svg, 120, 104, 150, 150)
        coin(svg, 200, 112, 22)
    return svg


GEM_COLOURS = ("#bdf4ff", "#4cc9f0", "#1c6fb5")


def gem(svg, cx, cy, s):
    """One cut gem, s its height."""
    w = s * 0.8
    top, mid, bottom = cy - s / 2, cy - s * 0.2, cy + s / 2
    outer = [(cx, top), (cx + w / 2, mid), (cx, bottom), (cx - w / 2, mid)]
    svg.add(path(poly(outer), fill="#4cc9f0", stroke="#0e2f5c", stroke_width=max(2, s * 0.04),
                 stroke_linejoin="round"))
    for pts, c in [([(cx, top), (cx + w * 0.2, mid), (cx - w * 0.2, mid)], "#bdf4ff"),
                   ([(cx, top), (cx + w / 2, mid), (cx + w * 0.2, mid)], "#7fdcff"),
                   ([(cx - w / 2, mid), (cx - w * 0.2, mid), (cx, bottom)], "#2e9fd6"),
                   ([(cx + w * 0.2, mid), (cx + w / 2, mid), (cx, bottom)], "#1c6fb5")]:
        svg.add(path(poly(pts), fill=c, stroke="#0e2f5c", stroke_width=1.2))
    svg.add(path(poly(outer), fill="none", stroke="#0e2f5c", stroke_width=max(2, s * 0.04),
                 stroke_linejoin="round"))


def chest(svg, cx, cy, w, h):
    wood = svg.linear(cx, cy - h / 2, cx, cy + h / 2, [(0, "#a8663a"), (1, "#5c3318")])
    svg.add(rect(cx - w / 2, cy - h * 0.1, w, h * 0.6, rx=8, fill=wood, stroke=LINE,
                 stroke_width=4))
    svg.add(rect(cx - w / 2, cy - h * 0.1, w, h * 0.1, fill="#ffd23f", stroke=LINE,
                 stroke_width=3))
    svg.add(rect(cx - 10, cy, 20, 22, rx=4, fill="#ffd23f", stroke=LINE, stroke_width=3))


def gem_pack(size):
    """Pack 1: one gem; 2: three; 3: a heap; 4: a chest overflowing with them."""
    svg = Svg(240, 200)
    svg.add(ellipse(120, 184, 90, 12, fill="#000000", opacity=0.25))
    glow = svg.radial(120, 100, 100, [(0, "#7fdcff", 0.55), (1, "#7fdcff", 0)])
    svg.add(circle(120, 100, 100, fill=glow))
    if size == 1:
        gem(svg, 120, 108, 120)
    elif size == 2:
        gem(svg, 80, 120, 86)
        gem(svg, 160, 120, 86)
        gem(svg, 120, 92, 100)
    elif size == 3:
        for x, y, s in [(60, 140, 64), (180, 140, 64), (95, 120, 76), (145, 122, 76),
                        (120, 88, 96)]:
            gem(svg, x, y, s)
    else:
        for x, y, s in [(80, 92, 60), (160, 90, 60), (120, 70, 76), (100, 100, 50),
                        (140, 100, 50)]:
            gem(svg, x, y, s)
        chest(svg, 120, 140, 190, 90)
    return svg


def info():
    svg = Svg(100, 100)
    face = svg.linear(0, 0, 0, 100, [(0, "#6fc3ff"), (1, "#2f6fd6")])
    svg.add(circle(50, 50, 44, fill=face, stroke=LINE, stroke_width=6))
    svg.add(path("M36 38 Q36 22 50 22 Q66 22 66 37 Q66 48 54 53 L54 62", fill="none",
                 stroke="#ffffff", stroke_width=10, stroke_linecap="round",
                 stroke_linejoin="round"))
    svg.add(circle(54, 77, 6.5, fill="#ffffff"))
    return svg


def stat_bar(kind):
    """A stat's bar, sliced: gold for the value now, green for what the next level adds."""
    top, mid, bottom = (("#ffe9a8", "#ffc21a", "#c07a0a") if kind == "now" else
                        ("#c8ff9e", "#52d63a", "#23871a"))
    svg = Svg(60, 30)
    g = svg.linear(0, 1, 0, 29, [(0, top), (0.5, mid), (1, bottom)])
    svg.add(rect(1, 1, 58, 28, rx=14, fill=g, stroke=LINE, stroke_width=2))
    svg.add(rect(8, 5, 44, 6, rx=3, fill="#ffffff", opacity=0.35))
    return svg


def main():
    for n in range(1, 5):
        write(f"UI/Menu/buy_coins{n}", coin_pack(n))
        write(f"UI/Menu/buy_gems{n}", gem_pack(n))
    write("UI/Menu/info", info())
    for kind in ("now", "plus"):
        write(f"UI/Menu/stat_{kind}", stat_bar(kind), {"pixels_per_unit": 100,
                                                      "border": [15, 14, 15, 14]})


if __name__ == "__main__":
    main()
