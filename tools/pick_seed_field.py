#!/usr/bin/env python3
"""Chooses each runner's run for the ghosts a fresh server starts with: fills the `run` column of
assets/seed/ghost_field.tsv from the level's stored run (assets/levels/solutions/) and the
autopilot's runs in assets/seed/runs/levelN/ (tools/search_seed_runs.sh finds them).

    tools/pick_seed_field.py [LEVEL ...]      (default: every level of the field)

Of a level's runs, the six chosen are a field a new player believes: the first three ropes are all in it where runs with them exist, in shares as even as
the runs allow; from the quickest to the slowest at least SPREAD seconds, and no two within GAP
seconds of each other; and among the fields that do all that, the one whose runs share the
least of their inputs with each other and with the stored run (a run found from part of the
stored one plays that part the same way). The places are given in the order of the times, so
the ratings the file gives each place follow the times.
"""
import itertools
import os
import re
import sys

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..")
FIELD = os.path.join(ROOT, "assets", "seed", "ghost_field.tsv")
FIELD_SIZE = 6
SPREAD = 2.6  # seconds from the quickest to the slowest (the seed's test asks 2.5)
GAP = 0.1     # seconds between any two runners' times (the test asks 0.09)
ROPES = (0, 1, 2)


class Run:
    def __init__(self, path):
        self.path = os.path.relpath(path, ROOT)
        name = os.path.basename(path)
        m = re.match(r"rope(\d+)", name)
        self.rope = int(m.group(1)) if m else 0  # the stored run is the first rope's
        self.time = None
        steps = []
        with open(path) as f:
            for line in f:
                found = re.search(r"finished in ([0-9.]+) s", line)
                if found and self.time is None:
                    self.time = float(found.group(1))
                line = line.split("#", 1)[0].split()
                if len(line) == 2:
                    steps.append((int(line[0]), line[1]))
        self.steps = steps
        self.total = sum(c for c, _ in steps)
        if self.time is None:
            raise SystemExit(f"{path}: no 'finished in' time on its first line")

    def shared(self, other):
        """The share of the shorter run's steps that the two play alike from the start (only
        runs with the same rope swing alike)."""
        if self.rope != other.rope:
            return 0.0
        same = 0
        for (c1, k1), (c2, k2) in zip(self.steps, other.steps):
            if k1 != k2:
                break
            same += min(c1, c2)
            if c1 != c2:
                break
        return same / max(1, min(self.total, other.total))


def runs_of(level):
    out = []
    stored = os.path.join(ROOT, "assets", "levels", "solutions", f"level{level}.txt")
    if os.path.exists(stored):
        out.append(Run(stored))
    folder = os.path.join(ROOT, "assets", "seed", "runs", f"level{level}")
    if os.path.isdir(folder):
        out += [Run(os.path.join(folder, f)) for f in sorted(os.listdir(folder))
                if f.startswith("rope") and f.endswith(".txt")]
    return out


def score(field, stored):
    times = sorted(r.time for r in field)
    if times[-1] - times[0] < SPREAD:
        return None
    if any(b - a < GAP for a, b in zip(times, times[1:])):
        return None
    counts = [sum(r.rope == rope for r in field) for rope in ROPES]
    others = set(field) | {stored}
    sharing = sum(a.shared(b) for a, b in itertools.combinations(others, 2))
    # Every rope there before an even share, an even share before little sharing.
    return (sum(c > 0 for c in counts), min(counts), -max(counts), -sharing)


def pick(level):
    runs = runs_of(level)
    if not runs:
        raise SystemExit(f"level {level}: no runs")
    stored = runs[0]
    best = None
    for field in itertools.combinations(runs, FIELD_SIZE):
        s = score(field, stored)
        if s is not None and (best is None or s > best[0]):
            best = (s, field)
    if best is None:
        raise SystemExit(f"level {level}: no six runs spread over {SPREAD} s, {GAP} s apart")
    return sorted(best[1], key=lambda r: r.time)


def main():
    levels = {int(a) for a in sys.argv[1:]}
    with open(FIELD) as f:
        lines = f.read().splitlines()
    header = [l for l in lines if l.startswith("#")]
    rows = [l.split("\t") for l in lines if l and not l.startswith("#")]
    chosen = {}
    for row in rows:
        level = int(row[0])
        if (not levels or level in levels) and level not in chosen:
            chosen[level] = pick(level)
            field = chosen[level]
            print(f"level {level}: " + ", ".join(f"{r.time:.2f} s rope {r.rope}" for r in field))
    out = []
    for row in rows:
        level, place = int(row[0]), int(row[1])
        row = row[:7]
        if level in chosen:
            row.append(chosen[level][place - 1].path)
        else:
            old = [l for l in lines if l.startswith(f"{level}\t{place}\t")]
            row.append(old[0].split("\t")[7] if old and len(old[0].split("\t")) > 7 else "")
        out.append("\t".join(row))
    with open(FIELD, "w") as f:
        f.write("\n".join(header + out) + "\n")


if __name__ == "__main__":
    main()
