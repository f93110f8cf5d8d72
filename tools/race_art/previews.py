"""The play menu's level pictures, made from the levels themselves: a 16:9 view of a stretch
of the level near its start, with its background, its walls in their theme's look, its coins
and a racer flying through them. A level whose Tiled file is not there yet gets a picture of its theme alone (the
background over a strip of its ground); run this again once the level exists.

    tools/race_art/previews.py [NAME...]      # e.g. level4preview; default: all of them

The theme of a level is its background; the walls' textures are the ones the race draws.
"""
import argparse
import ctypes
import json
import math
import os

import raster
from svg import ROOT, Svg, fmt, path

WIDTH, HEIGHT = 512, 288
VIEW_UNITS = 30.0  # world units across the picture

# Preview picture -> the level it shows and that level's background and wall theme.
PREVIEWS = {
    "level1preview": (1, "level6_bg", "meadow"),
    "level2preview": (2, "level2_bg", "sands"),
    "level3preview": (3, "level3_bg", "canyon"),
    "level4preview": (4, "level4_bg", "reef"),
    "level5preview": (5, "level5_bg", "pyramid"),
    "level7preview": (7, "level7_bg", "troy"),
    "level16preview": (16, "level6_bg", "garden"),
    "level_earth_preview": (8, "endlesssky", "sky"),
    "level_space_preview": (10, "space01", "space"),
    "level_moon_preview": (11, "space02", "moon"),
    # The endless run's Kepler-10b: a scorched canyon under a violet sky.
    "level_jupiter_preview": (3, "level3_bg", "canyon"),
    "level9preview": (9, "level6_bg", "bay"),
    "level12preview": (12, "level4_bg", "deep"),
    "level13preview": (13, "endlesssky", "brick"),
    "level14preview": (14, "level7_bg", "marble"),
    "level15preview": (15, "endlesssky", "crystal"),
    "level17preview": (17, "endlesssky", "islands"),
}

# Cards whose level shows itself far from its start: the stretch to frame instead of the
# automatic choice, as the left edge, the bottom and the width in world units (y up from the
# map's bottom). Immortal Snail's corridor runs flat for a hundred units before its snail.
FRAMES = {
    "level16preview": (84.0, 6.0, 40.0),
}


class Level:
    """What a preview needs of a Tiled level, in map pixels (y down)."""

    def __init__(self, walls, start, coins, background, ppu, bounds=None, depth=0.0, height=0.0):
        self.walls, self.start, self.coins = walls, start, coins
        self.background, self.ppu = background, ppu
        self.bounds, self.depth = bounds, depth
        self.height = height  # the map's height in map pixels

    @staticmethod
    def load(file):
        with open(file) as f:
            m = json.load(f)
        ppu = float(m.get("tilewidth", 32))
        for p in m.get("properties", []):
            if p.get("name") == "pixels_per_unit":
                ppu = float(p["value"])
        walls, coins, start, background, bounds, depth = [], [], None, None, {}, 0.0
        for layer in m.get("layers", []):
            for o in layer.get("objects", []):
                x, y = float(o.get("x", 0)), float(o.get("y", 0))
                if layer.get("name") == "Walls":
                    if "polygon" in o:
                        walls.append([(x + p["x"], y + p["y"]) for p in o["polygon"]])
                    elif o.get("width") and o.get("height"):
                        w, h = float(o["width"]), float(o["height"])
                        walls.append([(x, y), (x + w, y), (x + w, y + h), (x, y + h)])
                elif layer.get("name") in ("Coins", "BonusCoins"):
                    coins.append((x, y))
                elif o.get("name") == "Start":
                    start = (x, y)
                elif o.get("name") == "Background":
                    background = (x, y, float(o.get("width", 0)), float(o.get("height", 0)))
                    for p in o.get("properties", []):
                        if p.get("name") == "depth":
                            depth = float(p["value"])
                elif o.get("name") in ("Bound1", "Bound2"):
                    bounds[o["name"]] = (x, y)
        if start is None or not walls:
            raise SystemExit(f"{file}: no start or no walls")
        return Level(walls, start, coins, background, ppu,
                     tuple(bounds.values()) if len(bounds) == 2 else None, depth,
                     float(m.get("height", 0)) * float(m.get("tileheight", 32)))

    @staticmethod
    def theme_only():
        """A stand-in for a level not made yet: rolling ground under the theme's sky."""
        ppu = 32.0
        ground = [(x * ppu, (14 + 1.2 * math.sin(x / 4.0) + 0.6 * math.sin(x / 1.7)) * ppu)
                  for x in range(-8, 44)]
        ground += [(43 * ppu, 40 * ppu), (-8 * ppu, 40 * ppu)]
        ledge = [(18 * ppu, 6 * ppu), (26 * ppu, 6 * ppu), (25 * ppu, 7 * ppu), (19 * ppu, 7 * ppu)]
        coins = [((14 + k) * ppu, (12.2 + 0.9 * math.sin(k / 2)) * ppu) for k in range(6)]
        return Level([ground, ledge], (4 * ppu, 14.6 * ppu), coins, (-8 * ppu, -12 * ppu, 60 * ppu,
                                                                     52 * ppu), ppu)


