"""The race interface's pictures: the joystick, the rope button's two faces, the pause button,
the money bar and the boards' buttons. Sized in interface units of a 1080-high screen.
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


def main():
    write("UI/Race/joystick_base", joystick_base())
    write("UI/Race/joystick_handle", joystick_handle())
    write("UI/Race/rope_throw", rope_throw())
    write("UI/Race/rope_release", rope_release())
    write("UI/Race/pause", pause())
    pill("#1f2a44", "#f5b700", "UI/Race/money_bar")
    pill("#2ec46d", "#0e5a2e", "UI/Race/button_green")
    pill("#e94f4f", "#6b1a1a", "UI/Race/button_red")


if __name__ == "__main__":
    main()
