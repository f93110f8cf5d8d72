"""Finds a scripted input that plays the tutorial (level 1) through its lessons, by racing the
game headless again and again and keeping what moves the tutorial on:

    tools/make_tutorial_input.py --out tests/race/inputs/tutorial-lessons.txt

The joystick's coins: for each coin the first held direction (and length) that takes it. The
ride: right held all along (step 27 asks for it) and the rope button tapped every half second,
until the player has full control. The free run after that is the autopilot's:

    vantrel-tool level check 1 --start-from tutorial-lessons.txt --start-part 1 ...
"""
import argparse
import json
import math
import os
import subprocess
import tempfile

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..")
GAME = os.environ.get("VANTREL", os.path.join(ROOT, "build", "bin", "vantrel"))
FREE = 33  # the step from which the player has full control


def race(lines, steps):
    """The tutorial's state after `steps` fixed steps of the script `lines`."""
    with tempfile.TemporaryDirectory() as data:
        script = os.path.join(data, "input.txt")
        state = os.path.join(data, "state.json")
        with open(script, "w") as f:
            f.write("".join("%d %s\n" % line for line in lines))
        subprocess.run([GAME, "--headless", "--data-dir", data, "--mode", "Multiplayer",
                        "--level", "1", "--input", script, "--race-steps", str(steps),
                        "--state-out", state], check=True, stdout=subprocess.DEVNULL,
                       stderr=subprocess.DEVNULL)
        with open(state) as f:
            return json.load(f)


def total(lines):
    return sum(n for n, _ in lines)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--out", required=True)
    parser.add_argument("--coins", help="the coins' part of an earlier search, to start from")
    args = parser.parse_args()
    lines = []
    if args.coins:
        for raw in open(args.coins):
            raw = raw.split("#")[0].split()
            if raw:
                lines.append((int(raw[0]), raw[1]))
    # The six coins: each lesson is followed as the hint hands advise it, a short hold at a
    # time: along the rope when the coin is nearer or farther than the rope is long, else a
    # swing towards it.
    level = json.load(open(os.path.join(ROOT, "assets", "levels", "level1.tmj")))
    ppu, top = 32.0, level["height"]
    named = {o["name"]: (o["x"] / ppu, top - o["y"] / ppu)
             for layer in level["layers"] for o in layer["objects"] if o.get("name")}
    anchor = named["RopeStart"]
    s = race(lines, max(1, total(lines)))
    for coin in range(6):
        cx, cy = named["coin%d" % (coin + 1)]
        for _ in range(80):
            if s.get("tutorial_state", 0) > coin:
                break
            x, y = s["position"]
            d = math.hypot(cx - anchor[0], cy - anchor[1])
            if abs(d - s["rope_distance"]) > 0.5 + 0.95859:
                keys = "D" if d > s["rope_distance"] else "U"
            else:
                keys = "L" if cx < x else "R"
            lines.append((10, keys))
            s = race(lines, total(lines))
        else:
            raise SystemExit("coin %d was never reached" % (coin + 1))
        print("coin%d at step %d" % (coin + 1, total(lines)))
    with open(args.out + ".coins", "w") as f:
        f.write("".join("%d %s\n" % line for line in lines))
    # The carry to the first lesson and the fade (three seconds), then the ride.
    lines.append((200, "R"))
    ride = [(3, "RX"), (27, "R")] * 240
    start = total(lines)
    s = race(lines + ride, start + total(ride))
    if s.get("tutorial_state", 0) < FREE:
        raise SystemExit("the ride never handed over control (step %s)" % s.get("tutorial_state"))
    # The first step with full control: the script stops there, for the free run to follow.
    lo, hi = start, start + total(ride)
    while lo < hi:
        mid = (lo + hi) // 2
        if race(lines + ride, mid).get("tutorial_state", 0) >= FREE:
            hi = mid
        else:
            lo = mid + 1
    left = lo - start
    for n, keys in ride:
        if left <= 0:
            break
        lines.append((min(n, left), keys))
        left -= n
    s = race(lines, total(lines))
    print("control at step %d, x = %.2f" % (total(lines), s["position"][0]))
    with open(args.out, "w") as f:
        f.write("# The tutorial's lessons (tools/make_tutorial_input.py): the joystick's coins, "
                "then the ride.\n")
        f.write("".join("%d %s\n" % line for line in lines))


if __name__ == "__main__":
    main()
