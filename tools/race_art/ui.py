"""The race interface's pictures: the joystick, the rope button's two faces, the pause button,
the money bar, the boards' buttons and the result board's panel, ribbon, rows and icons. Sized
in interface units of a 1080-high screen.
"""
import math

from svg import Svg, circle, ellipse, fmt, mix, path, poly, rect, write

LINE = "#141a2c"


def joystick_base():
    svg = Svg(320, 320)
    g = svg.radial(160, 140, 170, [(0, "#ffffff", 0.22), (0.7, "#ffffff", 0.12),
                                   (1, "#ffffff", 0.05)])
    svg.add(circle(160, 160, 150, fill="#0b1020", opacity=0.35))
    svg.add(circle(160, 160, 150, fill=g, stroke="#ffffff", stroke_width=6, opacity=0.9))
    svg.add(circle(160, 160, 96, fill="none", stroke="#ffffff", stroke_width=3, opacity=0.35))
    for i in range(8):
        a = math.pi / 2 - i * math.pi / 4
        cx, cy = 160 + 122 * math.cos(a), 160 - 122 * math.sin(a)
        big = i % 2 == 0
        s = 16 if big else 10
        tip = (cx + s * math.cos(a), cy - s * math.sin(a))
        left = (cx + s * 0.9 * math.cos(a + 2.3), cy - s * 0.9 * math.sin(a + 2.3))
        right = (cx + s * 0.9 * math.cos(a - 2.3), cy - s * 0.9 * math.sin(a - 2.3))
        svg.add(path(poly([tip, left, right]), fill="#ffffff", opacity=0.85 if big else 0.5))
    return svg


def joystick_handle():
    svg = Svg(160, 160)
    g = svg.radial(62, 56, 90, [(0, "#ffffff"), (0.35, "#ffd23f"), (1, "#d98a00")])
    svg.add(ellipse(80, 90, 64, 60, fill="#000000", opacity=0.3))
    svg.add(circle(80, 80, 62, fill=g, stroke=LINE, stroke_width=6))
    svg.add(circle(80, 80, 40, fill="none", stroke="#ffffff", stroke_width=4, opacity=0.45))
    svg.add(ellipse(62, 56, 22, 12, fill="#ffffff", opacity=0.55,
                    transform="rotate(-30 62 56)"))
    return svg


def round_button(svg, colour):
    g = svg.radial(110, 90, 130, [(0, mix(colour, "#ffffff", 0.45)), (0.6, colour),
                                  (1, mix(colour, "#000000", 0.35))])
    svg.add(circle(120, 128, 100, fill="#000000", opacity=0.3))
    svg.add(circle(120, 120, 100, fill=g, stroke=LINE, stroke_width=7))
    svg.add(path("M52 92 Q80 38 140 34", fill="none", stroke="#ffffff", stroke_width=9,
                 stroke_linecap="round", opacity=0.4))


def rope_throw():
    """Throw a rope: a hook flying up and to the right with its rope behind."""
    svg = Svg(240, 240)
    round_button(svg, "#2ec46d")
    svg.add(path("M62 184 Q84 120 138 104", fill="none", stroke=LINE, stroke_width=16,
                 stroke_linecap="round"))
    svg.add(path("M62 184 Q84 120 138 104", fill="none", stroke="#f3dba0", stroke_width=9,
                 stroke_linecap="round", stroke_dasharray="none"))
    for d in ("M138 104 L176 66", "M176 66 Q190 84 198 64", "M176 66 Q158 52 178 44"):
        svg.add(path(d, fill="none", stroke=LINE, stroke_width=15, stroke_linecap="round",
                     stroke_linejoin="round"))
        svg.add(path(d, fill="none", stroke="#eef2f8", stroke_width=8, stroke_linecap="round",
                     stroke_linejoin="round"))
    return svg


