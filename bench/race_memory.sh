#!/usr/bin/env bash
# Peak memory (the largest resident set) of the game's program racing level 2 against the five
# ghosts the embedded backend hands out, headless, drawing every frame, at 1280 x 720 and at
# 1920 x 1080, on a fresh profile each round; the medians are printed. Target: under 90 MB.
#
#   bench/race_memory.sh [rounds]   (after scripts/build)
set -euo pipefail
cd "$(dirname "$0")/.."
rounds=${1:-3}
bin=build/bin/vantrel
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

run() {  # run <size>: prints the median peak in MB and the opponents raced
  local size=$1
  local peaks=() opponents=0
  for ((i = 0; i < rounds; ++i)); do
    rm -rf "$work/data"
    /usr/bin/time -f '%M' -o "$work/peak" "$bin" --headless --data-dir "$work/data" \
      --mode Multiplayer --level 2 --input tests/race/inputs/level2.txt --size "$size" \
      --state-out "$work/state.json" >/dev/null 2>&1
    peaks+=("$(echo "scale=1; $(cat "$work/peak") / 1024" | bc)")
    opponents=$(grep -o '"opponents": *[0-9]*' "$work/state.json" | grep -o '[0-9]*$')
  done
  local median
  median=$(printf '%s\n' "${peaks[@]}" | sort -n | sed -n "$(((rounds + 1) / 2))p")
  printf '%-10s %6.1f MB  (ghosts: %s; rounds: %s)\n' "$size" "$median" "$opponents" "${peaks[*]}"
}

run 1280x720
run 1920x1080
