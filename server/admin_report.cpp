/*
 * Turns the stored analytics events into the operators' figures and holds the web page that draws
 * them. Read gathers raw rows and counts in one database read, and Build then works out the daily
 * counts, retention, funnel and race lists in memory and adds the request metrics as they are.
 * Days are whole numbers of 86400 seconds since the Unix epoch, taken from the time the server
 * received an event, so day arithmetic is plain integer addition. The page and its script are
 * constant texts; the script reads the JSON by the key names Build writes, so the two must change
 * together.
 */
#include "server/admin_report.h"

#include <algorithm>
#include <map>
#include <set>
#include <utility>
#include <vector>

#include "server/database.h"
#include "server/metrics.h"

namespace vantrel::server {

namespace {

// The query in Read spells out 86400 itself; both must use the same length, or the stored day
// numbers would not line up with today in Build.
constexpr std::int64_t DAY = 86400;
// The per-race events are named after the game's modes, with the level as the parameter.
constexpr const char* MODES[] = {"Multiplayer", "TimeTrial",        "SharedRun", "InfinityRun",
                                 "Bonus",       "ChallengeFriends", "TeamBattle"};
// The tutorial's steps in the order a player meets them.
constexpr const char* TUTORIAL_STEPS[] = {"Step1", "Step21", "Step22", "Step3", "Step4", "Step5"};

// What Read hands to Build. Steps and events nobody sent have no entry in the maps, so Build has
// to supply the zeros.
struct Facts {
  std::vector<std::pair<std::string, std::int64_t>> active;  // distinct (uid, day)
  std::map<std::string, std::int64_t> tutorial;              // step -> players
  std::int64_t tutorial_finished = 0;
  std::map<std::string, std::int64_t> reported;  // D1Retention ... -> players
  // Mode, level as the text the game sent, and number of races.
  std::vector<std::tuple<std::string, std::string, std::int64_t>> races;
};

// Runs four queries on one connection, each in its own block so that its statement is finished
// with before the next one starts. Nothing is limited by date: the retention figures need each
// player's very first day, however long ago it was.
Facts Read(Database& db) {
  return db.Read([](SqlConnection& c) {
    Facts f;
    {
      // Integer division gives the day number: 172799 / 86400 is 1 and 172800 / 86400 is 2.
      // DISTINCT leaves one row per player and day, however many events were sent.
      StatementUse st(c, "SELECT DISTINCT uid, received / 86400 FROM analytics_event");
      while (st->Step())
        f.active.emplace_back(std::string(st->View(0)), st->Int(1));
    }
    {
      // Counts players, not events, so someone who repeats a step is still counted once for it.
      StatementUse st(
          c,
          "SELECT parameter, COUNT(DISTINCT uid) FROM analytics_event"
          " WHERE name = 'TutorialStages' AND parameter IS NOT NULL GROUP BY parameter");
      while (st->Step())
        f.tutorial[std::string(st->View(0))] = st->Int(1);
    }
    {
      // One query serves two uses: the finish count closes the funnel, while the three retention
      // events are kept under their own names for Build to look up.
      StatementUse st(c,
                      "SELECT name, COUNT(DISTINCT uid) FROM analytics_event WHERE name IN"
                      " ('TutorialFinished', 'D1Retention', 'D7Retention', 'D30Retention')"
                      " GROUP BY name");
      while (st->Step()) {
        std::string name(st->View(0));
        if (name == "TutorialFinished") {
          f.tutorial_finished = st->Int(1);
        } else {
          f.reported[name] = st->Int(1);
        }
      }
    }
    {
      // Here each event counts, since one player may run many races. The names repeat those in
      // MODES: a mode added only here would sort after the known ones, and one added only to MODES
      // would never show up.
      StatementUse st(c,
                      "SELECT name, parameter, COUNT(*) FROM analytics_event WHERE name IN"
                      " ('Multiplayer', 'TimeTrial', 'SharedRun', 'InfinityRun', 'Bonus',"
                      " 'ChallengeFriends', 'TeamBattle') AND parameter IS NOT NULL"
                      " GROUP BY name, parameter");
      while (st->Step())
        f.races.emplace_back(std::string(st->View(0)), std::string(st->View(1)), st->Int(2));
    }
    return f;
  });
}

}  // namespace

nlohmann::json AdminReport::Build(Database& db, const Metrics& metrics, double uptime_seconds,
                                  std::int64_t now, int days) {
  Facts f = Read(db);
  const std::int64_t today = now / DAY;

  std::map<std::int64_t, std::int64_t> per_day;
  std::map<std::string, std::int64_t> first_day;
  std::set<std::pair<std::string, std::int64_t>> seen;
  // Each pair is distinct, so adding one per row counts players rather than events.
  for (const auto& [uid, day] : f.active) {
    ++per_day[day];
    auto [it, fresh] = first_day.emplace(uid, day);
    // The query sets no order, so a later day may come first and the earliest has to be kept by
    // comparison.
    if (!fresh) it->second = std::min(it->second, day);
    seen.emplace(uid, day);
  }
  nlohmann::json players = nlohmann::json::array();
  // Walks the calendar rather than the map, so days without players appear as 0 and the chart has
  // no gaps. With today 20000 and days 30 it runs from 19971 to 20000, today included.
  for (std::int64_t d = today - days + 1; d <= today; ++d) {
    auto it = per_day.find(d);
    // The day goes out as the Unix time of its midnight UTC, which the script turns into a date.
    players.push_back({{"day", d * DAY}, {"players", it == per_day.end() ? 0 : it->second}});
  }

  nlohmann::json retention = nlohmann::json::array();
  for (int n : {1, 7, 30}) {
    std::int64_t cohort = 0, returned = 0;
    for (const auto& [uid, first] : first_day) {
      // For n = 7, a player first seen on day 100 is left out while today is 106 and joins the
      // cohort when today is 107. That last day is still running then, so the rate can rise until
      // it ends.
      if (first + n > today) continue;  // too new to have come back on that day
      ++cohort;
      // Only the exact day counts: a player first seen on day 100 who returns on days 106 and 108
      // but not on 107 has not returned for n = 7.
      if (seen.count({uid, first + n})) ++returned;
    }
    // Rebuilds the event name used as key in Facts, for instance D7Retention for n = 7.
    std::string event = "D" + std::to_string(n) + "Retention";
    retention.push_back({{"day", n},
                         {"cohort", cohort},
                         {"returned", returned},
                         {"rate", cohort > 0 ? static_cast<double>(returned) / cohort : 0.0},
                         {"reported", f.reported.count(event) ? f.reported[event] : 0}});
  }

  // The steps come from the fixed list, not from the map, so the funnel keeps its order and shows
  // a step nobody reached as 0.
  nlohmann::json funnel = nlohmann::json::array();
  for (const char* step : TUTORIAL_STEPS)
    funnel.push_back({{"step", step}, {"players", f.tutorial.count(step) ? f.tutorial[step] : 0}});
  funnel.push_back({{"step", "Finished"}, {"players", f.tutorial_finished}});

  // Modes in the game's order, levels by number.
  auto level_number = [](const std::string& p) {
    // Levels are stored as text, and comparing them as text would put 10 before 2. stoi throws on
    // text that does not begin with a number or does not fit an int; such a level becomes 0 and
    // sorts with level 0.
    try {
      return std::stoi(p);
    } catch (...) {
      return 0;
    }
  };
  std::sort(f.races.begin(), f.races.end(), [&](const auto& a, const auto& b) {
    auto mode_index = [](const std::string& m) {
      // The position in MODES is the sort key: TimeTrial gives 1 and Bonus 4. A name not in the
      // list gives the array's length and so comes last.
      return std::find(std::begin(MODES), std::end(MODES), m) - std::begin(MODES);
    };
    if (std::get<0>(a) != std::get<0>(b))
      return mode_index(std::get<0>(a)) < mode_index(std::get<0>(b));
    return level_number(std::get<1>(a)) < level_number(std::get<1>(b));
  });
  nlohmann::json races = nlohmann::json::array();
  for (const auto& [mode, level, count] : f.races)
    races.push_back({{"mode", mode}, {"level", level_number(level)}, {"races", count}});

  // The total counts every player with at least one event, not just those within the days of the
  // chart.
  return {{"generated", now},
          {"players_per_day", players},
          {"players_total", static_cast<std::int64_t>(first_day.size())},
          {"retention", retention},
          {"tutorial_funnel", funnel},
          {"races", races},
          {"requests", metrics.Summary(uptime_seconds)},
          {"uptime_seconds", uptime_seconds}};
}

// The text is built on the first call and lives as long as the program, so callers may keep the
// reference. The element ids are the ones the script looks up, and the script tag stands after
// those elements so that they exist when it runs. The charts stay hidden until the figures have
// arrived.
const std::string& AdminReport::Page() {
  static const std::string page = R"HTML(<!DOCTYPE html>
<html lang="en"><head><meta charset="utf-8">
<meta name="viewport" content="width=device-width, initial-scale=1">
<title>Vantrel operators</title>
<style>
body{font-family:DejaVu Sans,sans-serif;background:#141a2b;color:#dfe4f4;margin:0;padding:24px}
h1{color:#f9c21a;margin:0 0 4px}h2{color:#f9c21a;font-size:18px;margin:0 0 8px}
#status{color:#9aa3bf;margin-bottom:16px}#status.refused{color:#ff8a7a;font-size:18px}
.grid{display:grid;grid-template-columns:repeat(auto-fit,minmax(440px,1fr));gap:16px}
section{background:#1e2742;border:2px solid #f9c21a;border-radius:12px;padding:14px}
svg text{fill:#dfe4f4;font-size:11px}table{border-collapse:collapse;width:100%;font-size:13px}
td,th{padding:3px 6px;text-align:right}th{color:#9aa3bf}td:first-child,th:first-child{text-align:left}
</style></head><body>
<h1>Vantrel operators</h1><div id="status">Loading the figures...</div>
<div class="grid" id="charts" hidden>
<section><h2>Players per day</h2><svg id="players" width="420" height="200"></svg></section>
<section><h2>Retention</h2><svg id="retention" width="420" height="200"></svg></section>
<section><h2>Tutorial funnel</h2><svg id="funnel" width="420" height="200"></svg></section>
<section><h2>Races by mode and level</h2><svg id="races" width="420" height="200"></svg></section>
<section><h2>Requests by route</h2><table id="requests"></table></section>
</div>
<script src="/admin/app.js"></script>
</body></html>
)HTML";
  return page;
}

// The script takes the token from the address fragment, sends it as a Bearer header and passes the
// JSON to show; a refused or failed request ends in refuse. In a chart 200 high the tallest bar is
// 150, so a value of 5 beside a largest of 10 gives 75. The largest value is taken as at least 1,
// which keeps a chart of zeros from dividing by zero. Above 31 bars the texts are left out, so the
// default 30 days still have them.
const std::string& AdminReport::Script() {
  static const std::string script = R"JS('use strict';
const SVG = 'http://www.w3.org/2000/svg';
function el(name, attrs, text) {
  const e = document.createElementNS(SVG, name);
  for (const k in attrs) e.setAttribute(k, attrs[k]);
  if (text !== undefined) e.textContent = text;
  return e;
}
// A bar chart: one bar per item, its value written above it and its label below.
function bars(id, items, label, value, format) {
  const svg = document.getElementById(id);
  const w = +svg.getAttribute('width'), h = +svg.getAttribute('height');
  const top = Math.max(1, ...items.map(value));
  const slot = Math.min(70, (w - 20) / Math.max(1, items.length));
  items.forEach((item, i) => {
    const v = value(item), bh = (h - 50) * v / top;
    const x = 10 + i * slot;
    svg.appendChild(el('rect', {x: x + slot * 0.15, y: h - 25 - bh, width: slot * 0.7,
                                height: bh, fill: '#f9c21a', 'data-value': v,
                                'class': 'bar'}));
    if (items.length <= 31) {
      svg.appendChild(el('text', {x: x + slot / 2, y: h - 30 - bh, 'text-anchor': 'middle',
                                  'class': 'value'}, format ? format(v) : v));
      svg.appendChild(el('text', {x: x + slot / 2, y: h - 10, 'text-anchor': 'middle',
                                  'class': 'label'}, label(item, i)));
    }
  });
}
function show(report) {
  document.getElementById('status').textContent = report.players_total + ' players; ' +
      'figures of ' + new Date(report.generated * 1000).toISOString().slice(0, 16) + ' UTC';
  document.getElementById('charts').hidden = false;
  const days = report.players_per_day;
  bars('players', days, (d, i) => (i % 5 === 0 || i === days.length - 1) ?
       new Date(d.day * 1000).toISOString().slice(5, 10) : '', d => d.players);
  bars('retention', report.retention, r => 'D' + r.day + ' (' + r.returned + '/' + r.cohort + ')',
       r => Math.round(r.rate * 100), v => v + '%');
  bars('funnel', report.tutorial_funnel, s => s.step, s => s.players);
  bars('races', report.races, r => r.mode.replace(/[a-z]/g, '') + r.level, r => r.races);
  const table = document.getElementById('requests');
  table.appendChild(Object.assign(document.createElement('tr'), {innerHTML:
      '<th>route</th><th>requests</th><th>per s</th><th>errors</th><th>mean ms</th><th>p95 ms</th>'}));
  for (const r of report.requests) {
    const tr = document.createElement('tr');
    tr.className = 'route';
    for (const v of [r.route, r.requests, r.per_second.toFixed(2), r.errors, r.mean_ms.toFixed(1),
                     r.p95_ms.toFixed(1)]) {
      tr.appendChild(Object.assign(document.createElement('td'), {textContent: String(v)}));
    }
    table.appendChild(tr);
  }
}
function refuse(text) {
  const s = document.getElementById('status');
  s.textContent = text;
  s.className = 'refused';
}
const match = /(?:^#|&)token=([^&]*)/.exec(location.hash);
if (!match) {
  refuse('Operators only: open this page as /admin#token=YOUR_OPERATOR_TOKEN');
} else {
  fetch('/admin/report', {headers: {Authorization: 'Bearer ' + decodeURIComponent(match[1])}})
      .then(r => r.ok ? r.json() : Promise.reject(r.status))
      .then(show)
      .catch(status => refuse(status === 401 || status === 403 ?
          'Refused: that is not the operators\' token.' : 'The figures could not be read (' + status + ').'));
}
)JS";
  return script;
}

}  // namespace vantrel::server