def view_of(level):
    """The picture's corner in map pixels and its scale (picture pixels per map pixel).

    The views tried begin past the start (every level opens on the same plain run-up) and go
    some way into the level. The one that wins has walls filling close to a third of it, the
    most shape (ledges, gaps, slopes: changes between wall and air along its rows and columns)
    and coins in sight, with ground along its bottom."""
    scale = WIDTH / (VIEW_UNITS * level.ppu)
    u = level.ppu
    sx, sy = level.start
    view_h = HEIGHT / scale
    best = None
    for dx in range(8, 61, 4):
        for dy in (4, 6, 8, 10, 12):
            x0, y0 = sx + dx * u - 3 * u, sy + dy * u - view_h
            grid = sample(level, x0, y0, scale)
            fill = sum(map(sum, grid)) / (len(grid) * len(grid[0]))
            changes = sum(a != b for row in grid for a, b in zip(row, row[1:]))
            changes += sum(a != b for r0, r1 in zip(grid, grid[1:]) for a, b in zip(r0, r1))
            ground = sum(grid[-1]) / len(grid[-1])
            score = -2 * abs(fill - 0.33) + 0.004 * changes + 0.15 * ground
            score += 0.01 * sum(1 for cx, cy in level.coins
                                if 0.05 * WIDTH < (cx - x0) * scale < 0.95 * WIDTH and
                                0.15 * HEIGHT < (cy - y0) * scale < 0.85 * HEIGHT)
            # Nearer the start wins a tie.
            score -= 0.001 * abs(dx)
            if best is None or score > best[0]:
                best = (score, x0, y0)
    return best[1], best[2], scale


def framed_view(level, frame):
    """The view of a FRAMES entry: its corner in map pixels and its scale."""
    left, bottom, width = frame
    scale = WIDTH / (width * level.ppu)
    top = level.height - bottom * level.ppu - HEIGHT / scale
    return left * level.ppu, top, scale


def sample(level, x0, y0, scale, columns=48, rows=27):
    """Which points of a coarse grid over the view are inside walls."""
    return [[any(inside(wall, x0 + (i + 0.5) / columns * WIDTH / scale,
                        y0 + (j + 0.5) / rows * HEIGHT / scale) for wall in level.walls)
             for i in range(columns)] for j in range(rows)]


# The race camera's parallax (src/race/camera_math.h) and follow window (camera_script.h).
PARALLAX_BASE = 16.5
CAMERA_MAX_ZOOM = 10.25
FOLLOW_BELOW, FOLLOW_ABOVE = 2.0, 5.0


def background_band(level):
    """The top and bottom, in map pixels, of the background picture as the race fits it: as tall
    as what the camera ever shows of it between the level's bounds (level_look.cpp)."""
    u = level.ppu
    f = PARALLAX_BASE / (level.depth + PARALLAX_BASE)
    reach = f * (2 * CAMERA_MAX_ZOOM + level.depth) / 2 * u
    sy = level.start[1]
    ys = [b[1] for b in level.bounds]
    # y runs down in map pixels: the camera's highest place is the bounds' top less its reach.
    top = sy + (min(ys) - FOLLOW_ABOVE * u - sy) * f - reach
    bottom = sy + (max(ys) + FOLLOW_BELOW * u - sy) * f + reach
    return top, bottom


