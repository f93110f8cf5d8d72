-- wrk script: the game's rating window query (20 runs within +-200 of a random rating) as a
-- signed-in player. The token comes from VANTREL_TOKEN.
local token = os.getenv("VANTREL_TOKEN")

function init(args)
  math.randomseed(os.time() + math.floor(os.clock() * 1000000))
end

function request()
  local center = math.random(1300, 1700)
  local path = "/db/replays/level7.json?orderBy=%22elo_rating%22&limitToFirst=20" ..
               "&startAt=" .. (center - 200) .. "&endAt=" .. (center + 200) .. "&level=7"
  return wrk.format("GET", path, {["Authorization"] = "Bearer " .. token})
end

function done(summary, latency, requests)
  io.write(string.format("p50_ms %.3f\np99_ms %.3f\nrequests_per_second %.1f\nerrors %d\n",
    latency:percentile(50) / 1000, latency:percentile(99) / 1000,
    summary.requests / (summary.duration / 1000000),
    summary.errors.status + summary.errors.connect + summary.errors.read +
    summary.errors.write + summary.errors.timeout))
end
