#!/bin/sh
# Records the tutorial mentor's built-in run, assets/replays/Fake10.dat: a real run of level 1,
# raced from its input assets/replays/Fake10.txt (found by `vantrel-tool level check` on the
# level without its lessons) as a time trial on that copy of the level, whose best run the race
# keeps.
set -e
root=$(cd "$(dirname "$0")/.." && pwd)
data=$(mktemp -d)
trap 'rm -rf "$data"' EXIT
python3 - "$root/assets/levels/level1.tmj" "$data/level1-free.tmj" <<'PY'
import json, sys
level = json.load(open(sys.argv[1]))
level["layers"] = [layer for layer in level["layers"] if layer["name"] != "Tutorial"]
json.dump(level, open(sys.argv[2], "w"))
PY
"$root/build/bin/vantrel" --headless --data-dir "$data" --mode TimeTrial --level 2 \
  --level-file "$data/level1-free.tmj" --input "$root/assets/replays/Fake10.txt" \
  --touch-to-continue
cp "$data/replays/BestV22_0.dat" "$root/assets/replays/Fake10.dat"
echo "wrote $root/assets/replays/Fake10.dat"
