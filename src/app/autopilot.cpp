#include "app/autopilot.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <memory>
#include <optional>
#include <random>
#include <set>
#include <sstream>
#include <tuple>
#include <vector>

#include "app/autopilot_checks.h"
#include "app/autopilot_race.h"
#include "platform/fork_snapshots.h"
#include "race/game_script.h"

namespace vantrel {

namespace {

using Clock = std::chrono::steady_clock;

// Steps a try is followed on with the hands off after its move, to see where its swing or its
// flight takes it.
constexpr int LOOK_STEPS = 30;
// Units a second assumed for the route still to go: progress counts for more than time.
constexpr float PACE = 4.0f;
constexpr int MAX_DEPTH = 400;
// Seconds a unit the rank charges for straying further than OFF_ROUTE_SLACK from the route's
// line: a pit that looks like a short cut is a dead end the beam would all fall into.
constexpr float OFF_ROUTE_COST = 0.3f;
constexpr float OFF_ROUTE_SLACK = 5.0f;
// Moves without STALL_HEADWAY units of progress after which the beam doubles, up to MAX_BEAM.
constexpr int STALL_MOVES = 8;
constexpr float STALL_HEADWAY = 1.5f;
constexpr int MAX_BEAM = 48;
constexpr float FIXED_STEP = 1.0f / 60.0f;
// Seconds slower than the best finish a line may be and still go on, when more runs are wanted.
constexpr float RUNS_SLACK = 6.0f;
// A copy plays a few hundred steps for an answer: one that takes this long is stuck.
constexpr auto COPY_TIMEOUT = std::chrono::seconds(20);

RaceKeys Keys(const std::string& text) {
  RaceKeys k;
  for (char c : text) {
    k.left_arrow |= c == 'L';
    k.right_arrow |= c == 'R';
    k.up_arrow |= c == 'U';
    k.down_arrow |= c == 'D';
    k.space |= c == 'X';
  }
  return k;
}

// A move's keys: "HOLD", or "HOLD/PRESS" when the rope button is pressed with more keys than
// itself (up with it throws straight up from the ground).
std::string Held(const std::string& move) {
  return move.substr(0, move.find('/'));
}

std::string Pressed(const std::string& move) {
  std::size_t slash = move.find('/');
  return slash == std::string::npos ? "X" : move.substr(slash + 1);
}

// The moves tried from a state: keys held, and for how many steps, before the rope button.
// They lean towards the goal's side (rooms of the endless run are crossed either way): on the
// rope, swings towards it with and without reeling, one away (a swing back for momentum),
// straight up and none; on the ground, walks towards it throwing ahead or straight up (under a
// roof too high to reach at a slant) and a step back. A goal straight above or below swings and
// walks both ways.
struct MoveSet {
  std::string keys;
  std::vector<int> counts;
};

std::vector<MoveSet> MovesFrom(const AutopilotRaceState& s, std::mt19937* jitter) {
  static const std::vector<int> swing{3, 8, 14, 20, 27, 35, 44, 54, 66, 80};
  static const std::vector<int> flight{1, 3, 6, 9, 13, 17, 22, 28, 35, 43};
  static const std::vector<int> walk{1, 6, 12, 20, 30, 42};
  auto shifted = [&](std::vector<int> counts) {
    if (!jitter) return counts;
    int offset = std::uniform_int_distribution<int>(0, 4)(*jitter);
    for (int& c : counts)
      c += offset;
    return counts;
  };
  const std::string ahead = s.heading < 0 ? "L" : "R";
  const std::string back = s.heading < 0 ? "R" : "L";
  using State = GameScript::State;
  auto state = static_cast<State>(s.state);
  if (state == State::Rope && !s.throwing) {
    std::vector<std::string> sets = {ahead, ahead + "U", ahead + "D", back, "U", "-"};
    if (s.heading == 0) sets = {"R", "RU", "L", "LU", "U", "-"};
    std::vector<MoveSet> out;
    for (const std::string& keys : sets)
      out.push_back({keys, shifted(swing)});
    return out;
  }
  if (state == State::Walking) {
    if (s.heading == 0) {
      return {{"R", shifted(walk)},
              {"R/UX", shifted(walk)},
              {"L", shifted(walk)},
              {"L/UX", shifted(walk)}};
    }
    return {{ahead, shifted(walk)}, {ahead + "/UX", shifted(walk)}, {back, {2}}};
  }
  // Flying, or a rope on its way: wait, then press.
  return {{"-", shifted(flight)}};
}

std::string CountsText(const std::vector<int>& counts) {
  std::string text;
  for (int c : counts)
    text += " " + std::to_string(c);
  return text;
}

// The answer of an evaluation: for each count, the state as the button is pressed and the
// state LOOK_STEPS later.
struct Tried {
  AutopilotRaceState pressed;
  AutopilotRaceState ahead;
};

// The work of a copy: "E MOVE C1 C2 ..." tries each count of holding the move's keys then the
// button (each in a throwaway copy), "M MOVE C" plays the keys for C steps and the button, and
// stays.
std::string CopyWork(AutopilotRace& race, const std::string& command) {
  std::istringstream in(command);
  std::string verb, move;
  in >> verb;
  if (verb == "S") {  // "S COUNT KEYS COUNT KEYS ...": a script's lines, then stays
    std::int64_t count = 0;
    std::string keys;
    while (in >> count >> keys)
      race.Play(count, Keys(keys));
    return PackState(race.State());
  }
  in >> move;
  RaceKeys keys = Keys(Held(move));
  RaceKeys button = Keys(Pressed(move));
  if (verb == "M") {
    int count = 0;
    in >> count;
    race.Play(count, keys);
    race.Play(1, button);
    return PackState(race.State());
  }
  std::string answer;
  int held = 0;
  int count = 0;
  while (in >> count) {
    race.Play(count - held, keys);
    held = count;
    std::optional<std::string> tried = ForkSnapshots::Peek([&race, &button] {
      race.Play(1, button);
      std::string out = PackState(race.State());
      race.Play(LOOK_STEPS, RaceKeys{});
      return out + PackState(race.State());
    });
    if (!tried || tried->size() != 2 * sizeof(AutopilotRaceState)) {
      AutopilotRaceState lost;
      lost.ended = 0;
      lost.to_go = 1e9f;
      tried = PackState(lost) + PackState(lost);
    }
    answer += *tried;
  }
  return answer;
}

float Estimate(const AutopilotRaceState& s) {
  if (s.ended && !s.left_room) return s.race_time;
  return static_cast<float>(s.steps) * FIXED_STEP + s.to_go / PACE +
         OFF_ROUTE_COST * std::max(0.0f, s.off_route - OFF_ROUTE_SLACK);
}

struct Line {
  int count;
  std::string keys;
};

// How many of the finishes are at least MIN_RUN_GAP apart from each other.
int ApartTimes(const std::vector<std::tuple<float, std::vector<Line>, int>>& finishes) {
  std::vector<float> times;
  for (const auto& f : finishes)
    times.push_back(std::get<0>(f));
  std::sort(times.begin(), times.end());
  int apart = 0;
  float last = -1e9f;
  for (float t : times) {
    if (t - last >= MIN_RUN_GAP) {
      ++apart;
      last = t;
    }
  }
  return apart;
}

struct Kept {
  int node = ForkSnapshots::ROOT;
  std::vector<Line> lines;
  AutopilotRaceState state;
  float score = 0.0f;
};

InputScript ScriptOf(const std::vector<Line>& lines) {
  InputScript script;
  for (const Line& l : lines)
    script.Append(l.count, Keys(l.keys));
  return script;
}

std::vector<Line> WithMove(std::vector<Line> lines, const std::string& move, int count) {
  lines.push_back({count, Held(move)});
  lines.push_back({1, Pressed(move)});
  return lines;
}

}  // namespace

AutopilotResult SolveLevel(const AutopilotOptions& options) {
  AutopilotResult result;
  auto started = Clock::now();
  auto deadline =
      started + std::chrono::milliseconds(static_cast<std::int64_t>(options.seconds * 1000.0));
  auto say = [&](const std::string& line) {
    if (options.progress) options.progress(line);
  };
  if (std::string fault = CheckLevelSource(options, &result.unreadable); !fault.empty()) {
    result.reason = fault;
    return result;
  }
  AutopilotRace race;
  std::string error;
  if (!race.Boot(options, &error)) {
    result.reason = "the level cannot be raced: " + error;
    result.unreadable = true;
    return result;
  }
  ForkSnapshots tree([&race](const std::string& command) { return CopyWork(race, command); },
                     COPY_TIMEOUT);
  int lost = 0;  // copies that crashed or hung: a search that lost many says so
  std::mt19937 noise(options.seed);
  std::mt19937* jitter = options.clumsiness > 0.0 ? &noise : nullptr;
  std::uniform_real_distribution<float> unit(0.0f, 1.0f);

  std::vector<Kept> beam{{ForkSnapshots::ROOT, {}, race.State(), Estimate(race.State())}};
  if (!options.start.lines().empty()) {
    // The given first moves, played in a copy of the fresh race, which stays as it was for the
    // check from the start below.
    std::string command = "S";
    std::vector<Line> first;
    for (const InputScript::Line& line : options.start.lines()) {
      std::string keys = InputScript::KeysText(line.keys);
      command += " " + std::to_string(line.count) + " " + keys;
      first.push_back({static_cast<int>(line.count), keys});
    }
    auto made = tree.Branch(ForkSnapshots::ROOT, command, &error);
    AutopilotRaceState s = made ? UnpackState(made->answer) : AutopilotRaceState{};
    if (!made || s.ended) {
      result.reason = made ? "the first moves given already finish the race"
                           : "the first moves given could not be played: " + error;
      return result;
    }
    beam = {{made->node, std::move(first), s, Estimate(s)}};
  }
  std::optional<std::tuple<float, std::vector<Line>, int>> best;    // time, script, coins
  std::vector<std::tuple<float, std::vector<Line>, int>> finishes;  // every one, for `runs`
  bool out_of_time = false;
  // A beam that makes no headway (a wall to get over, a pit to climb out of) widens until one
  // of its lines gets past, and narrows again after.
  int width = options.beam;
  float closest = beam.front().state.to_go;
  int stalled = 0;
  for (int depth = 0; depth < MAX_DEPTH && !beam.empty(); ++depth) {
    struct Candidate {
      std::size_t from;
      std::string keys;
      int count;
      Tried tried;
      float rank;
    };
    std::vector<Candidate> candidates;
    for (std::size_t b = 0; b < beam.size() && !out_of_time; ++b) {
      for (const MoveSet& set : MovesFrom(beam[b].state, jitter)) {
        if (Clock::now() > deadline) {
          out_of_time = true;
          break;
        }
        auto made = tree.Branch(beam[b].node, "E " + set.keys + CountsText(set.counts), &error);
        if (!made) {
          ++lost;
          say("a copy of the race was lost: " + error);
          continue;
        }
        tree.Release(made->node);
        for (std::size_t i = 0; i < set.counts.size(); ++i) {
          std::size_t at = i * 2 * sizeof(AutopilotRaceState);
          Tried t{UnpackState(made->answer, at),
                  UnpackState(made->answer, at + sizeof(AutopilotRaceState))};
          ++result.tries;
          // A room raced alone and left by a door is a line lost, finished or not (Estimate
          // charges the look ahead that leaves it).
          if (t.pressed.left_room) continue;
          float rank = std::min(Estimate(t.pressed), Estimate(t.ahead));
          if (t.pressed.ended || (t.ahead.ended && !t.ahead.left_room)) {
            const AutopilotRaceState& end = t.pressed.ended ? t.pressed : t.ahead;
            if (options.runs > 1) {
              finishes.emplace_back(end.race_time, WithMove(beam[b].lines, set.keys, set.counts[i]),
                                    end.coins);
            }
            if (!best || end.race_time < std::get<0>(*best)) {
              best.emplace(end.race_time, WithMove(beam[b].lines, set.keys, set.counts[i]),
                           end.coins);
            }
            continue;
          }
          if (jitter) rank += static_cast<float>(options.clumsiness) * unit(noise);
          candidates.push_back({b, set.keys, set.counts[i], t, rank});
        }
      }
    }
    if (out_of_time || (options.first_finish && best)) break;
    if (options.runs > 1 && ApartTimes(finishes) >= options.runs) break;
    std::sort(candidates.begin(), candidates.end(),
              [](const Candidate& a, const Candidate& b) { return a.rank < b.rank; });
    // The best tries go on, but first only a few from each line, so that one line's many
    // near-copies do not crowd out the others (a line that is stuck takes the beam with it).
    std::vector<Kept> next;
    std::set<std::tuple<int, int, int>> seen;
    std::vector<int> taken(beam.size(), 0);
    std::vector<bool> used(candidates.size(), false);
    int per_line = std::max(1, width / 3);
    for (int pass = 0; pass < 2; ++pass) {
      for (std::size_t i = 0; i < candidates.size(); ++i) {
        const Candidate& c = candidates[i];
        if (static_cast<int>(next.size()) >= width) break;
        // Lines that cannot beat the best finish stop, unless slower runs are wanted too.
        if (best && c.rank >= std::get<0>(*best) + (options.runs > 1 ? RUNS_SLACK : 0.0f)) break;
        if (used[i] || (pass == 0 && taken[c.from] >= per_line)) continue;
        used[i] = true;
        auto key = std::make_tuple(static_cast<int>(std::lround(c.tried.pressed.x)),
                                   static_cast<int>(std::lround(c.tried.pressed.y)),
                                   c.tried.pressed.state);
        if (!seen.insert(key).second) continue;
        const Kept& from = beam[c.from];
        auto made = tree.Branch(from.node, "M " + c.keys + " " + std::to_string(c.count), &error);
        if (!made) {
          ++lost;
          say("a copy of the race was lost: " + error);
          continue;
        }
        ++taken[c.from];
        AutopilotRaceState s = UnpackState(made->answer);
        next.push_back({made->node, WithMove(from.lines, c.keys, c.count), s, c.rank});
      }
    }
    for (const Kept& k : beam)
      tree.Release(k.node);
    beam = std::move(next);
    float nearest = closest;
    for (const Kept& k : beam)
      nearest = std::min(nearest, k.state.to_go);
    if (nearest < closest - STALL_HEADWAY) {
      closest = nearest;
      stalled = 0;
      width = options.beam;
    } else if (++stalled >= STALL_MOVES && width < MAX_BEAM) {
      stalled = 0;
      width = std::min(MAX_BEAM, width * 2);
      say("no headway: the beam widens to " + std::to_string(width));
    }
    if (!beam.empty()) {
      char line[160];
      std::snprintf(
          line, sizeof line, "move %d: best estimate %.2f s, %.1f to go at (%.0f, %.0f)%s",
          depth + 1, beam.front().score, beam.front().state.to_go, beam.front().state.x,
          beam.front().state.y,
          best ? (", finished in " + std::to_string(std::get<0>(*best)) + " s").c_str() : "");
      say(line);
    }
  }
  for (const Kept& k : beam)
    tree.Release(k.node);
  if (!best) {
    result.reason = out_of_time
                        ? "no finishing run found in " +
                              std::to_string(static_cast<int>(options.seconds)) + " s of search"
                        : "no move reaches the finish";
    if (lost > 0) result.reason += " (" + std::to_string(lost) + " copies of the race were lost)";
    return result;
  }
  // The script as a file plays it: checked from the start signal in a copy of the fresh race.
  auto replay = [&race](const InputScript& script) {
    std::optional<std::string> replayed = ForkSnapshots::Peek([&race, &script] {
      for (const InputScript::Line& line : script.lines())
        race.Play(line.count, line.keys);
      race.Play(LOOK_STEPS + 2, RaceKeys{});
      return PackState(race.State());
    });
    AutopilotRaceState end = replayed ? UnpackState(*replayed) : AutopilotRaceState{};
    return end.ended && end.in_step && !end.left_room ? std::optional(end) : std::nullopt;
  };
  InputScript script = ScriptOf(std::get<1>(*best));
  std::optional<AutopilotRaceState> end = replay(script);
  if (!end) {
    result.reason = "the finishing run did not repeat from the start";
    return result;
  }
  result.finishable = true;
  result.best_time = end->race_time;
  result.coins = end->coins;
  result.input = std::move(script);
  result.runs.push_back({result.input, result.best_time, result.coins});
  // The other finishes, slower ones, each at a time of its own.
  std::sort(finishes.begin(), finishes.end(),
            [](const auto& a, const auto& b) { return std::get<0>(a) < std::get<0>(b); });
  for (const auto& [time, lines, coins] : finishes) {
    if (static_cast<int>(result.runs.size()) >= options.runs) break;
    bool apart = std::all_of(result.runs.begin(), result.runs.end(), [&](const FinishingRun& r) {
      return std::fabs(r.race_time - time) >= MIN_RUN_GAP;
    });
    if (!apart) continue;
    InputScript other = ScriptOf(lines);
    if (std::optional<AutopilotRaceState> e = replay(other)) {
      result.runs.push_back({std::move(other), e->race_time, e->coins});
    }
  }
  return result;
}

ScriptReplay ReplayScript(const AutopilotOptions& level, const InputScript& script) {
  ScriptReplay out;
  AutopilotRace race;
  if (!race.Boot(level, &out.error)) return out;
  out.raced = true;
  for (const InputScript::Line& line : script.lines())
    race.Play(line.count, line.keys);
  race.Play(LOOK_STEPS * 20, RaceKeys{});
  AutopilotRaceState s = race.State();
  out.finished = s.ended;
  out.left_room = s.left_room;
  out.race_time = s.race_time;
  out.coins = s.coins;
  return out;
}

}  // namespace vantrel
