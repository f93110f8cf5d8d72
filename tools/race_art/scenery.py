"""Level scenery: the shared pieces of the backgrounds (backgrounds.py) and the sea cliffs' and the
canyon's wall textures (a fill that repeats in both directions, and edge strips that repeat
along the outline: the top of a surface and its other sides; walls.py has the other themes).

Every picture here repeats, so each shape near a border is drawn again one tile further on.
Backgrounds are 48 pixels a world unit; wall textures 64.
"""
import math

from svg import Random, Svg, blob, circle, ellipse, fmt, mix, path, rect, write


def periodic(width, terms):
    """A function of x repeating every `width`: a sum of (amplitude, cycles, phase) sines."""
    def f(x):
        return sum(a * math.sin(2 * math.pi * c * x / width + p) for a, c, p in terms)
    return f


def wrapped(width, x, draw):
    """Draws a shape at x and, near an edge, again one tile to the side."""
    out = [draw(x)]
    if x < width * 0.2:
        out.append(draw(x + width))
    if x > width * 0.8:
        out.append(draw(x - width))
    return out


def cloud(cx, cy, s, seed):
    rnd = Random(seed)
    parts = []
    for i in range(6):
        dx = (i - 2.5) * 26 * s
        parts.append(circle(cx + dx, cy - rnd.range(0, 18) * s, rnd.range(26, 40) * s,
                            fill="#ffffff"))
    parts.append(rect(cx - 80 * s, cy - 6 * s, 160 * s, 26 * s, rx=13 * s, fill="#ffffff"))
    return "".join(parts)


# ---- wall textures ----

TEX = 256


def speckle(svg, seed, count, colours, rmin, rmax, size=TEX, height=TEX, shape="blob"):
    rnd = Random(seed)
    for i in range(count):
        x, y = rnd.range(0, size), rnd.range(0, height)
        r = rnd.range(rmin, rmax)
        c = colours[int(rnd.next() * len(colours)) % len(colours)]
        for dx in (-size, 0, size):
            for dy in (-height, 0, height):
                xx, yy = x + dx, y + dy
                if -rmax * 2 < xx < size + rmax * 2 and -rmax * 2 < yy < height + rmax * 2:
                    if shape == "blob":
                        svg.add(path(blob(xx, yy, r, 0.3, i + seed * 100, 7), fill=c))
                    else:
                        svg.add(ellipse(xx, yy, r, r * 0.7, fill=c))


def cliffs_fill():
    """The white chalk of the cliffs above the bay: soft layers with bands of dark flint."""
    svg = Svg(TEX, TEX)
    svg.add(rect(0, 0, TEX, TEX, fill="#ece8dc"))
    banded(svg, [("#ece8dc", 40), ("#e2ddcf", 24), ("#f2efe6", 44), ("#dcd6c6", 20),
                 ("#eae5d8", 52), ("#e4dfd2", 30), ("#eeeadf", 46)],
           lambda i: [(3, 1, i * 0.9), (1.5, 3, i * 0.4)])
    rnd = Random(1)
    for y in (30, 118, 200):
        # A line of flint nodules along a layer, wrapped across the tile's sides.
        for k in range(7):
            x = k * TEX / 7 + rnd.range(-8, 8)
            r = rnd.range(4, 7)
            for xx in (x - TEX, x, x + TEX):
                if -12 < xx < TEX + 12:
                    svg.add(path(blob(xx, y + rnd.range(-3, 3), r, 0.35, k + y, 7),
                                 fill="#4a4e58"))
    speckle(svg, 3, 40, ["#c9c2b0", "#ffffff"], 1.2, 2.6, shape="dot")
    return svg


def cliffs_top():
    """The cliff-top turf: blades above the line (picture rows 0-24), turf below, and sea
    thrift in flower."""
    w, h = TEX, 64
    svg = Svg(w, h)
    turf = svg.linear(0, 20, 0, 52, [(0, "#7ed957"), (0.55, "#4fa63a"), (1, "#3b7f2c")])
    edge = periodic(w, [(3, 8, 0.5), (2, 19, 1.3)])
    d = f"M0 22 " + " ".join(f"L{x} {fmt(22 + 0.5 * edge(x))}" for x in range(0, w + 8, 8))
    d += f" L{w} {fmt(44 + edge(w))} " + " ".join(
        f"L{x} {fmt(44 + edge(x) + 4 * abs(math.sin(x * math.pi / 16)))}"
        for x in range(w, -8, -8)) + " Z"
    svg.add(path(d, fill=turf))
    rnd = Random(4)
    for i in range(70):
        x = rnd.range(0, w)
        tall = rnd.range(10, 22)
        lean = rnd.range(-6, 6)
        c = mix("#5dbb3f", "#a4ec6e", rnd.next())
        for xx in (x - w, x, x + w):
            if -20 < xx < w + 20:
                svg.add(path(f"M{fmt(xx - 3)} 26 Q{fmt(xx + lean * 0.3)} {fmt(26 - tall * 0.6)} "
                             f"{fmt(xx + lean)} {fmt(26 - tall)} Q{fmt(xx + 1)} "
                             f"{fmt(26 - tall * 0.5)} {fmt(xx + 3)} 26 Z", fill=c))
    for i in range(7):
        x = rnd.range(0, w)
        c = ["#f58ab8", "#e86aa6", "#ffb3d1"][i % 3]
        for xx in (x - w, x, x + w):
            if -10 < xx < w + 10:
                svg.add(path(f"M{fmt(xx)} 26 L{fmt(xx)} 12", stroke="#3f8f2e", stroke_width=1.5))
                for dx, dy in ((-1.6, 0), (1.6, 0), (0, -1.6), (0, 1.2)):
                    svg.add(circle(xx + dx, 11 + dy, 2.2, fill=c))
    svg.add(path(f"M0 30 " + " ".join(f"L{x} {fmt(30 + 0.5 * edge(x))}"
                                       for x in range(0, w + 8, 8)),
                 fill="none", stroke="#b8f58a", stroke_width=2, opacity=0.6))
    return svg


