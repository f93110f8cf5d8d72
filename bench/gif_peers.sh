#!/usr/bin/env bash
# The race picture's export beside the usual tools, on the same frames and on one core: the
# game's encoder (vantrel-tool gif), ffmpeg's palettegen/paletteuse and ImageMagick's convert.
# The frames are the 105-frame ring of a real race of level 2 at 1280 x 720 (320 x 180 each),
# recorded by the game (--gif-frames-out). For each: the median wall time of the rounds, the
# file's size and its SSIM against the frames (ffmpeg's ssim filter, all frames). Target: the
# game's is under 0.5 s and faster than both at an equal or better SSIM.
#
#   bench/gif_peers.sh [rounds]   (after scripts/build)
set -euo pipefail
cd "$(dirname "$0")/.."
rounds=${1:-3}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
core=${VANTREL_BENCH_CORE:-0}

build/bin/vantrel --headless --size 1280x720 --backend offline --mode TimeTrial --level 2 \
  --input tests/race/inputs/level2.txt --touch-to-continue --data-dir "$work/data" \
  --gif-frames-out "$work/frames" >/dev/null 2>&1
frames=$(ls "$work/frames" | wc -l)
echo "frames: $frames at $(file -b "$work/frames/frame_000.png" | grep -o '[0-9]* x [0-9]*')"

run() {  # run <label> <out.gif> <command...>
  local label=$1 out=$2
  shift 2
  local times=()
  for ((i = 0; i < rounds; ++i)); do
    rm -f "$out"
    local start end
    start=$(date +%s.%N)
    taskset -c "$core" "$@" >/dev/null 2>&1
    end=$(date +%s.%N)
    times+=("$(echo "$end - $start" | bc)")
  done
  local median ssim
  median=$(printf '%s\n' "${times[@]}" | sort -n | sed -n "$(((rounds + 1) / 2))p")
  ssim=$(ffmpeg -nostdin -v info -i "$out" -framerate 15 -i "$work/frames/frame_%03d.png" \
    -lavfi "[0:v][1:v]ssim" -f null - 2>&1 | grep -o 'All:[0-9.]*' | cut -d: -f2)
  printf '%-34s %6.3f s  %8d bytes  SSIM %s\n' "$label" "$median" "$(stat -c %s "$out")" "$ssim"
}

run "vantrel-tool gif" "$work/ours.gif" build/bin/vantrel-tool gif "$work/frames" "$work/ours.gif"
run "ffmpeg palettegen/paletteuse" "$work/ffmpeg.gif" ffmpeg -nostdin -y -threads 1 \
  -filter_threads 1 -filter_complex_threads 1 -framerate 15 -i "$work/frames/frame_%03d.png" \
  -filter_complex "[0:v]split[a][b];[a]palettegen[p];[b][p]paletteuse" "$work/ffmpeg.gif"
MAGICK_THREAD_LIMIT=1 run "ImageMagick convert" "$work/magick.gif" convert -delay 7 -loop 0 \
  "$work/frames/frame_*.png" "$work/magick.gif"
