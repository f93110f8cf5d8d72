#!/usr/bin/env bash
# Wall time of a scripted 20,000-step race run by the game's program headless, drawing no frame
# (--no-draw, as automation does) beside the same run drawing each frame at 320 x 180. Each runs
# a few rounds on a fresh profile; the medians are printed. Target: under 1 s without drawing.
#
#   bench/headless_race.sh [rounds]   (after scripts/build)
set -euo pipefail
cd "$(dirname "$0")/.."
rounds=${1:-3}
bin=build/bin/vantrel
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# Standing still on level 2 keeps the race going for the whole 20,000 steps (the finishing script
# ends it after about 1,400).
printf '20000 -\n' >"$work/idle.txt"

run() {  # run <label> <extra options...>: prints the median wall seconds of the rounds
  local label=$1
  shift
  local times=()
  for ((i = 0; i < rounds; ++i)); do
    rm -rf "$work/data"
    local start end
    start=$(date +%s.%N)
    "$bin" --headless --data-dir "$work/data" --mode TimeTrial --level 2 --race-steps 20000 \
      --input "$work/idle.txt" --state-out "$work/state.json" "$@" >/dev/null 2>&1
    end=$(date +%s.%N)
    times+=("$(echo "$end - $start" | bc)")
  done
  local median
  median=$(printf '%s\n' "${times[@]}" | sort -n | sed -n "$(((rounds + 1) / 2))p")
  printf '%-28s %6.2f s  (rounds: %s)\n' "$label" "$median" "${times[*]}"
}

run "no frames drawn (--no-draw)" --no-draw
run "every frame drawn, 320x180" --size 320x180
