#include "app/tool_level.h"

#include <charconv>
#include <iostream>
#include <memory>
#include <string>

#include <nlohmann/json.hpp>

#include "app/autopilot.h"
#include "platform/files.h"

namespace vantrel {
namespace {

struct CheckOptions {
  std::string level;
  std::string out;
  double seconds = 60.0;
  int beam = 6;
};

[[noreturn]] void Finish(int code) {
  throw CLI::RuntimeError(code);
}

bool EndsWith(const std::string& s, const std::string& end) {
  return s.size() >= end.size() && s.compare(s.size() - end.size(), end.size(), end) == 0;
}

int LevelCheck(const CheckOptions& o) {
  AutopilotOptions a;
  a.seconds = o.seconds;
  a.beam = o.beam;
  nlohmann::ordered_json out;
  int number = 0;
  auto [end, ec] = std::from_chars(o.level.data(), o.level.data() + o.level.size(), number);
  std::string stem;
  if (ec == std::errc() && end == o.level.data() + o.level.size()) {
    a.level = number;
    out["level"] = number;
    stem = "level" + o.level;
  } else {
    std::filesystem::path file(o.level);
    if (EndsWith(o.level, ".png") || EndsWith(o.level, ".PNG")) {
      a.map_file = file;
    } else {
      a.level_file = file;
    }
    out["level"] = o.level;
    stem = file.stem().string();
  }
  a.progress = [](const std::string& line) { std::cerr << line << "\n"; };
  AutopilotResult r = SolveLevel(a);
  std::filesystem::path input(o.out.empty() ? stem + "-input.txt" : o.out);
  out["finishable"] = r.finishable;
  out["best_time"] = r.finishable ? r.best_time : 0.0f;
  out["input"] = nullptr;
  out["coins"] = r.coins;
  out["tries"] = r.tries;
  if (r.finishable) {
    std::string error;
    std::string text = "# " + stem + " finished in " + std::to_string(r.best_time) +
                       " s; found by vantrel-tool level check\n" + r.input.Text();
    if (!Files::WriteAllBytes(input, text, &error)) {
      out["finishable"] = false;
      out["reason"] = "cannot write the input file: " + error;
      std::cout << out.dump() << "\n";
      return 2;
    }
    out["input"] = std::filesystem::absolute(input).string();
  } else {
    out["reason"] = r.reason;
  }
  std::cout << out.dump() << "\n";
  if (r.unreadable) return 2;
  return r.finishable ? 0 : 1;
}

}  // namespace

void AddLevelCommands(CLI::App& cli) {
  CLI::App* level = cli.add_subcommand("level", "Catalogue levels and the level makers' tools");
  level->require_subcommand(1);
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
  check->callback([o] { Finish(LevelCheck(*o)); });
}

}  // namespace vantrel
