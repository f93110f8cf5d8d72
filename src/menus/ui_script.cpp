/*
 * Turns a text script into commands and plays them against the running game as finger, key and
 * text input. Parse checks the whole text before anything runs, so a malformed line stops the
 * script from starting. The runner's Render then calls Step for the current command, once a frame,
 * until it reports that it is finished. Step finds its targets through the ui_view functions,
 * which rebuild the list of visible objects on each call, so a command sees the interface as it is
 * at that moment. _frame, _wait_start and _last_rect belong to the current command and start
 * afresh with the next one.
 */
#include "menus/ui_script.h"

#include "menus/button_script.h"

#include <algorithm>
#include <cmath>
#include <iostream>
#include <sstream>

#include <nlohmann/json.hpp>

#include "menus/main_menu_script.h"
#include "platform/ads/ad_service.h"
#include "platform/app.h"
#include "platform/files.h"
#include "platform/game_object.h"
#include "platform/input/sdl_keys.h"
#include "platform/preference_store.h"
#include "platform/render/renderer.h"
#include "platform/scene.h"
#include "platform/scene_manager.h"
#include "platform/ui/canvas.h"
#include "platform/ui/graphic.h"
#include "platform/ui/selectable.h"
#include "platform/ui/text.h"
#include "platform/ui/ui_system.h"
#include "shell/game_data.h"

