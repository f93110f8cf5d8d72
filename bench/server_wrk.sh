#!/usr/bin/env bash
# The rating range query at 64 connections: wrk against vantrel-server on 127.0.0.1, beside its
# peer, the same query at 64 threads on a flat table made for it alone (bench_server_flat: one row
# a record, an index on the rating, SQLite's C interface, the same answer), and the same query
# straight through the server's tree table (bench_server). They alternate for a few rounds and the
# medians are compared, so a machine that is busy with other work skews them alike.
# Targets: p99 under 5 ms over HTTP, and at least 0.8 of the peer's throughput.
#
#   bench/server_wrk.sh [seconds per run] [rounds]   (after: cmake --preset release && ninja -C build)
#
# VANTREL_SLOW_CLIENTS=10000 also holds that many connections that send their header one byte
# every 2 s (bench/slow_clients.py, on the load generator's cores) during every round.
# VANTREL_THREADS sets the server's threads (default: one per core).
#
# The million records are made once in VANTREL_BENCH_DATA (default /tmp/vantrel-bench-server).
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-5}
rounds=${2:-3}
export VANTREL_BENCH_DATA=${VANTREL_BENCH_DATA:-/tmp/vantrel-bench-server}
bin=build/bin
command -v wrk >/dev/null || { echo "server_wrk: wrk is missing (scripts/install-deps)"; exit 1; }

# wrk gets cores of its own (a quarter, at least one), the server and the direct run share the
# rest, so the load generator neither starves nor is starved by what it measures.
cores=$(nproc)
if [ "$cores" -ge 4 ] && command -v taskset >/dev/null; then
  gen=$(( cores / 4 ))
  on_gen=(taskset -c "0-$(( gen - 1 ))")
  on_rest=(taskset -c "$gen-$(( cores - 1 ))")
  wrk_threads=$gen
else
  on_gen=()
  on_rest=()
  wrk_threads=2
fi

# Makes the records (and the flat table of bench_server_flat) if they are not there yet.
"$bin/bench_server" --benchmark_filter='BM_DirectRatingQuery/real_time/threads:1$' \
  --benchmark_min_time=0.1 >/dev/null
"$bin/bench_server_flat" --benchmark_filter='BM_FlatRatingQuery/real_time/threads:1$' \
  --benchmark_min_time=0.1 >/dev/null

log=$(mktemp)
"${on_rest[@]}" "$bin/vantrel-server" --port 0 --data "$VANTREL_BENCH_DATA" --rate-limit 0 >"$log" 2>&1 &
server_pid=$!
trap 'kill "$server_pid" 2>/dev/null || true; rm -f "$log"' EXIT
for _ in $(seq 100); do grep -q 'listening on' "$log" && break; sleep 0.05; done
url=$(grep -o 'http://[^ ]*' "$log" | head -1)
token=$(curl -s -X POST -d '' "$url/auth/anonymous" | python3 -c 'import json,sys; print(json.load(sys.stdin)["token"])')
slow=${VANTREL_SLOW_CLIENTS:-0}
if [ "$slow" -gt 0 ]; then
  port=${url##*:}
  "${on_gen[@]}" python3 bench/slow_clients.py 127.0.0.1 "$port" "$slow" 2 >"$log.slow" 2>&1 &
  slow_pid=$!
  trap 'kill "$server_pid" "$slow_pid" 2>/dev/null || true; rm -f "$log" "$log.slow"' EXIT
  sleep 8
  echo "slow clients: $(tail -1 "$log.slow")"
fi
echo "load average before: $(cut -d' ' -f1-3 /proc/loadavg)"

results=()
for round in $(seq "$rounds"); do
  direct=$("${on_rest[@]}" "$bin/bench_server" --benchmark_filter='BM_DirectRatingQuery/real_time/threads:64' \
    --benchmark_min_time="$seconds" --benchmark_format=json 2>/dev/null |
    python3 -c "import json,sys; print('%.1f' % json.load(sys.stdin)['benchmarks'][0]['items_per_second'])")
  flat=$("${on_rest[@]}" "$bin/bench_server_flat" --benchmark_filter='BM_FlatRatingQuery/real_time/threads:64' \
    --benchmark_min_time="$seconds" --benchmark_format=json 2>/dev/null |
    python3 -c "import json,sys; print('%.1f' % json.load(sys.stdin)['benchmarks'][0]['items_per_second'])")
  http=$(VANTREL_TOKEN="$token" "${on_gen[@]}" wrk -t "$wrk_threads" -c 64 -d "${seconds}s" --latency -s bench/rating_query.lua "$url")
  qps=$(echo "$http" | awk '/^requests_per_second/ {print $2}')
  p50=$(echo "$http" | awk '/^p50_ms/ {print $2}')
  p99=$(echo "$http" | awk '/^p99_ms/ {print $2}')
  errors=$(echo "$http" | awk '/^errors/ {print $2}')
  echo "round $round: flat table ${flat}/s tree table ${direct}/s | HTTP ${qps}/s p50 ${p50} ms p99 ${p99} ms errors ${errors}"
  results+=("$direct $qps $p50 $p99 $flat")
done
echo "load average after: $(cut -d' ' -f1-3 /proc/loadavg)"
[ "$slow" -gt 0 ] && echo "slow clients: $(tail -1 "$log.slow")"

printf '%s\n' "${results[@]}" >"$log.results"
python3 - "$log.results" <<'PY'
import statistics, sys
rows = [list(map(float, line.split())) for line in open(sys.argv[1]) if line.strip()]
direct = statistics.median(r[0] for r in rows)
http = statistics.median(r[1] for r in rows)
p50 = statistics.median(r[2] for r in rows)
p99 = statistics.median(r[3] for r in rows)
flat = statistics.median(r[4] for r in rows)
ratio = statistics.median(r[1] / r[4] for r in rows)
tree_ratio = statistics.median(r[1] / r[0] for r in rows)
print(f"median: flat table {flat:.0f}/s, HTTP {http:.0f}/s, p50 {p50:.2f} ms, p99 {p99:.2f} ms, ratio {ratio:.2f}")
print(f"the tree table straight on the file: {direct:.0f}/s; HTTP against it: {tree_ratio:.2f}")
print("target p99 < 5 ms:", "met" if p99 < 5 else "MISSED")
print("target HTTP >= 0.8 of the flat table's throughput:", "met" if ratio >= 0.8 else "MISSED")
PY
rm -f "$log.results"
