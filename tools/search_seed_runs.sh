#!/bin/sh
# Finds the runs of the ghosts a fresh server starts with (assets/seed/runs/): for each level
# named (default: every rated level), the autopilot races it from the start signal with each
# of the first three ropes (each rope swings its own way, so each gives lines of its own),
# searching with deliberate slack (noise in how it ranks its tries, seeded apart) and keeping
# up to three finishing runs each, at times of their own. tools/pick_seed_field.py then chooses
# each level's six runners from these and the level's stored run, and the build races them
# as their runners (tools/record_seed_runs.sh).
#
#   tools/search_seed_runs.sh [LEVEL ...]     (after scripts/build; JOBS searches at a time, 4)
#
# ROPE_LEVEL=L gives the second and third ropes level L (a longer reach: a level whose roof a
# new player's rope cannot reach from the floor is raced by runners who upgraded theirs);
# SECONDS_EACH bounds each search (default 1200).
set -e
root=$(cd "$(dirname "$0")/.." && pwd)
levels=${*:-2 3 4 5 7 8 9 10 11 12 13 14 15 16 17}

# One search: level, rope, rope level, clumsiness, seed.
search() {
  level=$1 rope=$2 rope_level=$3 clumsiness=$4 seed=$5
  out="$root/assets/seed/runs/level$level"
  mkdir -p "$out"
  name=rope$rope
  if "$root/build/bin/vantrel-tool" level check "$level" --runs 3 \
    --seconds "${SECONDS_EACH:-1200}" --clumsiness "$clumsiness" --seed "$seed" \
    --pref CurrentRope="$rope" --pref Rope"$rope"Level="$rope_level" \
    --out "$out/$name-new.txt" >"$out/$name.json" 2>/dev/null; then
    # Only a search that found runs replaces the rope's old ones.
    rm -f "$out/$name.txt" "$out/$name-2.txt" "$out/$name-3.txt"
    for f in "$out/$name-new"*.txt; do
      mv "$f" "$out/$name$(basename "$f" | sed "s/^$name-new//")"
    done
    echo "level $level, $name: $(cat "$out/$name.json")"
  else
    rm -f "$out/$name-new"*.txt
    echo "level $level, $name: no run: $(cat "$out/$name.json")" >&2
  fi
  rm -f "$out/$name.json"
}

if [ "${1:-}" = --one ]; then
  shift
  search "$@"
  exit 0
fi
for level in $levels; do
  echo "$level 0 1 0.8 $((level + 303))"
  echo "$level 1 ${ROPE_LEVEL:-1} 0.5 $((level + 101))"
  echo "$level 2 ${ROPE_LEVEL:-1} 0.5 $((level + 202))"
done | xargs -P "${JOBS:-4}" -L 1 "$0" --one