def rim(colour, shade):
    """The other sides of a surface: a dark line (picture top) fading into the wall."""
    w, h = TEX, 32
    svg = Svg(w, h)
    g = svg.linear(0, 0, 0, h, [(0, shade, 0.9), (0.3, colour, 0.55), (1, colour, 0)])
    svg.add(rect(0, 0, w, h, fill=g))
    svg.add(rect(0, 0, w, 4, fill=shade))
    return svg


def banded(svg, bands, wobble):
    """Rock in wavy horizontal bands of (colour, height), the first again at the bottom so the
    tile repeats downwards; wobble(i) gives band i's waves for `periodic`."""
    y = 0
    for i, (c, hgt) in enumerate(bands):
        # The first band's top runs on from the copy at the bottom, so it is straight.
        f = periodic(TEX, wobble(i)) if i else (lambda x: -2)
        d = "M" + " L".join(f"{fmt(x)} {fmt(y + f(x))}" for x in range(0, TEX + 8, 8))
        d += f" L{TEX} {fmt(y + hgt + 8)} L0 {fmt(y + hgt + 8)} Z"
        svg.add(path(d, fill=c))
        y += hgt
    svg.add(rect(0, TEX - 2, TEX, 6, fill=bands[0][0]))


def canyon_fill():
    svg = Svg(TEX, TEX)
    banded(svg, [("#c4532a", 40), ("#d9743f", 28), ("#b84522", 34), ("#e39052", 22),
                 ("#c05a30", 46), ("#a93d1f", 30), ("#d86d3a", 56)],
           lambda i: [(3, 2, i * 1.3), (1.5, 5, i * 0.7)])
    speckle(svg, 6, 18, ["#8e2f16", "#f0a56a"], 1.5, 3.5, shape="dot")
    rnd = Random(8)
    for i in range(5):
        x, y0 = rnd.range(20, TEX - 20), rnd.range(10, TEX - 60)
        svg.add(path(f"M{fmt(x)} {fmt(y0)} l{fmt(rnd.range(-8, 8))} 14 l{fmt(rnd.range(-6, 6))} "
                     f"12 l{fmt(rnd.range(-8, 8))} 16", fill="none", stroke="#7a2613",
                     stroke_width=2, opacity=0.5))
    return svg


def canyon_top():
    w, h = TEX, 64
    svg = Svg(w, h)
    crust = svg.linear(0, 20, 0, 52, [(0, "#f7cf8a"), (0.6, "#e0a664"), (1, "#c9834a")])
    edge = periodic(w, [(2.5, 6, 0.2), (1.5, 17, 1.9)])
    d = "M0 24 " + " ".join(f"L{x} {fmt(24 + edge(x))}" for x in range(0, w + 8, 8))
    d += f" L{w} 46 " + " ".join(f"L{x} {fmt(46 + 3 * abs(math.sin(x * math.pi * 13 / w)))}"
                                 for x in range(w, -8, -8)) + " Z"
    svg.add(path(d, fill=crust))
    rnd = Random(12)
    for i in range(9):
        x = rnd.range(0, w)
        for xx in (x - w, x, x + w):
            if -20 < xx < w + 20:
                for k in range(5):
                    a = -math.pi / 2 + (k - 2) * 0.35
                    L = rnd.range(8, 14)
                    svg.add(path(f"M{fmt(xx)} 26 L{fmt(xx + L * math.cos(a))} "
                                 f"{fmt(26 + L * math.sin(a))}", stroke="#b9a04a",
                                 stroke_width=2, stroke_linecap="round"))
    for i in range(8):
        x = rnd.range(0, w)
        for xx in (x - w, x, x + w):
            if -10 < xx < w + 10:
                svg.add(ellipse(xx, 25, rnd.range(3, 6), 3, fill="#a9683c"))
    return svg


def main():
    write("Walls/cliffs_fill", cliffs_fill())
    write("Walls/cliffs_top", cliffs_top())
    write("Walls/cliffs_rim", rim("#b9b3a4", "#6f6a60"))
    write("Walls/canyon_fill", canyon_fill())
    write("Walls/canyon_top", canyon_top())
    write("Walls/canyon_rim", rim("#6e2414", "#3a0f0a"))


if __name__ == "__main__":
    main()
