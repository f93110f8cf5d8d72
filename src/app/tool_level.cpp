/*
 * Runs the autopilot's search on a level from the command line and reports whether it can be
 * finished. AddLevelCommands fills a CheckOptions, ReadLevel turns that into the search's
 * AutopilotOptions, and LevelCheck runs SolveLevel, writes the input files found and prints one
 * JSON object. Its result leaves through Finish as the exit code. The search starts only once the
 * level argument, the preferences and any starting run have been read.
 */
#include "app/tool_level.h"

#include <charconv>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/autopilot.h"
#include "platform/files.h"

namespace vantrel {
namespace {

// The raw values of the command line. The initial values here double as the defaults shown in the
// help wherever an option captures its default, so changing one changes both.
struct CheckOptions {
  std::string level;
  std::string out;
  double seconds = 60.0;
  int beam = 6;
  std::uint32_t seed = 1;
  double clumsiness = 0.0;
  bool first = false;
  std::vector<std::string> prefs;
  int runs = 1;             // finishing runs written: OUT, then OUT-2, OUT-3, ... slower ones
  std::string start_from;   // an input file whose first part the runs start with
  double start_part = 0.5;  // that part, of its steps
  int endless_rooms = 0;    // an endless run on map LEVEL: pass this many rooms
  std::uint32_t course = 1;
  bool backward = false;  // a room of the endless run, from its exit to its entrance
};

// Carries the exit code out of the parser as an exception, even when it is 0. It never returns to
// the callback.
[[noreturn]] void Finish(int code) {
  throw CLI::RuntimeError(code);
}

// The size test must come first: for a shorter text the unsigned subtraction would wrap round and
// compare would throw.
bool EndsWith(const std::string& s, const std::string& end) {
  return s.size() >= end.size() && s.compare(s.size() - end.size(), end.size(), end) == 0;
}

// The level and the player of a search from the command line: a catalogue number, a Tiled file
// or a map picture, and KEY=NUMBER preferences. False (with the message printed) on a bad one.
bool ReadLevel(const CheckOptions& o, AutopilotOptions* a, nlohmann::ordered_json* out,
               std::string* stem) {
  // Copied field by field, as the search has its own option type; a new search option has to be
  // added in both structures and here.
  a->seconds = o.seconds;
  a->beam = o.beam;
  a->seed = o.seed;
  a->clumsiness = o.clumsiness;
  a->first_finish = o.first;
  a->runs = o.runs;
  a->endless_rooms = o.endless_rooms;
  a->course_seed = o.course;
  a->backward = o.backward;
  for (const std::string& pref : o.prefs) {
    std::size_t eq = pref.find('=');
    int value = 0;
    const char* end = pref.data() + pref.size();
    bool read = false;
    // The key may not be empty, so '=2' is refused. In 'CurrentRope=2' the sign is at index 11 and
    // the number is read from index 12.
    if (eq != std::string::npos && eq > 0) {
      auto [at, ec] = std::from_chars(pref.data() + eq + 1, end, value);
      // Reading must reach the end of the text, so 'CurrentRope=2x' fails, as do a missing number
      // and one too large for int.
      read = ec == std::errc() && at == end;
    }
    if (!read) {
      std::cerr << "--pref " << pref << ": expected KEY=NUMBER\n";
      return false;
    }
    // A key given twice keeps its last value.
    a->prefs[pref.substr(0, eq)] = value;
  }
  if (!o.start_from.empty()) {
    std::string error;
    std::optional<InputScript> run = InputScript::Load(o.start_from, &error);
    if (!run) {
      std::cerr << "--start-from: " << error << "\n";
      return false;
    }
    // The part is a share of steps, not of lines, so the steps of the whole run are summed first.
    std::int64_t total = 0;
    for (const InputScript::Line& line : run->lines())
      total += line.count;
    // The cast drops the fraction: half of 101 steps is 50.
    auto part = static_cast<std::int64_t>(static_cast<double>(total) * o.start_part);
    std::int64_t played = 0;
    for (const InputScript::Line& line : run->lines()) {
      // Lines are taken whole or not at all. With lines of 30, 40 and 30 steps and a part of 0.5
      // the limit is 50; the first line fits, the second would reach 70, so the start is 30 steps
      // long.
      if (played + line.count > part) break;
      a->start.Append(line.count, line.keys);
      played += line.count;
    }
  }
  int number = 0;
  auto [end, ec] = std::from_chars(o.level.data(), o.level.data() + o.level.size(), number);
  // Only a text that is a number from end to end is a catalogue level. '12' is one, while '12.tmj'
  // stops at the dot and is taken as a file, as is a number too large for int.
  if (ec == std::errc() && end == o.level.data() + o.level.size()) {
    a->level = number;
    (*out)["level"] = number;
    *stem = "level" + o.level;
  } else {
    // The ending decides how the file is read: a PNG is a map picture and other names count as
    // Tiled files. The stem, 'cave' for maps/cave.tmj, later names the input file.
    std::filesystem::path file(o.level);
    if (EndsWith(o.level, ".png") || EndsWith(o.level, ".PNG")) {
      a->map_file = file;
    } else {
      a->level_file = file;
    }
    (*out)["level"] = o.level;
    *stem = file.stem().string();
  }
  return true;
}

// Returns 0 for a finishable level, 1 for one without a finishing run, and 2 when the arguments or
// the level cannot be read or an input file cannot be written.
int LevelCheck(const CheckOptions& o) {
  AutopilotOptions a;
  nlohmann::ordered_json out;
  std::string stem;
  if (!ReadLevel(o, &a, &out, &stem)) return 2;
  // Progress goes to stderr, which leaves stdout to the one JSON object for a program that reads
  // it.
  a.progress = [](const std::string& line) { std::cerr << line << "\n"; };
  AutopilotResult r = SolveLevel(a);
  // Without --out the name comes from the stem and lands in the current folder: level 12 gives
  // level12-input.txt.
  std::filesystem::path input(o.out.empty() ? stem + "-input.txt" : o.out);
  out["finishable"] = r.finishable;
  out["best_time"] = r.finishable ? r.best_time : 0.0f;
  // Set to null before the runs are written, so the key is present even when there is no run. The
  // ordered JSON keeps keys in the order they were first set.
  out["input"] = nullptr;
  out["coins"] = r.coins;
  out["tries"] = r.tries;
  if (r.finishable) {
    // OUT for the best run; OUT-2.txt, OUT-3.txt, ... (beside it) for the slower ones.
    nlohmann::ordered_json others = nlohmann::ordered_json::array();
    for (std::size_t i = 0; i < r.runs.size(); ++i) {
      std::filesystem::path file = input;
      // Each name is built from the first one: level12-input.txt is followed by
      // level12-input-2.txt for i = 1.
      if (i > 0) {
        file.replace_filename(input.stem().string() + "-" + std::to_string(i + 1) +
                              input.extension().string());
      }
      std::string error;
      // The player's preferences go in the first line too: a run with an upgraded rope repeats
      // only with that rope (the ghosts' recording reads them back).
      std::string with;
      // Gives ' with CurrentRope=2' for one preference, adds further ones after a blank, and stays
      // empty when there are none.
      for (const std::string& pref : o.prefs)
        with += (with.empty() ? " with " : " ") + pref;
      std::string text = "# " + stem + " finished in " + std::to_string(r.runs[i].race_time) +
                         " s; found by vantrel-tool level check" + with + "\n" +
                         r.runs[i].input.Text();
      // A failed write ends the command at once. The result is turned to not finishable with a
      // reason, although the search did find a run; files written before it stay on disk.
      if (!Files::WriteAllBytes(file, text, &error)) {
        out["finishable"] = false;
        out["reason"] = "cannot write the input file: " + error;
        std::cout << out.dump() << "\n";
        return 2;
      }
      if (i == 0) {
        out["input"] = std::filesystem::absolute(file).string();
      } else {
        others.push_back({{"input", std::filesystem::absolute(file).string()},
                          {"best_time", r.runs[i].race_time},
                          {"coins", r.runs[i].coins}});
      }
    }
    // Present only when more than one run was asked for, and then an empty list if the search
    // found just one.
    if (o.runs > 1) out["other_runs"] = others;
  } else {
    out["reason"] = r.reason;
  }
  std::cout << out.dump() << "\n";
  // Tested before finishable, so that a level that could not be read gives 2 and is not mistaken
  // for one that cannot be finished.
  if (r.unreadable) return 2;
  return r.finishable ? 0 : 1;
}

}  // namespace

void AddLevelCommands(CLI::App& cli) {
  CLI::App* level = cli.add_subcommand("level", "Catalogue levels and the level makers' tools");
  level->require_subcommand(1);
  // The options are bound to the fields of this object and the callback shares its ownership, so
  // it lives on after this function returns.
  auto o = std::make_shared<CheckOptions>();
  CLI::App* check = level->add_subcommand(
      "check",
      "Prove a level finishable: the autopilot searches for an input file that finishes it and "
      "prints the result as one JSON object (exit code 0 finishable, 1 not, 2 unreadable)");
  check->add_option("LEVEL", o->level, "A catalogue level number, a Tiled file or a map picture")
      ->required();
  check->add_option("--out", o->out, "Where the input file goes (default LEVEL-input.txt)");
  check->add_option("--seconds", o->seconds, "The search's budget of real time")
      ->capture_default_str()
      ->check(CLI::PositiveNumber);
  check->add_option("--beam", o->beam, "Tries kept at each move (wider: slower, better)")
      ->capture_default_str()
      ->check(CLI::Range(1, 64));
  check->add_option("--seed", o->seed, "Seeds the variety of a clumsy search")
      ->capture_default_str();
  check
      ->add_option("--clumsiness", o->clumsiness,
                   "Seconds of noise in how the search ranks its tries: a ghost's slower, "
                   "untidier line (0: the plain search)")
      ->capture_default_str()
      ->check(CLI::NonNegativeNumber);
  check
      ->add_option("--runs", o->runs,
                   "Finishing runs to write: OUT, then slower ones on other lines as OUT-2, "
                   "OUT-3, ...")
      ->capture_default_str()
      ->check(CLI::Range(1, 50));
  check->add_flag("--first", o->first, "Stop at the first finishing run instead of the fastest");
  check
      ->add_option("--start-from", o->start_from,
                   "An input file (with the same --pref): every run starts with its first part, "
                   "then finds its own line")
      ->check(CLI::ExistingFile);
  check
      ->add_option("--start-part", o->start_part,
                   "How much of --start-from's steps the runs start with")
      ->capture_default_str()
      ->check(CLI::Range(0.0, 1.0));
  // The range applies only to a value that is given. Without the option the field stays 0, which
  // is outside the range and stands for an ordinary race.
  check
      ->add_option("--endless-rooms", o->endless_rooms,
                   "An endless run on endless map LEVEL instead: a run that passes this many "
                   "rooms of the course --course")
      ->check(CLI::Range(1, 1000));
  check->add_option("--course", o->course, "The endless run's course (its --seed in the game)")
      ->capture_default_str();
  check->add_flag("--backward", o->backward,
                  "LEVEL is a room of the endless run (assets/levels/blocks/blockN.tmj): race it "
                  "from its exit to its entrance");
  check->add_option("--pref", o->prefs,
                    "KEY=NUMBER: a preference of the player before the race (CurrentRope=2)");
  // Runs only after every option has been checked and stored, so LevelCheck can count on the
  // ranges above.
  check->callback([o] { Finish(LevelCheck(*o)); });
}

}  // namespace vantrel
