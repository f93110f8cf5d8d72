"""Turns a finishing input script into another player's run of the same level.

    tools/vary_run.py --level 2 --base tests/race/inputs/level2.txt --slack 3 --seed 7 --out F

Starting from the base script, small changes are tried one at a time: a move held a few steps
longer or shorter, a moment of hesitation before a throw or a release, a step back while
walking. A change is kept only when the game, playing the changed script headless, still
finishes the level, and when it brings the time nearer the base time plus the slack (in
seconds) without passing it by much. Many kept changes make a run of its own: the rope catches at
other places, the swings and flights differ, and the hesitations cost time, as a less practised
player's would. Every try is played by the game itself (build/bin/vantrel, or $VANTREL_GAME,
--headless --no-draw --input ... --state-out ...), so the script written finishes exactly as
reported.
"""
import argparse
import concurrent.futures
import json
import os
import random
import subprocess
import tempfile

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..")
GAME = os.environ.get("VANTREL_GAME", os.path.join(ROOT, "build", "bin", "vantrel"))
JOBS = 4  # tries played at once
MIN_CHANGES = 12  # a run of its own, even with no slack to spend
TOLERANCE = 0.25  # seconds either side of the wanted time


def parse(path):
    lines = []
    with open(path) as f:
        for text in f:
            text = text.strip()
            if not text or text.startswith("#"):
                continue
            count, keys = text.split()
            lines.append((int(count), keys))
    return lines


def text_of(lines):
    return "".join("%d %s\n" % (count, keys) for count, keys in lines if count > 0)


def play(level, lines, work):
    """The race time when the script finishes the level, else None."""
    fd, path = tempfile.mkstemp(dir=work, suffix=".txt")
    with os.fdopen(fd, "w") as f:
        f.write(text_of(lines))
    data = tempfile.mkdtemp(dir=work)
    out = path + ".json"
    subprocess.run([GAME, "--headless", "--no-draw", "--data-dir", data, "--backend", "offline",
                    "--mode", "TimeTrial", "--level", str(level), "--input", path,
                    "--state-out", out], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                   check=False)
    try:
        with open(out) as f:
            state = json.load(f)
    except (OSError, ValueError):
        state = None
    subprocess.run(["rm", "-rf", data, path, out], check=False)
    if not state or not state.get("game_ended"):
        return None
    return state["race_time"]


def change(lines, rng):
    """One small change a player could make."""
    out = list(lines)
    i = rng.randrange(len(out))
    count, keys = out[i]
    kind = rng.random()
    if kind < 0.45 and keys != "X":
        out[i] = (max(1, count + rng.choice([-4, -3, -2, -1, 1, 2, 3, 4])), keys)
    elif kind < 0.8:
        out.insert(i, (rng.randint(1, 10), "-"))  # a hesitation
    elif kind < 0.9:
        out.insert(i, (rng.randint(2, 12), "L"))  # a step the wrong way
    else:
        out.insert(i, (rng.randint(2, 20), "U" if rng.random() < 0.5 else "D"))
    return out


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--level", type=int, required=True)
    ap.add_argument("--base", required=True, help="a script that finishes the level")
    ap.add_argument("--slack", type=float, default=0.0, help="seconds slower than the base")
    ap.add_argument("--seed", type=int, default=1)
    ap.add_argument("--tries", type=int, default=1200)
    ap.add_argument("--out", required=True)
    args = ap.parse_args()
    rng = random.Random(args.seed)
    work = tempfile.mkdtemp(prefix="vary")
    lines = parse(args.base)
    base_time = play(args.level, lines, work)
    if base_time is None:
        print("the base script does not finish level %d" % args.level)
        return 1
    wanted = base_time + args.slack
    time, kept = base_time, 0
    pool = concurrent.futures.ThreadPoolExecutor(JOBS)
    tried = 0
    while tried < args.tries:
        if kept >= MIN_CHANGES and abs(time - wanted) <= TOLERANCE:
            break
        tries = [change(lines, rng) for _ in range(JOBS)]
        tried += JOBS
        results = list(pool.map(lambda t: (t, play(args.level, t, work)), tries))
        for candidate, t in results:
            if t is None or t > wanted + TOLERANCE:
                continue
            # Towards the wanted time; at it, any change that keeps it there.
            if abs(t - wanted) <= max(abs(time - wanted), TOLERANCE):
                lines, time = candidate, t
                kept += 1
                break
    subprocess.run(["rm", "-rf", work], check=False)
    with open(args.out, "w") as f:
        f.write("# Level %d finished in %.2f s; varied by tools/vary_run.py (seed %d, %d changes)\n"
                % (args.level, time, args.seed, kept))
        f.write(text_of(lines))
    print(json.dumps({"level": args.level, "race_time": time, "changes": kept, "tries": tried}))
    return 0


if __name__ == "__main__":
    raise SystemExit(main())
