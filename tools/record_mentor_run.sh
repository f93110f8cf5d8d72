#!/bin/sh
# Records the tutorial mentor's built-in run, assets/replays/Fake10.dat: a real run of level 1,
# raced from its input assets/replays/Fake10.txt (tools/make_mentor_input.py) as a time trial on
# that script's copy of the level (without its lessons, starting where the mentor appears),
# whose best run the race keeps.
set -e
root=$(cd "$(dirname "$0")/.." && pwd)
data=$(mktemp -d)
trap 'rm -rf "$data"' EXIT
python3 "$root/tools/make_mentor_input.py" --free-level "$data/level1-free.tmj"
"$root/build/bin/vantrel" --headless --data-dir "$data" --mode TimeTrial --level 2 \
  --level-file "$data/level1-free.tmj" --input "$root/assets/replays/Fake10.txt" \
  --touch-to-continue
cp "$data/replays/BestV22_0.dat" "$root/assets/replays/Fake10.dat"
echo "wrote $root/assets/replays/Fake10.dat"
