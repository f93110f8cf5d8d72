#!/bin/sh
# Records the tutorial mentor's built-in run, assets/replays/Fake10.dat. There is no tutorial
# level yet, so for now this is a scripted run of level 2 (tests/race/inputs/level2.txt): a
# stand-in until the tutorial level and its own mentor run exist.
set -e
root=$(cd "$(dirname "$0")/.." && pwd)
data=$(mktemp -d)
trap 'rm -rf "$data"' EXIT
"$root/build/bin/vantrel" --headless --data-dir "$data" --mode TimeTrial --level 2 \
  --input "$root/tests/race/inputs/level2.txt" --touch-to-continue
cp "$data/replays/BestV22_0.dat" "$root/assets/replays/Fake10.dat"
echo "wrote $root/assets/replays/Fake10.dat"
