#!/bin/sh
# Finds the runs of the ghosts a fresh server starts with (assets/seed/runs/): for each level
# named (default: every rated level), the autopilot races it with the second and the third rope
# (each rope swings its own way, so each gives lines of its own), and with the first rope from
# half-way and from two thirds of the level's stored run, searching with deliberate slack (noise
# in how it ranks its tries) and keeping up to three finishing runs each, at times of their own. The level's stored fastest run (assets/levels/solutions/) leads the field; the
# ghosts' names, looks and ratings are given when the game is built (tools/record_seed_runs.sh).
#
#   tools/search_seed_runs.sh [LEVEL ...]     (after scripts/build; JOBS searches at a time, 4)
set -e
root=$(cd "$(dirname "$0")/.." && pwd)
levels=${*:-2 3 4 5 7 8 9 10 11 12 13 14 15 16 17}

# One search: level, rope, clumsiness, seed, and the part of the level's stored run that it
# starts with (none: from the start signal).
search() {
  level=$1 rope=$2 clumsiness=$3 seed=$4 part=${5:-}
  out="$root/assets/seed/runs/level$level"
  mkdir -p "$out"
  name=rope$rope${part:+-from$part}
  rm -f "$out/$name.txt" "$out/$name-2.txt" "$out/$name-3.txt"
  start=""
  if [ -n "$part" ]; then
    start="--start-from $root/assets/levels/solutions/level$level.txt --start-part 0.$part"
  fi
  # shellcheck disable=SC2086
  if result=$("$root/build/bin/vantrel-tool" level check "$level" --runs 3 --seconds 420 \
    --clumsiness "$clumsiness" --seed "$seed" --pref CurrentRope="$rope" \
    --pref Rope"$rope"Level=1 $start --out "$out/$name.txt" 2>/dev/null); then
    echo "level $level, $name: $result"
  else
    echo "level $level, $name: no run: $result" >&2
  fi
}

if [ "${1:-}" = --one ]; then
  shift
  search "$@"
  exit 0
fi
for level in $levels; do
  echo "$level 1 0.8 $((level + 101))"
  echo "$level 2 1.6 $((level + 202))"
  # The first rope's runs go their own way from half-way and from two thirds of the stored run.
  echo "$level 0 0.6 $((level + 303)) 50"
  echo "$level 0 1.0 $((level + 404)) 70"
done | xargs -P "${JOBS:-4}" -L 1 "$0" --one
