"""Finds a scripted input that finishes a level, by a beam search over headless runs.

    tools/solve_level.py --level 2 [--level-file FILE] --out tests/race/inputs/level2.txt

A script is a chain of moves; each move holds some keys for a while and then presses the rope
button once (throw, or let go). Every candidate is played from the start by the game itself
(build/bin/vantrel --headless --input ... --state-out ...), so what is found is exactly what
the game does with that file. Moves are kept by an estimate of the finishing time: the time used
plus the remaining route length at a brisk speed.
"""
import argparse
import concurrent.futures
import json
import os
import subprocess
import tempfile

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..")
GAME = os.path.join(ROOT, "build", "bin", "vantrel")
SPEED = 4.0  # units per second assumed for what is left of the route: progress first
LOOK_AHEAD = 40


def script_text(moves):
    lines = []
    for keys, count in moves:
        if count > 0:
            lines.append("%d %s" % (count, keys))
        lines.append("1 X")
    return "\n".join(lines) + "\n"


def steps_of(moves):
    return sum(count + 1 for _, count in moves)


def run(level, level_file, moves, extra, work):
    fd, path = tempfile.mkstemp(dir=work, suffix=".txt")
    with os.fdopen(fd, "w") as f:
        f.write(script_text(moves))
    out = path + ".json"
    cmd = [GAME, "--headless", "--data-dir", os.path.join(work, "data%d" % os.getpid()),
           "--mode", "TimeTrial", "--level", str(level), "--input", path,
           "--race-steps", str(steps_of(moves) + extra), "--state-out", out]
    if level_file:
        cmd += ["--level-file", level_file]
    subprocess.run(cmd, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, check=False)
    try:
        with open(out) as f:
            state = json.load(f)
    except (OSError, ValueError):
        state = None
    for p in (path, out):
        if os.path.exists(p):
            os.remove(p)
    return state


def score(moves, state):
    if state is None:
        return 1e9
    if state["game_ended"]:
        return state["race_time"]
    return steps_of(moves) / 60.0 + state["route_distance"] / SPEED


def candidates(state):
    if state is None:
        return []
    if state["state"] == "Rope":
        out = []
        for keys in ("R", "RU", "RD", "L", "U", "-"):
            for count in range(4, 84, 6):
                out.append((keys, count))
        return out
    if state["state"] == "Walking":
        return [("R", c) for c in range(1, 40, 4)] + [("U", 1), ("L", 2)]
    # Flying, or a rope in flight: wait, then throw.
    return [("-", c) for c in range(1, 50, 3)]


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--level", type=int, required=True)
    ap.add_argument("--level-file", default="")
    ap.add_argument("--out", required=True)
    ap.add_argument("--beam", type=int, default=6)
    ap.add_argument("--depth", type=int, default=60)
    ap.add_argument("--jobs", type=int, default=os.cpu_count() or 2)
    args = ap.parse_args()
    work = tempfile.mkdtemp(prefix="solve")
    pool = concurrent.futures.ThreadPoolExecutor(args.jobs)

    def evaluate(moves):
        # The state where the last move ends, and a look ahead for the score.
        end = run(args.level, args.level_file, moves, 1, work)
        ahead = run(args.level, args.level_file, moves, LOOK_AHEAD, work)
        s = min(score(moves, end), score(moves, ahead) if ahead else 1e9)
        if ahead and ahead["game_ended"]:
            s = ahead["race_time"]
        return moves, end, ahead, s

    beam = [evaluate([])]
    best_finish = None
    for depth in range(args.depth):
        jobs = []
        for moves, end, _, _ in beam:
            for c in candidates(end):
                jobs.append(pool.submit(evaluate, moves + [c]))
        results = [j.result() for j in jobs]
        results.sort(key=lambda r: r[3])
        for moves, end, ahead, s in results:
            if ahead and ahead["game_ended"]:
                if best_finish is None or s < best_finish[1]:
                    best_finish = (moves, s)
        kept, seen = [], set()
        for r in results:
            end = r[1]
            if end is None or end["game_ended"]:
                continue
            key = (round(end["position"][0]), round(end["position"][1]), end["state"])
            if key in seen:
                continue
            seen.add(key)
            kept.append(r)
            if len(kept) >= args.beam:
                break
        if kept:
            b = kept[0]
            print("depth %d: best %.2f s est, at %s %s, left %.1f" %
                  (depth, b[3], [round(v, 1) for v in b[1]["position"]], b[1]["state"],
                   b[1]["route_distance"]), flush=True)
        if best_finish and (not kept or kept[0][3] > best_finish[1]):
            break
        beam = kept
        if not beam:
            break
    if not best_finish:
        print("no finish found")
        return 1
    moves, t = best_finish
    with open(args.out, "w") as f:
        f.write("# Level %d finished in %.2f s; found by tools/solve_level.py\n" % (args.level, t))
        f.write(script_text(moves))
    print("finished in %.2f s -> %s" % (t, args.out))
    return 0


if __name__ == "__main__":
    raise SystemExit(main())
