#!/bin/sh
# Records the seed of ghost runs a fresh embedded backend starts with (assets/seed/): scripted
# runs of levels 2 and 3, played by the game itself (--input) in the time trial, each by a
# made-up player whose name, ratings and skin are set in a fresh data folder first, so the run's
# header carries them. The scripts are the solved inputs of tests/race/inputs/, some started a
# few steps late, which gives other (working) lines through level 3; level 2's line works only
# from the first step, so its players share one run. A stand-in until the content autopilot
# records better ones.
#
#   tools/record_seed_runs.sh        (after scripts/build)
set -e
root=$(cd "$(dirname "$0")/.." && pwd)
game="$root/build/bin/vantrel"
tool="$root/build/bin/vantrel-tool"
out="$root/assets/seed"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$out/level2" "$out/level3"
# level  delay  name     elo   rating  skin
cat >"$work/table" <<'TABLE'
2 0  Zebo    950  0    10
2 0  Mira    1050 120  1
2 0  Tosk    1150 260  10
2 0  Ilka    1250 380  1
2 0  Brann   1350 520  10
2 0  Quill   1500 700  1
2 0  Odette  1650 900  10
2 0  Pim     1850 1200 1
3 0  Zebo    980  40   10
3 5  Mira    1080 150  1
3 8  Tosk    1180 300  10
3 10 Ilka    1280 420  1
3 12 Brann   1380 560  10
3 15 Quill   1520 760  1
3 20 Odette  1680 950  10
3 0  Pim     1880 1250 1
TABLE

# One player's run of a level; the runs are played side by side.
record() {
  level=$1 delay=$2 name=$3 elo=$4 rating=$5 skin=$6
  data="$work/$level-$name"
  mkdir -p "$data"
  "$tool" prefs --data-dir "$data" set "PlayerName=$name" "EloRating=$elo" "Rating=$rating" \
    "CurrentSkin=$skin" "Skin$skin=1" >/dev/null
  script="$data/input.txt"
  : >"$script"
  if [ "$delay" -gt 0 ]; then printf '%s -\n' "$delay" >"$script"; fi
  cat "$root/tests/race/inputs/level$level.txt" >>"$script"
  "$game" --headless --data-dir "$data" --backend offline --mode TimeTrial --level "$level" \
    --input "$script" --touch-to-continue >/dev/null 2>&1 || true
}
while read -r level delay name elo rating skin; do
  record "$level" "$delay" "$name" "$elo" "$rating" "$skin" &
done <"$work/table"
wait

manifest="$work/seed_runs.json"
printf '{\n  "runs": [\n' >"$manifest"
first=1
while read -r level delay name elo rating skin; do
  run="$work/$level-$name/replays/BestV2${level}_0.dat"
  if [ ! -f "$run" ]; then
    echo "record_seed_runs: level $level with a delay of $delay did not finish" >&2
    exit 1
  fi
  file=$(printf 'Seed%s%s' "$level" "$name" | cut -c1-10)
  while [ ${#file} -lt 10 ]; do file="${file}x"; done
  file="R_$file"
  cp "$run" "$out/level$level/$file.dat"
  [ $first -eq 1 ] || printf ',\n' >>"$manifest"
  first=0
  printf '    {"level": %s, "file": "level%s/%s.dat"}' "$level" "$level" "$file" >>"$manifest"
  echo "level $level: $name (Elo $elo) -> $file.dat"
done <"$work/table"
printf '\n  ]\n}\n' >>"$manifest"
cp "$manifest" "$out/seed_runs.json"
echo "wrote $out/seed_runs.json"
