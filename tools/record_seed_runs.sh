#!/bin/sh
# Records the seed of ghost runs a fresh embedded backend starts with (assets/seed/): runs of
# levels 2 and 3 by eight made-up players each. Every player's script is the level's solved
# input (tests/race/inputs/) changed by tools/vary_run.py with the player's own seed and an
# amount of slack that grows as the rating falls, so the runs take lines of their own, with their
# own hesitations and mistakes, and the better players finish sooner. Each script is then played
# by the game itself (--input) in the time trial, in a fresh data folder where the player's name,
# ratings and skin are set first, so the run's header carries them.
#
#   tools/record_seed_runs.sh        (after scripts/build; some minutes)
#
# VANTREL_GAME and VANTREL_TOOL name other copies of the programs (so a build can go on meanwhile).
set -e
root=$(cd "$(dirname "$0")/.." && pwd)
game="${VANTREL_GAME:-$root/build/bin/vantrel}"
tool="${VANTREL_TOOL:-$root/build/bin/vantrel-tool}"
out="$root/assets/seed"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# level  name     elo   rating  skin  slack  seed
cat >"$work/table" <<'TABLE'
2 Zebo    950  0    10 5.5  21
2 Mira    1050 120  1  4.6  22
2 Tosk    1150 260  10 3.7  23
2 Ilka    1250 380  1  2.9  24
2 Brann   1350 520  10 2.1  25
2 Quill   1500 700  1  1.4  26
2 Odette  1650 900  10 0.7  27
2 Pim     1850 1200 1  0.0  28
3 Zebo    980  40   10 5.5  31
3 Mira    1080 150  1  4.6  32
3 Tosk    1180 300  10 3.7  33
3 Ilka    1280 420  1  2.9  34
3 Brann   1380 560  10 2.1  35
3 Quill   1520 760  1  1.4  36
3 Odette  1680 950  10 0.7  37
3 Pim     1880 1250 1  0.0  38
TABLE

# One player's run of a level: a varied script, which the game then plays and keeps.
record() {
  level=$1 name=$2 elo=$3 rating=$4 skin=$5 slack=$6 seed=$7
  data="$work/$level-$name"
  mkdir -p "$data"
  script="$data/input.txt"
  VANTREL_GAME="$game" python3 "$root/tools/vary_run.py" --level "$level" --base "$root/tests/race/inputs/level$level.txt" \
    --slack "$slack" --seed "$seed" --tries 1600 --out "$script" >"$data/vary.json"
  "$tool" prefs --data-dir "$data" set "PlayerName=$name" "EloRating=$elo" "Rating=$rating" \
    "CurrentSkin=$skin" "Skin$skin=1" >/dev/null
  "$game" --headless --no-draw --data-dir "$data" --backend offline --mode TimeTrial \
    --level "$level" --input "$script" --touch-to-continue >/dev/null 2>&1 || true
}
# A few players at a time: each plays four tries at once.
running=0
while read -r level name elo rating skin slack seed; do
  record "$level" "$name" "$elo" "$rating" "$skin" "$slack" "$seed" &
  running=$((running + 1))
  if [ $running -ge 3 ]; then
    wait
    running=0
  fi
done <"$work/table"
wait

mkdir -p "$out/level2" "$out/level3"
manifest="$work/seed_runs.json"
printf '{\n  "runs": [\n' >"$manifest"
first=1
while read -r level name elo rating skin slack seed; do
  run="$work/$level-$name/replays/BestV2${level}_0.dat"
  if [ ! -f "$run" ]; then
    echo "record_seed_runs: $name's run of level $level did not finish" >&2
    exit 1
  fi
  file=$(printf 'Seed%s%s' "$level" "$name" | cut -c1-10)
  while [ ${#file} -lt 10 ]; do file="${file}x"; done
  file="R_$file"
  cp "$run" "$out/level$level/$file.dat"
  [ $first -eq 1 ] || printf ',\n' >>"$manifest"
  first=0
  printf '    {"level": %s, "file": "level%s/%s.dat"}' "$level" "$level" "$file" >>"$manifest"
  time=$(sed -n 's/.*"race_time": \([0-9.]*\).*/\1/p' "$work/$level-$name/vary.json")
  echo "level $level: $name (Elo $elo, slack $slack) in $time s -> $file.dat"
done <"$work/table"
printf '\n  ]\n}\n' >>"$manifest"
cp "$manifest" "$out/seed_runs.json"
echo "wrote $out/seed_runs.json"
