"""Small helpers for writing the game's SVG pictures.

The pictures are rasterised by SDL_image (nanosvg), so they use only what it draws: paths,
basic shapes, groups with transforms, strokes, opacity and linear or radial gradients. No text,
filters, masks, patterns or <use>.
"""
import json
import math
import os

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "assets")


def fmt(v):
    """A number as short as it can be written."""
    s = f"{v:.2f}".rstrip("0").rstrip(".")
    return "0" if s in ("-0", "") else s


class Svg:
    def __init__(self, width, height):
        self.width = width
        self.height = height
        self.defs = []
        self.body = []
        self._ids = 0

    def gradient_id(self):
        self._ids += 1
        return f"g{self._ids}"

    def linear(self, x1, y1, x2, y2, stops):
        """A linear gradient in user space; stops are (offset, colour[, opacity])."""
        gid = self.gradient_id()
        s = "".join(_stop(*st) for st in stops)
        self.defs.append(f'<linearGradient id="{gid}" gradientUnits="userSpaceOnUse" '
                         f'x1="{fmt(x1)}" y1="{fmt(y1)}" x2="{fmt(x2)}" y2="{fmt(y2)}">{s}'
                         f'</linearGradient>')
        return f"url(#{gid})"

    def radial(self, cx, cy, r, stops, fx=None, fy=None):
        gid = self.gradient_id()
        s = "".join(_stop(*st) for st in stops)
        focus = ""
        if fx is not None:
            focus = f' fx="{fmt(fx)}" fy="{fmt(fy)}"'
        self.defs.append(f'<radialGradient id="{gid}" gradientUnits="userSpaceOnUse" '
                         f'cx="{fmt(cx)}" cy="{fmt(cy)}" r="{fmt(r)}"{focus}>{s}</radialGradient>')
        return f"url(#{gid})"

    def add(self, element):
        self.body.append(element)

    def text(self):
        defs = f"<defs>{''.join(self.defs)}</defs>\n" if self.defs else ""
        return (f'<svg xmlns="http://www.w3.org/2000/svg" width="{fmt(self.width)}" '
                f'height="{fmt(self.height)}" viewBox="0 0 {fmt(self.width)} '
                f'{fmt(self.height)}">\n{defs}' + "\n".join(self.body) + "\n</svg>\n")


def _stop(offset, colour, opacity=1.0):
    return (f'<stop offset="{fmt(offset)}" stop-color="{colour}" '
            f'stop-opacity="{fmt(opacity)}"/>')


def attrs(**kw):
    out = []
    for k, v in kw.items():
        if v is None:
            continue
        name = k.rstrip("_").replace("_", "-")
        out.append(f'{name}="{fmt(v) if isinstance(v, (int, float)) else v}"')
    return " ".join(out)


def circle(cx, cy, r, **kw):
    return f'<circle cx="{fmt(cx)}" cy="{fmt(cy)}" r="{fmt(r)}" {attrs(**kw)}/>'


def ellipse(cx, cy, rx, ry, **kw):
    return (f'<ellipse cx="{fmt(cx)}" cy="{fmt(cy)}" rx="{fmt(rx)}" ry="{fmt(ry)}" '
            f'{attrs(**kw)}/>')


def rect(x, y, w, h, **kw):
    return f'<rect x="{fmt(x)}" y="{fmt(y)}" width="{fmt(w)}" height="{fmt(h)}" {attrs(**kw)}/>'


def path(d, **kw):
    return f'<path d="{d}" {attrs(**kw)}/>'


def group(children, transform=None, **kw):
    t = f' transform="{transform}"' if transform else ""
    extra = attrs(**kw)
    return f"<g{t}{' ' + extra if extra else ''}>" + "".join(children) + "</g>"


def poly(points, close=True):
    """A path through points."""
    d = "M" + " L".join(f"{fmt(x)} {fmt(y)}" for x, y in points)
    return d + (" Z" if close else "")


def smooth_closed(points, tension=0.5):
    """A closed Catmull-Rom curve through points, as cubic Béziers."""
    n = len(points)
    d = f"M{fmt(points[0][0])} {fmt(points[0][1])}"
    for i in range(n):
        p0, p1, p2, p3 = points[i - 1], points[i], points[(i + 1) % n], points[(i + 2) % n]
        c1 = (p1[0] + (p2[0] - p0[0]) * tension / 3, p1[1] + (p2[1] - p0[1]) * tension / 3)
        c2 = (p2[0] - (p3[0] - p1[0]) * tension / 3, p2[1] - (p3[1] - p1[1]) * tension / 3)
        d += (f" C{fmt(c1[0])} {fmt(c1[1])} {fmt(c2[0])} {fmt(c2[1])} "
              f"{fmt(p2[0])} {fmt(p2[1])}")
    return d + " Z"


def blob(cx, cy, r, wobble, seed, count=9):
    """A rounded irregular shape around a centre (stones, bushes, clouds)."""
    rnd = Random(seed)
    pts = []
    for i in range(count):
        a = 2 * math.pi * i / count
        rr = r * (1 + wobble * (rnd.next() * 2 - 1))
        pts.append((cx + rr * math.cos(a), cy + rr * math.sin(a)))
    return smooth_closed(pts)


class Random:
    """A tiny deterministic generator, so the pictures come out the same every time."""

    def __init__(self, seed):
        self.state = (seed * 2654435761 + 12345) & 0xFFFFFFFF or 1

    def next(self):
        x = self.state
        x ^= (x << 13) & 0xFFFFFFFF
        x ^= x >> 17
        x ^= (x << 5) & 0xFFFFFFFF
        self.state = x & 0xFFFFFFFF
        return self.state / 0xFFFFFFFF

    def range(self, a, b):
        return a + (b - a) * self.next()


def write(name, svg, sprite=None):
    """Writes assets/<name>.svg (and its sprite settings when given)."""
    file = os.path.join(ROOT, name + ".svg")
    os.makedirs(os.path.dirname(file), exist_ok=True)
    with open(file, "w") as f:
        f.write(svg.text() if isinstance(svg, Svg) else svg)
    if sprite is not None:
        with open(os.path.join(ROOT, name + ".sprite.json"), "w") as f:
            f.write(json.dumps(sprite) + "\n")


def write_json(name, value):
    file = os.path.join(ROOT, name)
    os.makedirs(os.path.dirname(file), exist_ok=True)
    with open(file, "w") as f:
        f.write(json.dumps(value, indent=1) + "\n")


def mix(a, b, t):
    """Mixes two #rrggbb colours."""
    ca = [int(a[i:i + 2], 16) for i in (1, 3, 5)]
    cb = [int(b[i:i + 2], 16) for i in (1, 3, 5)]
    c = [round(x + (y - x) * t) for x, y in zip(ca, cb)]
    return "#" + "".join(f"{v:02x}" for v in c)
