#!/bin/sh
# Records the ghosts a fresh server starts with, when the game is built: every runner of
# assets/seed/ghost_field.tsv races the run its line names in the game itself, headless, from a
# data folder set up as that player (name, ratings, skin, hand, rope), so the recorded file
# carries them; then `vantrel-tool seed manifest` lists the files with their records.
#
#   tools/record_seed_runs.sh OUT GAME TOOL     (the build runs it into build/assets/seed)
#
# A run that no longer finishes is left out with a warning (the seed test names the level).
set -e
root=$(cd "$(dirname "$0")/.." && pwd)

# One runner: out, game, level, name, elo, rating, skin, hand, rope, input file.
record() {
  out=$1 game=$2 tool=$3 level=$4 name=$5 elo=$6 rating=$7 skin=$8 hand=$9
  shift 9
  rope=$1 input=$2
  # The rope's level the run was found with (its first line says "with ... RopeNLevel=L"):
  # the run repeats only with that rope.
  rope_level=$(sed -n "1s/.*Rope${rope}Level=\([0-9]*\).*/\1/p" "$input")
  data=$(mktemp -d)
  "$tool" prefs --data-dir "$data" set "PlayerName=$name" "EloRating=$elo" "Rating=$rating" \
    "CurrentSkin=$skin" "Skin$skin=1" "CurrentHand=$hand" "Hand$hand=1" "CurrentRope=$rope" \
    "Rope${rope}Level=${rope_level:-1}" >/dev/null
  "$game" --headless --no-draw --data-dir "$data" --backend offline --mode TimeTrial \
    --level "$level" --input "$input" --state-out "$data/state.json" >/dev/null 2>&1 || true
  run="$data/replays/BestV2${level}_$rope.dat"
  if [ -f "$run" ] && grep -q '"game_ended": true' "$data/state.json"; then
    file="R_$(printf '%s/%s' "$level" "$name" | md5sum | cut -c1-10)"
    cp "$run" "$out/level$level/$file.dat"
  else
    echo "record_seed_runs: $name's run of level $level ($input) does not finish" >&2
  fi
  rm -rf "$data"
}

# A job line: the arguments of record, tab-separated (names hold spaces).
if [ "${1:-}" = --job ]; then
  IFS="$(printf '\t')"
  # shellcheck disable=SC2086
  set -- $2
  record "$@"
  exit 0
fi

out=$1 game=$2 tool=$3
rm -rf "$out"
mkdir -p "$out"
# Each runner's run is the file its `run` column names (tools/pick_seed_field.py chooses them):
# the level's stored run (the first rope's) or one of assets/seed/runs/levelN/ropeR*.txt.
grep -v '^#' "$root/assets/seed/ghost_field.tsv" | while IFS="$(printf '\t')" read -r level place name elo rating skin hand run; do
  mkdir -p "$out/level$level"
  if [ -z "$run" ] || [ ! -f "$root/$run" ]; then
    echo "record_seed_runs: level $level has no run for place $place (${run:-none named})" >&2
    continue
  fi
  case $(basename "$run") in
    rope*) rope=$(basename "$run" | sed 's/^rope\([0-9]*\).*/\1/') ;;
    *) rope=0 ;;  # the stored run is the first rope's
  esac
  # Tab-separated, for names with spaces.
  printf '%s\t' "$out" "$game" "$tool" "$level" "$name" "$elo" "$rating" "$skin" "$hand" \
    "$rope"
  printf '%s\n' "$root/$run"
done | xargs -d '\n' -P "${JOBS:-4}" -n 1 "$0" --job
"$tool" seed manifest "$out"