def put_background(out, level, name, view):
    """The level's picture behind the view as the race shows it with the camera on the view's
    middle: the parallax moves it by a share of the camera's way from the start."""
    x0, y0, scale = view
    picture = raster.load(os.path.join(ROOT, "Backgrounds", name + ".jpg"))
    pw, ph = picture.contents.w, picture.contents.h
    if level.background and level.background[3] > 0:
        bx, by, bw, bh = level.background
    else:
        bx, by, bh = x0, y0, HEIGHT / scale
    dx = dy = 0.0
    if level.bounds and level.background:
        by, bottom = background_band(level)
        bh = bottom - by
        # Where the picture sits with the camera on the middle of the view, as the race has it.
        f = PARALLAX_BASE / (level.depth + PARALLAX_BASE)
        cx, cy = x0 + WIDTH / scale / 2, y0 + HEIGHT / scale / 2
        dx, dy = (cx - level.start[0]) * (1 - f), (cy - level.start[1]) * (1 - f)
    tile_h = bh * scale
    tile_w = tile_h * pw / ph
    left = (bx + dx - x0) * scale
    top = (by + dy - y0) * scale
    k = math.floor(-left / tile_w)
    while left + k * tile_w < WIDTH:
        raster.blit(picture, out, round(left + k * tile_w), round(top), math.ceil(tile_w) + 1,
                    math.ceil(tile_h))
        k += 1


def to_view(points, view):
    x0, y0, scale = view
    return [((x - x0) * scale, (y - y0) * scale) for x, y in points]


def wall_mask(level, view):
    svg = Svg(WIDTH, HEIGHT)
    for wall in level.walls:
        pts = to_view(wall, view)
        svg.add(path("M" + " L".join(f"{fmt(x)} {fmt(y)}" for x, y in pts) + " Z",
                     fill="#ffffff"))
    return raster.rasterise(svg.text())


def inside(pts, x, y):
    hit = False
    for i in range(len(pts)):
        (ax, ay), (bx, by) = pts[i - 1], pts[i]
        if (ay > y) != (by > y) and x < ax + (y - ay) * (bx - ax) / (by - ay):
            hit = not hit
    return hit