def rope_release():
    """Let go: the rope parts from its hook and the racer flies off along the arrow."""
    svg = Svg(240, 240)
    round_button(svg, "#ff8a3d")
    for d in ("M96 40 L96 72", "M96 48 Q80 34 72 48", "M96 48 Q112 34 120 48"):
        svg.add(path(d, fill="none", stroke=LINE, stroke_width=14, stroke_linecap="round"))
        svg.add(path(d, fill="none", stroke="#eef2f8", stroke_width=7, stroke_linecap="round"))
    svg.add(path("M96 94 L96 118", fill="none", stroke=LINE, stroke_width=14,
                 stroke_linecap="round"))
    svg.add(path("M96 94 L96 118", fill="none", stroke="#f3dba0", stroke_width=7,
                 stroke_linecap="round"))
    arrow = "M58 190 Q92 126 160 118 L154 96 L200 128 L160 160 L160 140 Q108 142 58 190 Z"
    svg.add(path(arrow, fill="#ffffff", stroke=LINE, stroke_width=7, stroke_linejoin="round"))
    svg.add(path("M70 80 L84 86 M66 100 L82 100", fill="none", stroke="#ffffff",
                 stroke_width=6, stroke_linecap="round", opacity=0.8))
    return svg


def pause():
    svg = Svg(140, 140)
    g = svg.radial(60, 50, 90, [(0, "#5b6b95"), (1, "#26304f")])
    svg.add(circle(70, 74, 60, fill="#000000", opacity=0.3))
    svg.add(circle(70, 70, 60, fill=g, stroke="#ffffff", stroke_width=6))
    svg.add(rect(48, 42, 14, 56, rx=5, fill="#ffffff"))
    svg.add(rect(78, 42, 14, 56, rx=5, fill="#ffffff"))
    return svg


def pill(colour, border, name):
    svg = Svg(160, 96)
    svg.add(rect(4, 10, 152, 82, rx=40, fill="#000000", opacity=0.3))
    g = svg.linear(0, 4, 0, 88, [(0, mix(colour, "#ffffff", 0.2)), (1, colour)])
    svg.add(rect(4, 4, 152, 82, rx=40, fill=g, stroke=border, stroke_width=5))
    svg.add(rect(22, 12, 116, 18, rx=9, fill="#ffffff", opacity=0.18))
    write(name, svg, {"pixels_per_unit": 100, "border": [46, 46, 46, 46]})


def board():
    """The boards' panel: deep blue with a gold rim and a soft light along its top."""
    svg = Svg(160, 160)
    svg.add(rect(6, 14, 148, 142, rx=34, fill="#000000", opacity=0.35))
    g = svg.linear(0, 6, 0, 150, [(0, "#34416a"), (0.45, "#243058"), (1, "#161d38")])
    svg.add(rect(6, 6, 148, 142, rx=34, fill=g, stroke="#f5b700", stroke_width=6))
    svg.add(rect(14, 14, 132, 126, rx=27, fill="none", stroke="#ffffff", stroke_width=2,
                 opacity=0.14))
    svg.add(rect(26, 16, 108, 22, rx=11, fill="#ffffff", opacity=0.1))
    write("UI/Race/board", svg, {"pixels_per_unit": 100, "border": [56, 56, 56, 56]})


def row():
    """A sunken row on a board, for one line of the result."""
    svg = Svg(120, 72)
    svg.add(rect(2, 2, 116, 68, rx=33, fill="#0c1228", opacity=0.75))
    svg.add(rect(2, 2, 116, 68, rx=33, fill="none", stroke="#000000", stroke_width=2,
                 opacity=0.4))
    svg.add(rect(14, 60, 92, 6, rx=3, fill="#ffffff", opacity=0.08))
    write("UI/Race/row", svg, {"pixels_per_unit": 100, "border": [36, 36, 36, 36]})


def ribbon():
    """The banner behind the place: a gold band with folded ends."""
    svg = Svg(560, 150)
    dark = "#9c6a00"
    for side in (1, -1):
        x0 = 280 - side * 280
        tail = [(x0, 44), (x0 + side * 84, 44), (x0 + side * 84, 128), (x0, 128),
                (x0 + side * 26, 86)]
        svg.add(path(poly(tail), fill=dark, stroke=LINE, stroke_width=6, stroke_linejoin="round"))
        fold = [(x0 + side * 84, 128), (x0 + side * 60, 112), (x0 + side * 84, 112)]
        svg.add(path(poly(fold), fill="#5e3f00"))
    g = svg.linear(0, 10, 0, 116, [(0, "#ffe282"), (0.45, "#ffc21a"), (1, "#d98a00")])
    band = "M60 16 Q280 -4 500 16 L500 112 Q280 92 60 112 Z"
    svg.add(path(band, fill=g, stroke=LINE, stroke_width=7, stroke_linejoin="round"))
    svg.add(path("M76 30 Q280 12 484 30", fill="none", stroke="#ffffff", stroke_width=7,
                 stroke_linecap="round", opacity=0.45))
    write("UI/Race/ribbon", svg)


