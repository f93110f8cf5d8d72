#!/bin/sh
# Records the ghosts a fresh server starts with, when the game is built: every runner of
# assets/seed/ghost_field.tsv races its run (the level's stored fastest run for place 1, the
# level's runs in assets/seed/runs/, all by time) in the game itself, headless, from a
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
  data=$(mktemp -d)
  "$tool" prefs --data-dir "$data" set "PlayerName=$name" "EloRating=$elo" "Rating=$rating" \
    "CurrentSkin=$skin" "Skin$skin=1" "CurrentHand=$hand" "Hand$hand=1" "CurrentRope=$rope" \
    "Rope${rope}Level=1" >/dev/null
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
# The runs of a level, fastest first, each a tenth of a second or more after the one before:
# "rope file" lines.
runs() {
  level=$1
  for f in "$root/assets/levels/solutions/level$level.txt" \
    "$root/assets/seed/runs/level$level"/rope*.txt; do
    [ -f "$f" ] || continue
    case $(basename "$f") in
      rope*) rope=$(basename "$f" | sed 's/^rope\([0-9]*\).*/\1/') ;;
      *) rope=0 ;;  # the stored fastest run is the first rope's
    esac
    time=$(head -n 1 "$f" | sed -n 's/.*finished in \([0-9.]*\) s.*/\1/p')
    echo "$time $rope $f"
  done | sort -n | awk '$1 - last >= 0.1 || NR == 1 { print $2, $3; last = $1 }'
}
grep -v '^#' "$root/assets/seed/ghost_field.tsv" | while IFS="$(printf '\t')" read -r level place name elo rating skin hand; do
  mkdir -p "$out/level$level"
  run=$(runs "$level" | sed -n "${place}p")
  if [ -z "$run" ]; then
    echo "record_seed_runs: level $level has no run for place $place" >&2
    continue
  fi
  # Tab-separated, for names with spaces.
  printf '%s\t' "$out" "$game" "$tool" "$level" "$name" "$elo" "$rating" "$skin" "$hand" \
    "${run%% *}"
  printf '%s\n' "${run#* }"
done | xargs -d '\n' -P "${JOBS:-4}" -n 1 "$0" --job
"$tool" seed manifest "$out"
