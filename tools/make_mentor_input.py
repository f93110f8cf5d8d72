"""Finds the tutorial mentor's run through level 1 and writes its input,
assets/replays/Fake10.txt (tools/record_mentor_run.sh races it into Fake10.dat):

    tools/make_mentor_input.py [--seconds S]
    tools/make_mentor_input.py --free-level FILE   # the copy of level 1 the run is raced on

The race shows the mentor from 5 s into its run, when the player takes over from the lessons
past the mark at x 66: so that it is there for every player, however fast, to say hello, its run
starts hanging from the roof just ahead of that mark, as the level's own start hangs (the
first five seconds are never shown; on the floor no rope reaches the roof).
The mentor's ghost loops parts of its run while the player learns (the race's loop state): it
waits on the floor before the ditch from 12.22 s to 36.45 s of its run, past the ditch from
47.6 s to 60.22 s and past the two posts from 75.44 s to 95.43 s, then races to the finish. A
jump back in time is seamless only while it stands still, so the run is found in legs, each by
the autopilot on a copy of the level (without the lessons) whose finish is the next waiting
place, starting from the run so far; between the legs it stands, and from the last wait it
walks up the bank to the finish.
"""
import argparse
import copy
import json
import os
import subprocess
import tempfile

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..")
TOOL = os.environ.get("VANTREL_TOOL", os.path.join(ROOT, "build", "bin", "vantrel-tool"))
LEVEL = os.path.join(ROOT, "assets", "levels", "level1.tmj")
OUT = os.path.join(ROOT, "assets", "replays", "Fake10.txt")
STEPS = 60  # fixed steps per second

# Where the mentor's run starts, hanging from ROPE, and how long it hangs there (the seconds the
# race never shows).
START = (70.0, 18.0)
ROPE = (70.0, 28.0)
APPEAR = 5.0
# (waiting place as x0, x1 on the floor at y; standing still from before the first race time
# to after the second)
LEGS = [((84, 92, 8), 12.22, 36.6), ((124, 134, 8), 47.6, 60.4), ((172, 182, 8), 75.44, 95.6)]
# From the last wait the mentor walks up the bank to the finish.
WALK_TO_FINISH = (900, "R")


def leg_level(tmp, k, place):
    """The level without its lessons; the finish moved to the waiting place."""
    with open(LEVEL) as f:
        m = json.load(f)
    m = copy.deepcopy(m)
    m["layers"] = [layer for layer in m["layers"] if layer["name"] != "Tutorial"]
    ppu, top = 32, m["height"]
    for layer in m["layers"]:
        if layer["name"] != "Markers":
            continue
        for o in layer["objects"]:
            for name, (x, y) in (("Start", START), ("RopeStart", ROPE)):
                if o.get("name") == name:
                    o["x"], o["y"] = x * ppu, (top - y) * ppu
    if place:
        x0, x1, y = place
        for layer in m["layers"]:
            for o in layer["objects"]:
                if o.get("name") == "EndLevel":
                    o["x"], o["width"] = x0 * ppu, (x1 - x0) * ppu
                    o["y"], o["height"] = (top - (y + 5)) * ppu, 5 * ppu
    path = os.path.join(tmp, "mentor_leg%s.tmj" % k)
    with open(path, "w") as f:
        json.dump(m, f)
    return path


def read_lines(path):
    lines = []
    for raw in open(path):
        raw = raw.split("#")[0].strip()
        if raw:
            n, keys = raw.split()
            lines.append((int(n), keys))
    return lines


def write_lines(path, lines, header=""):
    with open(path, "w") as f:
        f.write(header)
        f.write("".join("%d %s\n" % line for line in lines))


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--seconds", type=int, default=120)
    parser.add_argument("--free-level", help="write the level the run is raced on and stop")
    args = parser.parse_args()
    if args.free_level:
        with tempfile.TemporaryDirectory() as tmp:
            with open(leg_level(tmp, "", None)) as f, open(args.free_level, "w") as out:
                out.write(f.read())
        return
    lines = [(int(APPEAR * STEPS), "-")]
    with tempfile.TemporaryDirectory() as tmp:
        for k, (place, stand_from, stand_until) in enumerate(LEGS):
            level = leg_level(tmp, k, place)
            prefix = os.path.join(tmp, "prefix%d.txt" % k)
            write_lines(prefix, lines)
            out = os.path.join(tmp, "leg%d.txt" % k)
            cmd = [TOOL, "level", "check", level, "--out", out, "--seconds", str(args.seconds)]
            cmd += ["--start-from", prefix, "--start-part", "1"]
            r = subprocess.run(cmd, capture_output=True, text=True)
            result = json.loads(r.stdout.strip().splitlines()[-1])
            if not result.get("finishable"):
                raise SystemExit("leg %d: %s" % (k, result.get("reason", r.stderr[-400:])))
            lines = read_lines(out)
            steps = sum(n for n, _ in lines)
            print("leg %d reached at %.2f s" % (k, steps / STEPS))
            if stand_until is not None:
                # A second to come to rest before the loop begins.
                if steps + STEPS > stand_from * STEPS:
                    raise SystemExit("leg %d arrives too late (%.2f s)" % (k, steps / STEPS))
                lines.append((int(stand_until * STEPS) - steps, "-"))
    # A last leg that ends hanging lets go first (from the floor no throw reaches the roof).
    lines.append((1, "X"))
    lines.append(WALK_TO_FINISH)
    write_lines(OUT, lines, "# The tutorial mentor's run of level 1 (tools/make_mentor_input.py)\n")
    print("wrote", OUT)


if __name__ == "__main__":
    main()
