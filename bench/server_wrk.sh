#!/usr/bin/env bash
# The rating range query at 64 connections: wrk against vantrel-server on 127.0.0.1, and the
# same queries straight on the SQLite file (bench_server), in one run so the ratio holds on a
# noisy machine. Targets: p99 <= 10 ms over HTTP, and at least half the direct throughput.
#
#   bench/server_wrk.sh [seconds]        (build first: cmake --preset release && ninja -C build)
#
# The million records are made once in VANTREL_BENCH_DATA (default /tmp/vantrel-bench-server).
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-10}
export VANTREL_BENCH_DATA=${VANTREL_BENCH_DATA:-/tmp/vantrel-bench-server}
bin=build/bin
command -v wrk >/dev/null || { echo "server_wrk: wrk is missing (scripts/install-deps)"; exit 1; }

echo "== direct: the tree table on the SQLite file, 64 threads"
direct_json=$(mktemp)
"$bin/bench_server" --benchmark_filter='BM_DirectRatingQuery/real_time/threads:64' \
  --benchmark_min_time="$seconds" --benchmark_format=json --benchmark_out="$direct_json" \
  --benchmark_out_format=json >/dev/null
direct_qps=$(python3 -c "import json,sys; b=json.load(open(sys.argv[1]))['benchmarks'][0]; print('%.1f' % b['items_per_second'])" "$direct_json")
rm -f "$direct_json"
echo "direct_requests_per_second $direct_qps"

echo "== HTTP: vantrel-server with wrk, 64 connections, ${seconds}s"
log=$(mktemp)
"$bin/vantrel-server" --port 0 --data "$VANTREL_BENCH_DATA" --threads 72 --rate-limit 0 >"$log" 2>&1 &
server_pid=$!
trap 'kill "$server_pid" 2>/dev/null || true; rm -f "$log"' EXIT
for _ in $(seq 100); do grep -q 'listening on' "$log" && break; sleep 0.05; done
url=$(grep -o 'http://[^ ]*' "$log" | head -1)
token=$(curl -s -X POST -d '' "$url/auth/anonymous" | python3 -c 'import json,sys; print(json.load(sys.stdin)["token"])')
result=$(VANTREL_TOKEN="$token" wrk -t 4 -c 64 -d "${seconds}s" --latency -s bench/rating_query.lua "$url")
echo "$result" | grep -E 'p50_ms|p99_ms|requests_per_second|errors'
http_qps=$(echo "$result" | awk '/^requests_per_second/ {print $2}')
p99=$(echo "$result" | awk '/^p99_ms/ {print $2}')
python3 - "$http_qps" "$direct_qps" "$p99" <<'PY'
import sys
http, direct, p99 = map(float, sys.argv[1:])
ratio = http / direct
print(f"ratio_http_to_direct {ratio:.2f}")
print(f"target p99 <= 10 ms: {'met' if p99 <= 10 else 'MISSED'} ({p99:.2f} ms)")
print(f"target ratio >= 0.5: {'met' if ratio >= 0.5 else 'MISSED'} ({ratio:.2f})")
PY