def trophy():
    svg = Svg(96, 96)
    g = svg.linear(0, 8, 0, 70, [(0, "#ffe282"), (1, "#e09a00")])
    for d in ("M26 22 Q6 22 10 40 Q14 54 32 54", "M70 22 Q90 22 86 40 Q82 54 64 54"):
        svg.add(path(d, fill="none", stroke=LINE, stroke_width=11, stroke_linecap="round"))
        svg.add(path(d, fill="none", stroke="#ffc21a", stroke_width=5, stroke_linecap="round"))
    cup = "M22 12 L74 12 L72 40 Q68 62 48 64 Q28 62 24 40 Z"
    svg.add(path(cup, fill=g, stroke=LINE, stroke_width=6, stroke_linejoin="round"))
    svg.add(path("M40 62 L56 62 L58 76 L38 76 Z", fill="#d98a00", stroke=LINE, stroke_width=5,
                 stroke_linejoin="round"))
    svg.add(rect(24, 74, 48, 14, rx=5, fill="#6b4a1a", stroke=LINE, stroke_width=5))
    svg.add(path("M34 20 L34 38", fill="none", stroke="#ffffff", stroke_width=6,
                 stroke_linecap="round", opacity=0.6))
    return svg


def clock():
    svg = Svg(96, 96)
    g = svg.radial(40, 36, 50, [(0, "#ffffff"), (1, "#c9d3ea")])
    svg.add(rect(40, 4, 16, 12, rx=4, fill="#ff8a3d", stroke=LINE, stroke_width=5))
    svg.add(circle(48, 54, 36, fill=g, stroke=LINE, stroke_width=7))
    for i in range(12):
        a = i * math.pi / 6
        r0 = 26 if i % 3 == 0 else 29
        svg.add(path(f"M{fmt(48 + r0 * math.sin(a))} {fmt(54 - r0 * math.cos(a))} "
                     f"L{fmt(48 + 32 * math.sin(a))} {fmt(54 - 32 * math.cos(a))}",
                     stroke=LINE, stroke_width=3 if i % 3 == 0 else 2, opacity=0.7))
    svg.add(path("M48 54 L48 32 M48 54 L62 62", fill="none", stroke=LINE, stroke_width=6,
                 stroke_linecap="round"))
    svg.add(circle(48, 54, 5, fill="#ff8a3d", stroke=LINE, stroke_width=2))
    return svg


def star():
    svg = Svg(96, 96)
    g = svg.linear(0, 6, 0, 90, [(0, "#fff1a8"), (1, "#f5a300")])
    pts = []
    for i in range(10):
        a = -math.pi / 2 + i * math.pi / 5
        r = 42 if i % 2 == 0 else 18
        pts.append((48 + r * math.cos(a), 52 + r * math.sin(a)))
    svg.add(path(poly(pts), fill=g, stroke=LINE, stroke_width=6, stroke_linejoin="round"))
    svg.add(path("M40 30 L46 20", fill="none", stroke="#ffffff", stroke_width=6,
                 stroke_linecap="round", opacity=0.7))
    return svg


def main():
    write("UI/Race/joystick_base", joystick_base())
    write("UI/Race/joystick_handle", joystick_handle())
    write("UI/Race/rope_throw", rope_throw())
    write("UI/Race/rope_release", rope_release())
    write("UI/Race/pause", pause())
    pill("#1f2a44", "#f5b700", "UI/Race/money_bar")
    pill("#2ec46d", "#0e5a2e", "UI/Race/button_green")
    pill("#e94f4f", "#6b1a1a", "UI/Race/button_red")
    board()
    row()
    ribbon()
    write("UI/Race/trophy", trophy())
    write("UI/Race/clock", clock())
    write("UI/Race/star", star())


if __name__ == "__main__":
    main()