def edges(level, view, theme, unit):
    """The walls' tops and rims: strips of their textures' colours along each edge."""
    top = raster.pixels(raster.rasterise(open(os.path.join(ROOT, "Walls", theme + "_top.svg"))
                                         .read()))
    rim = raster.pixels(raster.rasterise(open(os.path.join(ROOT, "Walls", theme + "_rim.svg"))
                                         .read()))

    def colour(rows, y):
        row = [p for p in rows[y] if p[3] > 128] or rows[y]
        r, g, b = (sum(p[i] for p in row) // len(row) for i in range(3))
        return f"#{r:02x}{g:02x}{b:02x}"

    crust, grass, dark = colour(top, 30), colour(top, 20), colour(rim, 1)
    svg = Svg(WIDTH, HEIGHT)
    for wall in level.walls:
        pts = to_view(wall, view)
        for i in range(len(pts)):
            a, b = pts[i], pts[(i + 1) % len(pts)]
            dx, dy = b[0] - a[0], b[1] - a[1]
            length = math.hypot(dx, dy)
            if length < 1e-3:
                continue
            # The normal towards the air, whichever way the outline runs.
            nx, ny = dy / length, -dx / length
            mx, my = (a[0] + b[0]) / 2, (a[1] + b[1]) / 2
            if inside(pts, mx + nx * 0.5, my + ny * 0.5):
                nx, ny = -nx, -ny
            seg = f"M{fmt(a[0])} {fmt(a[1])} L{fmt(b[0])} {fmt(b[1])}"
            if ny < -0.5:
                svg.add(path(seg, stroke=crust, stroke_width=fmt(unit * 0.5),
                             stroke_linecap="round"))
                svg.add(path(seg, stroke=grass, stroke_width=fmt(unit * 0.18),
                             stroke_linecap="round", transform=f"translate({fmt(nx * unit * 0.2)} "
                             f"{fmt(ny * unit * 0.2)})"))
            else:
                svg.add(path(seg, stroke=dark, stroke_width=fmt(unit * 0.14)))
    return raster.rasterise(svg.text())


def composite_fill(out, mask, fill_tile, view, level):
    """Where the mask is set, the fill texture anchored to the world, as the race draws it."""
    x0, y0, scale = view
    o, m, t = out.contents, mask.contents, fill_tile.contents
    ob = (ctypes.c_uint32 * (o.pitch // 4 * o.h)).from_address(o.pixels)
    mb = (ctypes.c_uint32 * (m.pitch // 4 * m.h)).from_address(m.pixels)
    tb = (ctypes.c_uint32 * (t.pitch // 4 * t.h)).from_address(t.pixels)
    ow, mw, tw, th = o.pitch // 4, m.pitch // 4, t.w, t.h
    ox = round(x0 * scale) % tw
    oy = round(y0 * scale) % th
    for y in range(o.h):
        for x in range(o.w):
            a = (mb[y * mw + x] >> 24) & 0xFF
            if not a:
                continue
            f = tb[((y + oy) % th) * (t.pitch // 4) + (x + ox) % tw]
            if a == 255:
                ob[y * ow + x] = f | 0xFF000000
                continue
            d = ob[y * ow + x]
            c = 0xFF000000
            for shift in (0, 8, 16):
                c |= (((f >> shift & 0xFF) * a + (d >> shift & 0xFF) * (255 - a)) // 255) << shift
            ob[y * ow + x] = c


def sprite(name, size):
    text = open(os.path.join(ROOT, name + ".svg")).read()
    return raster.rasterise(text, size, size)


def racer_place(level, view):
    """Where in the picture the racer goes: just before the first coin in sight that has air
    there, or a third of the way across, high in the air, when no coin will do."""
    x0, y0, scale = view
    seen = sorted(c for c in level.coins
                  if 0.15 * WIDTH < (c[0] - x0) * scale < WIDTH and
                  0.2 * HEIGHT < (c[1] - y0) * scale < 0.8 * HEIGHT)
    for cx, cy in seen:
        x = cx - 1.5 * level.ppu
        if not any(inside(wall, x, cy) for wall in level.walls):
            return to_view([(x, cy)], view)[0]
    return WIDTH / 3, HEIGHT / 3


def make(name):
    number, background, theme = PREVIEWS[name]
    file = os.path.join(ROOT, "levels", f"level{number}.tmj")
    level = Level.load(file) if os.path.exists(file) else Level.theme_only()
    view = framed_view(level, FRAMES[name]) if name in FRAMES and os.path.exists(file) else \
        view_of(level)
    unit = level.ppu * view[2]  # picture pixels per world unit
    out = raster.blank(WIDTH, HEIGHT)
    put_background(out, level, background, view)
    tile = round(4 * unit)
    fill = raster.rasterise(open(os.path.join(ROOT, "Walls", theme + "_fill.svg")).read(),
                            tile, tile)
    composite_fill(out, wall_mask(level, view), fill, view, level)
    raster.blit(edges(level, view, theme, unit), out, 0, 0)
    coin = sprite("coin_basic", max(4, round(unit * 0.8)))
    for c in to_view(level.coins, view):
        raster.blit(coin, out, round(c[0] - coin.contents.w / 2), round(c[1] - coin.contents.h / 2))
    # The racer flies through the first coins in sight, a little before them.
    racer = sprite("character10/fly/animation1", round(unit * 1.6))
    rx, ry = racer_place(level, view)
    raster.blit(racer, out, round(rx - racer.contents.w / 2), round(ry - racer.contents.h / 2))
    raster.save(out, os.path.join(ROOT, name + ".png"))
    return os.path.exists(file)


def main():
    p = argparse.ArgumentParser()
    p.add_argument("names", nargs="*")
    a = p.parse_args()
    for name in a.names or PREVIEWS:
        from_level = make(name)
        print(name, "from its level" if from_level else "from its theme (no level file yet)")


if __name__ == "__main__":
    main()
