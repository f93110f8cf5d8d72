#!/usr/bin/env bash
# Several vantrel-server processes on one PostgreSQL database: the rating range query at 64
# connections against one server, then against two at once (32 connections each), alternating
# for a few rounds. Each server has cores of its own, as it would on a machine of its own; the
# PostgreSQL server and wrk have theirs. Target: two servers serve at least 1.6 times one.
#
#   bench/server_pg.sh [seconds per run] [rounds]   (after: cmake --preset release && ninja -C build)
#
# A private PostgreSQL cluster is made once in VANTREL_BENCH_PG (default /tmp/vantrel-bench-pg)
# with the million records of bench_server, and started for the run (as the user postgres when
# run as root: PostgreSQL refuses root). VANTREL_THREADS sets each server's threads (default 8).
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-5}
rounds=${2:-3}
pg=${VANTREL_BENCH_PG:-/tmp/vantrel-bench-pg}
threads=${VANTREL_THREADS:-8}
bin=build/bin
pgbin=$(ls -d /usr/lib/postgresql/*/bin 2>/dev/null | tail -1)
command -v wrk >/dev/null || { echo "server_pg: wrk is missing (scripts/install-deps)"; exit 1; }
[ -x "$pgbin/initdb" ] || { echo "server_pg: PostgreSQL is missing (scripts/install-deps)"; exit 1; }
as_pg=()
if [ "$(id -u)" = 0 ]; then as_pg=(runuser -u postgres --); fi

# Cores: wrk on the first quarter, then a quarter for each server, PostgreSQL on the rest.
cores=$(nproc)
q=$(( cores / 4 )); [ "$q" -ge 1 ] || q=1
on_gen=(taskset -c "0-$(( q - 1 ))")
on_a=(taskset -c "$q-$(( 2 * q - 1 ))")
on_b=(taskset -c "$(( 2 * q ))-$(( 3 * q - 1 ))")
on_pg=(taskset -c "$(( 3 * q ))-$(( cores - 1 ))")

mkdir -p "$pg"
[ "$(id -u)" = 0 ] && chown postgres "$pg"
if [ ! -d "$pg/data" ]; then
  "${as_pg[@]}" "$pgbin/initdb" -D "$pg/data" -U vantrel -A trust -E UTF8 --locale=C >/dev/null
fi
"${on_pg[@]}" "${as_pg[@]}" "$pgbin/pg_ctl" -D "$pg/data" -l "$pg/server.log" -w \
  -o "-k $pg -c listen_addresses='' -c max_connections=400 -c shared_buffers=1GB" start >/dev/null
pids=()
cleanup() {
  for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done
  "${as_pg[@]}" "$pgbin/pg_ctl" -D "$pg/data" -m fast -w stop >/dev/null 2>&1 || true
}
trap cleanup EXIT
db="postgresql:///vantrel?host=$pg&user=vantrel"
psql "postgresql:///postgres?host=$pg&user=vantrel" -qAtc "SELECT 1 FROM pg_database WHERE datname='vantrel'" |
  grep -q 1 || psql "postgresql:///postgres?host=$pg&user=vantrel" -qc "CREATE DATABASE vantrel"

# Makes the records if they are not there yet, straight through the tree table.
VANTREL_BENCH_DATABASE="$db" "$bin/bench_server" \
  --benchmark_filter='BM_DirectRatingQuery/real_time/threads:1$' --benchmark_min_time=0.1 >/dev/null

start_server() {  # start_server LOG CORES...: started in this shell, so cleanup stops it
  local log=$1; shift
  "$@" "$bin/vantrel-server" --port 0 --data "$pg/files" --database "$db" --rate-limit 0 \
    --threads "$threads" >"$log" 2>&1 &
  pids+=($!)
  for _ in $(seq 200); do grep -q 'listening on' "$log" && break; sleep 0.05; done
}
start_server "$pg/a.log" "${on_a[@]}"
start_server "$pg/b.log" "${on_b[@]}"
a=$(grep -o 'http://[^ ]*' "$pg/a.log" | head -1)
b=$(grep -o 'http://[^ ]*' "$pg/b.log" | head -1)
token=$(curl -s -X POST -d '' "$a/auth/anonymous" | python3 -c 'import json,sys; print(json.load(sys.stdin)["token"])')
qps() { awk '/^requests_per_second/ {print $2}'; }
p99() { awk '/^p99_ms/ {print $2}'; }
echo "load average before: $(cut -d' ' -f1-3 /proc/loadavg)"
results=()
for round in $(seq "$rounds"); do
  one=$(VANTREL_TOKEN="$token" "${on_gen[@]}" wrk -t "$q" -c 64 -d "${seconds}s" --latency -s bench/rating_query.lua "$a")
  VANTREL_TOKEN="$token" "${on_gen[@]}" wrk -t "$q" -c 32 -d "${seconds}s" --latency -s bench/rating_query.lua "$a" >"$pg/wa" &
  wa=$!
  VANTREL_TOKEN="$token" "${on_gen[@]}" wrk -t "$q" -c 32 -d "${seconds}s" --latency -s bench/rating_query.lua "$b" >"$pg/wb"
  wait "$wa"
  q1=$(echo "$one" | qps); q2a=$(qps <"$pg/wa"); q2b=$(qps <"$pg/wb")
  echo "round $round: one server ${q1}/s (p99 $(echo "$one" | p99) ms) | two servers ${q2a}/s + ${q2b}/s (p99 $(p99 <"$pg/wa") and $(p99 <"$pg/wb") ms)"
  results+=("$q1 $q2a $q2b")
done
echo "load average after: $(cut -d' ' -f1-3 /proc/loadavg)"
printf '%s\n' "${results[@]}" >"$pg/results"
python3 - "$pg/results" <<'PY'
import statistics, sys
rows = [list(map(float, line.split())) for line in open(sys.argv[1]) if line.strip()]
one = statistics.median(r[0] for r in rows)
two = statistics.median(r[1] + r[2] for r in rows)
ratio = statistics.median((r[1] + r[2]) / r[0] for r in rows)
print(f"median: one server {one:.0f}/s, two servers {two:.0f}/s, ratio {ratio:.2f}")
print("target two servers >= 1.6 times one:", "met" if ratio >= 1.6 else "MISSED")
PY
