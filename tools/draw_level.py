"""Draws a level as an SVG picture, with the path of a scripted run through it.

    tools/draw_level.py --level 2 [--level-file FILE] [--input SCRIPT] --out level2.svg

Walls are grey, the finish green, coins gold, route points blue, markers red; the run's path is
sampled every few fixed steps from the game itself (build/bin/vantrel --headless --state-out):
red while hanging on the rope, blue flying, green walking.
"""
import argparse
import concurrent.futures
import json
import os
import subprocess
import tempfile

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..")
GAME = os.path.join(ROOT, "build", "bin", "vantrel")
SCALE = 6  # picture pixels per world unit


def shapes(path):
    m = json.load(open(path))
    height = m["height"] * m["tileheight"]
    ppu = next((p["value"] for p in m.get("properties", []) if p["name"] == "pixels_per_unit"),
               m["tilewidth"])

    def world(px, py):
        return px / ppu, (height - py) / ppu

    walls, finish, points = [], [], []
    for layer in m["layers"]:
        for o in layer.get("objects", []):
            x, y = o["x"], o["y"]
            w, h = o.get("width", 0), o.get("height", 0)
            box = [world(x, y), world(x + w, y), world(x + w, y + h), world(x, y + h)]
            if "polygon" in o:
                walls.append([world(x + p["x"], y + p["y"]) for p in o["polygon"]])
            elif layer["name"] == "Walls":
                walls.append(box)
            elif o.get("name") == "EndLevel":
                finish.append(box)
            else:
                points.append((layer["name"], world(x, y)))
    return m, walls, finish, points


def path_of(level, level_file, script, work):
    def state_at(steps):
        out = os.path.join(work, "s%d.json" % steps)
        cmd = [GAME, "--headless", "--data-dir", os.path.join(work, "d%d" % steps), "--mode",
               "TimeTrial", "--level", str(level), "--input", script, "--race-steps", str(steps),
               "--state-out", out]
        if level_file:
            cmd += ["--level-file", level_file]
        subprocess.run(cmd, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, check=False)
        with open(out) as f:
            return steps, json.load(f)

    with concurrent.futures.ThreadPoolExecutor(os.cpu_count() or 2) as pool:
        states = sorted(pool.map(state_at, range(1, 3600, 8)), key=lambda s: s[0])
    path = []
    for _, s in states:
        path.append((s["state"], s["position"]))
        if s["game_ended"]:
            break
    return path


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--level", type=int, required=True)
    ap.add_argument("--level-file", default="")
    ap.add_argument("--input", default="")
    ap.add_argument("--out", required=True)
    args = ap.parse_args()
    file = args.level_file or os.path.join(ROOT, "assets", "levels", "level%d.tmj" % args.level)
    m, walls, finish, points = shapes(file)
    path = path_of(args.level, args.level_file, args.input, tempfile.mkdtemp()) if args.input else []
    min_x, max_x, min_y, max_y = -15, m["width"] + 5, -12, m["height"] + 2

    def p(q):
        return "%.1f,%.1f" % ((q[0] - min_x) * SCALE, (max_y - q[1]) * SCALE)

    svg = ['<svg xmlns="http://www.w3.org/2000/svg" width="%d" height="%d">' %
           ((max_x - min_x) * SCALE, (max_y - min_y) * SCALE),
           '<rect width="100%" height="100%" fill="white"/>']
    for poly in walls:
        svg.append('<polygon fill="#888" points="%s"/>' % " ".join(p(q) for q in poly))
    for poly in finish:
        svg.append('<polygon fill="#8d8" fill-opacity="0.5" points="%s"/>' %
                   " ".join(p(q) for q in poly))
    colours = {"Coins": "gold", "Route1": "blue", "Markers": "red", "Podium": "purple"}
    for layer, q in points:
        x, y = p(q).split(",")
        svg.append('<circle cx="%s" cy="%s" r="3" fill="%s"/>' % (x, y, colours.get(layer, "black")))
    for state, q in path:
        x, y = p(q).split(",")
        colour = {"Rope": "red", "Flying": "blue", "Walking": "green"}[state]
        svg.append('<circle cx="%s" cy="%s" r="2" fill="%s"/>' % (x, y, colour))
    svg.append("</svg>")
    with open(args.out, "w") as f:
        f.write("\n".join(svg) + "\n")
    return 0


if __name__ == "__main__":
    raise SystemExit(main())