namespace vantrel {

namespace {

// A finger of its own, so the script never takes over a real finger or the mouse.
constexpr std::int64_t SCRIPT_FINGER = 7001;

// Splits on any whitespace, which includes the '\r' left by Windows line ends.
std::vector<std::string> Words(std::string_view line) {
  std::vector<std::string> words;
  std::istringstream in{std::string(line)};
  for (std::string w; in >> w;)
    words.push_back(w);
  return words;
}

// Accepts a whole word from 0 to 1000000. "12x" fails because stol uses 2 of its 3 characters; a
// word without digits or too large for a long makes stol throw, which also counts as failure. *out
// is written only on success.
bool ParseInt(const std::string& s, int* out) {
  if (s.empty()) return false;
  std::size_t used = 0;
  try {
    long v = std::stol(s, &used);
    if (used != s.size() || v < 0 || v > 1000000) return false;
    *out = static_cast<int>(v);
    return true;
  } catch (...) {
    return false;
  }
}

bool ParseSeconds(const std::string& s, double* out) {
  std::size_t used = 0;
  try {
    double v = std::stod(s, &used);
    // Written as !(v >= 0) so that NaN, which stod accepts as a word, is refused along with
    // negative numbers; infinity fails the upper limit.
    if (used != s.size() || !(v >= 0) || v > 86400) return false;
    *out = v;
    return true;
  } catch (...) {
    return false;
  }
}

// "X,Y" with numbers: a point of the reference screen.
bool ParsePoint(const std::string& s, Vec2* out) {
  auto comma = s.find(',');
  if (comma == std::string::npos) return false;
  try {
    std::size_t a = 0, b = 0;
    std::string xs = s.substr(0, comma), ys = s.substr(comma + 1);
    float x = std::stof(xs, &a);
    float y = std::stof(ys, &b);
    // Both halves must be used up entirely: "12,34,5" fails because stof stops at the second
    // comma. The finite check is needed because stof also reads "inf" and "nan".
    if (a != xs.size() || b != ys.size() || !std::isfinite(x) || !std::isfinite(y)) return false;
    *out = {x, y};
    return true;
  } catch (...) {
    return false;
  }
}

// The rest of the line after the command word, trimmed: names may hold spaces ("Sound: ON").
std::string Rest(std::string_view line, std::string_view word) {
  // word must occur in line, since the position isn't checked. Callers pass the line's first word,
  // so the first match is the command itself even if the name repeats it. Spaces inside the name
  // are kept as written, which joining the split words would lose.
  auto at = line.find(word);
  std::string_view rest = line.substr(at + word.size());
  auto first = rest.find_first_not_of(" \t");
  if (first == std::string_view::npos) return {};
  auto last = rest.find_last_not_of(" \t\r");
  return std::string(rest.substr(first, last - first + 1));
}

bool ShowsSomething(const GameObject& object, float group_alpha) {
  if (group_alpha <= 0.001f) return false;
  bool has_graphic = false;
  for (const auto& c : object.components()) {
    auto* g = dynamic_cast<const Graphic*>(c.get());
    if (!g) continue;
    has_graphic = true;
    if (g->IsActiveAndEnabled() && g->color.a * g->alpha > 0.001f) return true;
  }
  // An object without any graphic, such as a bare container or touch area, counts as shown. One
  // that has graphics needs at least one that is enabled and not transparent.
  return !has_graphic;
}

bool GroupsAllowTouch(const GameObject& object) {
  // Starts at the object itself and climbs to the root: a single enabled group that isn't
  // interactable, at any level, blocks everything under it.
  for (const GameObject* o = &object; o; o = o->parent()) {
    auto* group = o->GetComponent<CanvasGroup>();
    if (group && group->IsActiveAndEnabled() && !group->interactable) return false;
  }
  return true;
}

bool TakesTaps(const GameObject& object) {
  if (!GroupsAllowTouch(object)) return false;
  for (const auto& c : object.components()) {
    if (!c->IsActiveAndEnabled()) continue;
    if (auto* s = dynamic_cast<const Selectable*>(c.get())) {
      if (s->IsInteractable()) return true;
      // Goes on to the next component, so that a disabled control which is also a click handler
      // isn't accepted by the handler test below.
      continue;
    }
    // A greyed-out button of the game takes no taps.
    if (auto* b = dynamic_cast<const ButtonScript*>(c.get())) {
      if (b->_interactable) return true;
      continue;
    }
    if (dynamic_cast<const IPointerClickHandler*>(c.get())) return true;
  }
  return false;
}

// A plain rectangle drawn fully opaque (the scene change's fade): nothing behind it shows.
bool HidesWhatIsBehind(const GameObject& object, float group_alpha) {
  auto* image = object.GetComponent<UIImage>();
  // An image with a sprite is not counted, because its picture may have transparent parts that let
  // things behind show through.
  return image && image->IsActiveAndEnabled() && image->sprite.empty() &&
         !image->current_sprite() && image->color.a * image->alpha * group_alpha >= 0.99f;
}

std::string ShownText(const GameObject& object) {
  auto* t = object.GetComponent<Text>();
  return t && t->IsActiveAndEnabled() ? t->text : std::string();
}

// Whether the object, or an active text below it, reads `name`.
bool HoldsText(const GameObject& object, std::string_view name) {
  if (ShownText(object) == name) return true;
  for (std::size_t i = 0; i < object.child_count(); ++i) {
    const GameObject& child = object.child(i);
    // Stops at children that take taps themselves, so their text belongs to them. In a tappable
    // panel with an "OK" button inside, "OK" finds the button and not the panel.
    if (child.active_self() && !TakesTaps(child) && HoldsText(child, name)) return true;
  }
  return false;
}

}  // namespace

// Reads line by line and stops at the first bad one, returning no script at all. Each branch
// checks its own arguments, so Step can rely on the ranges set here.
std::optional<UiScript> UiScript::Parse(std::string_view text, std::string* error) {
  UiScript script;
  int number = 0;
  std::size_t start = 0;
  while (start <= text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(start, end - start);
    start = end + 1;
    ++number;
    // A '#' cuts the line wherever it stands, so a name or typed text can't contain one.
    if (auto hash = line.find('#'); hash != std::string_view::npos) line = line.substr(0, hash);
    std::vector<std::string> w = Words(line);
    if (w.empty()) {
      // The last line may lack a newline. Then end is the text's size, and the loop has to leave
      // here or at the bottom.
      if (end == text.size()) break;
      continue;
    }
    auto bad = [&](const std::string& why) {
      if (error) *error = "line " + std::to_string(number) + ": " + why;
      return std::nullopt;
    };
    UiCommand c;
    c.line = number;
    const std::string& verb = w[0];
    if (verb == "wait") {
      c.kind = UiCommand::Kind::Wait;
      if (w.size() != 2 || !ParseInt(w[1], &c.frames)) return bad("expected 'wait FRAMES'");
    } else if (verb == "wait-for") {
      c.kind = UiCommand::Kind::WaitFor;
      c.seconds = DEFAULT_WAIT_SECONDS;
      if (w.size() < 2) return bad("expected 'wait-for NAME [SECONDS]'");
      c.text = Rest(line, verb);
      double seconds = 0;
      // A last word that reads as a number is the time-out, unless it is the whole name.
      if (w.size() > 2 && ParseSeconds(w.back(), &seconds)) {
        // "wait-for Sound: ON 5" starts with the text "Sound: ON 5"; cutting the one character of
        // "5" and the space before it leaves "Sound: ON" and a limit of 5 seconds. "wait-for 5"
        // has only two words, so it waits for an object named "5".
        c.seconds = seconds;
        c.text = c.text.substr(0, c.text.size() - w.back().size());
        c.text.erase(c.text.find_last_not_of(" \t") + 1);
      }
    } else if (verb == "tap") {
      if (w.size() < 2) return bad("expected 'tap NAME' or 'tap X,Y'");
      Vec2 p;
      // Only a single argument can be a point: "tap 960,540" is a position, while "tap Sound: ON"
      // is a name.
      if (w.size() == 2 && ParsePoint(w[1], &p)) {
        c.kind = UiCommand::Kind::TapAt;
        c.from = p;
      } else {
        c.kind = UiCommand::Kind::Tap;
        c.text = Rest(line, verb);
      }
    } else if (verb == "drag") {
      c.kind = UiCommand::Kind::Drag;
      // At least one frame is required, because Step divides by the frame count to place the
      // finger.
      if (w.size() != 4 || !ParsePoint(w[1], &c.from) || !ParsePoint(w[2], &c.to) ||
          !ParseInt(w[3], &c.frames) || c.frames < 1) {
        return bad("expected 'drag X1,Y1 X2,Y2 FRAMES'");
      }
    } else if (verb == "key") {
      c.kind = UiCommand::Kind::Key;
      if (w.size() < 2 || w.size() > 3) return bad("expected 'key KEY [FRAMES]'");
      auto key = KeyFromName(w[1].c_str());
      if (!key) return bad("unknown key '" + w[1] + "' (Escape, Return, Space, Left, Right, ...)");
      c.key = *key;
      // Without a count the command keeps its default of 1 frame. Zero is refused because Step
      // queues the press on frame 0 and would never reach the release for it.
      if (w.size() == 3 && (!ParseInt(w[2], &c.frames) || c.frames < 1)) {
        return bad("expected 'key KEY [FRAMES]' with FRAMES 1 or more");
      }
    } else if (verb == "type") {
      c.kind = UiCommand::Kind::Type;
      c.text = Rest(line, verb);
      if (c.text.empty()) return bad("expected 'type TEXT'");
    } else if (verb == "screenshot" || verb == "dump" || verb == "prefs") {
      c.kind = verb == "screenshot" ? UiCommand::Kind::Screenshot
               : verb == "dump"     ? UiCommand::Kind::Dump
                                    : UiCommand::Kind::Prefs;
      c.text = Rest(line, verb);
      if (c.text.empty()) return bad("expected '" + verb + " FILE'");
    } else if (verb == "quit") {
      c.kind = UiCommand::Kind::Quit;
      if (w.size() != 1) return bad("'quit' takes nothing");
    } else {
      return bad("unknown command '" + verb + "'");
    }
    script._commands.push_back(std::move(c));
    if (end == text.size()) break;
  }
  return script;
}

std::optional<UiScript> UiScript::Load(const std::filesystem::path& file, std::string* error) {
  std::string read_error;
  auto text = Files::ReadAllBytes(file, &read_error);
  if (!text) {
    if (error) *error = "cannot read " + file.string() + ": " + read_error;
    return std::nullopt;
  }
  auto script = Parse(*text, error);
  if (!script && error) *error = file.string() + " " + *error;
  return script;
}

namespace ui_view {

// Works in two passes: the first collects elements that are active, not transparent and on the
// screen, with their rectangles; the second drops those hidden behind an opaque one. Without a
// UISystem the list is empty.
std::vector<Entry> VisibleObjects(App& app) {
  std::vector<Entry> out;
  auto* ui = app.FindSystem<UISystem>();
  if (!ui) return out;
  float sw = static_cast<float>(app.renderer().screen_width());
  float sh = static_cast<float>(app.renderer().screen_height());
  for (const UISystem::Element& e : ui->Elements()) {
    if (!e.object->ActiveInHierarchy() || !ShowsSomething(*e.object, e.alpha)) continue;
    // All four corners are transformed, because a rotated or mirrored element's minimum and
    // maximum corners needn't stay the extremes. The result is the upright box around them.
    Vec2 corners[4] = {
        e.rect.min, {e.rect.max().x, e.rect.min.y}, e.rect.max(), {e.rect.min.x, e.rect.max().y}};
    float x0 = 1e9f, y0 = 1e9f, x1 = -1e9f, y1 = -1e9f;
    for (Vec2 c : corners) {
      Vec2 s = e.to_screen.Apply(c);
      x0 = std::min(x0, s.x), x1 = std::max(x1, s.x);
      y0 = std::min(y0, s.y), y1 = std::max(y1, s.y);
    }
    // Cuts the box down to the visible part. An element scrolled wholly out of its clip ends up
    // with a negative width or height and is dropped by the test below.
    if (e.clip) {
      x0 = std::max(x0, e.clip->x), y0 = std::max(y0, e.clip->y);
      x1 = std::min(x1, e.clip->x + e.clip->w), y1 = std::min(y1, e.clip->y + e.clip->h);
    }
    // Off the screen, or nothing left of it.
    if (x1 - x0 < 0.5f || y1 - y0 < 0.5f || x1 <= 0 || y1 <= 0 || x0 >= sw || y0 >= sh) continue;
    Entry entry;
    entry.object = e.object;
    entry.covers = HidesWhatIsBehind(*e.object, e.alpha);
    entry.text = ShownText(*e.object);
    entry.interactable = e.blocks && TakesTaps(*e.object);
    entry.x = x0;
    // The layout's y grows upwards and an Entry's grows downwards, so the top edge y1 is measured
    // from the top of the screen: y1 = 1000 on a 1080 high screen gives 80.
    entry.y = sh - y1;
    entry.w = x1 - x0;
    entry.h = y1 - y0;
    // Taken from the whole rectangle rather than the clipped box, and left with y upwards, as
    // TopmostAt and the input queue expect it.
    entry.center = e.to_screen.Apply(e.rect.center());
    out.push_back(std::move(entry));
  }
  // What lies wholly under an opaque rectangle drawn later is not seen.
  std::vector<Entry> seen;
  for (std::size_t i = 0; i < out.size(); ++i) {
    const Entry& e = out[i];
    bool hidden = false;
    // The list runs back to front, so only later entries can cover this one, and an opaque
    // rectangle never hides itself. Half a pixel of slack absorbs rounding at the edges. Something
    // that sticks out further than that stays listed.
    for (std::size_t j = i + 1; j < out.size() && !hidden; ++j) {
      const Entry& c = out[j];
      hidden = c.covers && c.x <= e.x + 0.5f && c.y <= e.y + 0.5f &&
               c.x + c.w >= e.x + e.w - 0.5f && c.y + c.h >= e.y + e.h - 0.5f;
    }
    if (!hidden) seen.push_back(e);
  }
  return seen;
}

// Compares the object's name or its own text exactly. Unlike FindTapTarget it doesn't ask whether
// the object can be tapped or reached.
bool IsShown(App& app, std::string_view name) {
  for (const Entry& e : VisibleObjects(app)) {
    if (e.object->name() == name || e.text == name) return true;
  }
  return false;
}

std::optional<Entry> FindTapTarget(App& app, std::string_view name, std::string* why) {
  std::vector<Entry> all = VisibleObjects(app);
  auto* ui = app.FindSystem<UISystem>();
  std::string covered;
  // Walks from front to back, so of several objects with the same name the front-most reachable
  // one wins.
  for (auto it = all.rbegin(); it != all.rend(); ++it) {
    if (!it->interactable) continue;
    if (it->object->name() != name && !HoldsText(*it->object, name)) continue;
    GameObject* hit = ui ? ui->TopmostAt(it->center) : nullptr;
    // The hit may be a child, such as the label lying on a button, and still counts as reaching
    // the target. Any other object on top means this candidate is covered, and the search goes on
    // behind it.
    if (hit && (hit == it->object || hit->IsDescendantOf(*it->object))) return *it;
    // Keeps the blocker of the first, front-most candidate for the message; an empty value means
    // that no candidate matched at all.
    if (covered.empty()) covered = hit ? hit->Path() : std::string("nothing");
  }
  if (why) {
    *why = covered.empty()
               ? "no visible, interactable object named or showing '" + std::string(name) + "'"
               : "'" + std::string(name) + "' is covered by " + covered;
  }
  return std::nullopt;
}

nlohmann::json Dump(App& app) {
  using nlohmann::json;
  json out;
  Scene& scene = app.scenes().active_scene();
  out["scene"] = scene.name();
  json popups = json::array();
  if (GameObject* sub = scene.Find("SubMenus")) {
    for (std::size_t i = 0; i < sub->child_count(); ++i) {
      GameObject& p = sub->child(i);
      // The fade object sits among the menus but isn't a popup, so it is left out.
      if (p.active_self() && p.name() != "UIFade") popups.push_back(p.name());
    }
  }
  out["popups"] = popups;
  MainMenuScript* menu = MainMenuScript::_main_menu;
  out["panel"] = menu && menu->_current_panel ? json(menu->_current_panel->name()) : json(nullptr);
  // An ad in the way: the curtain while one loads (with its text), and the ad itself.
  json ad = nullptr;
  if (GameData* g = GameData::game_data) {
    GameObject* curtain = g->_interstitial_ad_transform;
    if (curtain && curtain->active_self()) {
      GameObject* line = curtain->FindChild("Text");
      Text* t = line ? line->GetComponent<Text>() : nullptr;
      // ad starts as null and turns into a JSON object at its first key, so the output has "ad":
      // null when neither the curtain nor an ad is showing.
      ad["curtain"] = t ? t->text : std::string();
    }
    if (g->_ad_service && g->_ad_service->IsShowingAd()) ad["showing"] = true;
  }
  out["ad"] = ad;
  json visible = json::array();
  for (const Entry& e : VisibleObjects(app)) {
    json o;
    o["name"] = e.object->name();
    o["path"] = e.object->Path();
    if (!e.text.empty()) o["text"] = e.text;
    o["interactable"] = e.interactable;
    o["rect"] = {std::lround(e.x), std::lround(e.y), std::lround(e.w), std::lround(e.h)};
    visible.push_back(std::move(o));
  }
  out["visible"] = std::move(visible);
  return out;
}

}  // namespace ui_view

UiScriptRunner::UiScriptRunner(UiScript script, std::string script_name)
    : _script(std::move(script)), _script_name(std::move(script_name)) {}

Vec2 UiScriptRunner::ToScreen(App& app, Vec2 reference) const {
  float w = static_cast<float>(app.renderer().screen_width());
  float h = static_cast<float>(app.renderer().screen_height());
  // Scales each axis separately and flips y. On a 1280x720 screen the point 960,270 becomes x =
  // 640 and y = 720 - 180 = 540.
  return {reference.x / UiScript::REFERENCE.x * w, h - reference.y / UiScript::REFERENCE.y * h};
}

void UiScriptRunner::Finger(App& app, InputEvent::Type type, Vec2 screen) {
  app.input().Queue(InputEvent::Finger(type, SCRIPT_FINGER, screen));
}

void UiScriptRunner::Fail(App& app, const UiCommand& c, const std::string& message) {
  _error = _script_name + " line " + std::to_string(c.line) + ": " + message;
  std::cerr << "vantrel: ui script " << _error << "\n";
  // Jumps past the last command so that done() holds and no further command starts. The command
  // reference stays valid, as the list itself isn't changed.
  _next = _script.commands().size();
  _busy = false;
  app.Quit(EXIT_FAILED);
}

void UiScriptRunner::Render(App& app) {
  if (!_started) {
    // After the first frame of the first scene.
    if (app.scenes().active_scene().name().empty()) return;
    _started = true;
    return;
  }
  // Commands that take no frame run one after another in the same frame.
  while (!app.quitting() && _next < _script.commands().size()) {
    const UiCommand& c = _script.commands()[_next];
    // Runs once as a command begins. A command that needs several frames skips this on later calls
    // and so keeps its frame count, start time and last rectangle.
    if (!_busy) {
      _busy = true;
      _have_last_rect = false;
      _frame = 0;
      _wait_start = app.time().unscaled_time;
    }
    bool finished = Step(app, c);
    if (!finished) {
      // Counted after Step, so a command sees _frame as 0 on its first call. Returning here leaves
      // the same command current for the next frame.
      ++_frame;
      return;
    }
    _busy = false;
    ++_next;
  }
  // Reached only when no command is waiting. After a failure quitting() keeps this from replacing
  // the failure's exit code with 0.
  if (!app.quitting() && done() && app.headless()) app.Quit(0);
}

bool UiScriptRunner::Step(App& app, const UiCommand& c) {
  using K = UiCommand::Kind;
  switch (c.kind) {
    case K::Wait:
      // "wait 3" is asked at frames 0, 1, 2 and 3 and finishes on the fourth call, three frames
      // after it began. "wait 0" finishes at once.
      return _frame >= c.frames;
    case K::WaitFor:
      // Looked up before the clock is checked, so a target that appears on the very frame the time
      // runs out still counts.
      if (ui_view::IsShown(app, c.text)) return true;
      if (app.time().unscaled_time - _wait_start >= c.seconds) {
        Fail(app, c,
             "timed out after " + std::to_string(c.seconds) + " s waiting for '" + c.text + "'");
      }
      return false;
    case K::Tap:
    case K::TapAt:
      // Frame 0 is the search for a target and the press, frame 1 the release, frame 2 the end.
      // While the search goes on, _frame is put back to -1 so that the next call is frame 0 again.
      if (_frame == 0) {
        if (c.kind == K::TapAt) {
          _tap_point = ToScreen(app, c.from);
        } else {
          std::string why;
          auto target = ui_view::FindTapTarget(app, c.text, &why);
          if (!target) {
            // A panel still fading in, a dialog popping up or a fade on the screen: a moment.
            if (app.time().unscaled_time - _wait_start < UiScript::TAP_WAIT_SECONDS) {
              _frame = -1;  // the runner counts this frame; the press comes on a later one
              return false;
            }
            Fail(app, c, why);
            return false;
          }
          // A button still growing or sliding in (a dialog popping up) is pressed once it
          // holds still, as a player's finger would.
          bool moved = !_have_last_rect || std::fabs(target->x - _last_rect[0]) > 0.5f ||
                       std::fabs(target->y - _last_rect[1]) > 0.5f ||
                       std::fabs(target->w - _last_rect[2]) > 0.5f ||
                       std::fabs(target->h - _last_rect[3]) > 0.5f;
          // The first sighting has nothing to compare with and counts as moved, so a tap by name
          // normally needs two looks at the same place. A target still moving when the time limit
          // is up is pressed where it is, without failing.
          _last_rect = {target->x, target->y, target->w, target->h};
          _have_last_rect = true;
          if (moved && app.time().unscaled_time - _wait_start < UiScript::TAP_WAIT_SECONDS) {
            _frame = -1;
            return false;
          }
          _tap_point = target->center;
        }
        Finger(app, InputEvent::Type::FingerDown, _tap_point);
        return false;
      }
      if (_frame == 1) {
        Finger(app, InputEvent::Type::FingerUp, _tap_point);
        return false;
      }
      return true;  // the release has reached the interface
    case K::Drag: {
      Vec2 a = ToScreen(app, c.from), b = ToScreen(app, c.to);
      if (_frame == 0) {
        Finger(app, InputEvent::Type::FingerDown, a);
      } else if (_frame <= c.frames) {
        // t runs from 1/FRAMES to 1, so the last move lands exactly on the end point. With 4
        // frames the finger goes down at frame 0, moves at 0.25, 0.5, 0.75 and 1, lifts at frame
        // 5, and the command ends at frame 6.
        float t = static_cast<float>(_frame) / static_cast<float>(c.frames);
        Finger(app, InputEvent::Type::FingerMove, a + (b - a) * t);
      } else if (_frame == c.frames + 1) {
        Finger(app, InputEvent::Type::FingerUp, b);
      } else {
        return true;
      }
      return false;
    }
    case K::Key:
      if (_frame == 0) {
        app.input().Queue(InputEvent::KeyDown(c.key));
        return false;
      }
      // A key held for 1 frame goes down at frame 0 and up at frame 1. The command ends one frame
      // later, so the release is taken in before the next command runs.
      if (_frame == c.frames) {
        app.input().Queue(InputEvent::KeyUp(c.key));
        return false;
      }
      return _frame > c.frames;
    case K::Type:
      if (_frame == 0) {
        app.input().Queue(InputEvent::TextTyped(c.text));
        return false;
      }
      // The extra frame lets the game receive the text before a following command, such as a dump,
      // looks at the result.
      return true;
    case K::Screenshot: {
      // A run that draws no frames draws this one for the picture, and reads it next frame.
      if (_frame == 0 && !app.renderer().draws_every_frame(app)) {
        app.renderer().DrawThisFrame();
        return false;
      }
      std::string error;
      auto image = app.renderer().ReadScreen(&error);
      if (!image || !Renderer::SavePng(*image, c.text, &error)) {
        Fail(app, c, "screenshot " + c.text + " not written: " + error);
        return false;
      }
      return true;
    }
    case K::Dump:
    case K::Prefs: {
      nlohmann::json j = c.kind == K::Dump ? ui_view::Dump(app) : app.prefs().ToJson();
      std::string error;
      // The replace handler puts a substitute character for invalid UTF-8; the default handler
      // would throw out of the frame loop instead.
      std::string text = j.dump(2, ' ', false, nlohmann::json::error_handler_t::replace) + "\n";
      if (!Files::WriteAllBytes(c.text, text, &error)) {
        Fail(app, c, "cannot write " + c.text + ": " + error);
        return false;
      }
      return true;
    }
    case K::Quit:
      app.Quit(0);
      return true;
  }
  return true;
}

}  // namespace vantrel
