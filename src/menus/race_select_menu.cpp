/*
 * Builds the opening menu in code and turns its buttons into scene loads, preference changes and
 * opened web pages. Create makes the widgets, hands the menu to their click handlers and keeps
 * pointers to the texts that change later; Start then decides whether the privacy panel shows and
 * fills those texts. Both kinds of race go through BeginStart, write their choice into the shared
 * GameData and only then load the scene. The switches write to the preference store and call
 * Refresh, which reads the captions back from it. Update polls the keyboard and keeps the online
 * caption current.
 */
#include "menus/race_select_menu.h"

#include <string>

#include "maps/level_map.h"
#include "online/server_data.h"
#include "platform/app.h"
#include "platform/game_object.h"
#include "platform/input/input.h"
#include "platform/reflection/component_registry.h"
#include "platform/settings.h"
#include "platform/system_services.h"
#include "platform/ui/canvas.h"
#include "platform/ui/controls.h"
#include "platform/ui/graphic.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/text.h"
#include "shell/game_data.h"
#include "shell/game_settings.h"
#include "shell/preference_keys.h"

namespace vantrel {

namespace {

constexpr Color kGold{0.96f, 0.72f, 0.0f, 1.0f};
// Update writes one of these two captions to the online button every frame, so a caption set
// anywhere else lasts no longer than the next frame.
constexpr const char* ONLINE_TEXT = "Race online";
constexpr const char* OFFLINE_TEXT = "Race online: offline";

// Both anchors sit on the same point, which makes size_delta the full size of the box instead of
// an addition to a stretched one. The position is an offset from that point, with y growing
// upwards.
RectTransform& Place(GameObject& o, Vec2 anchor, Vec2 position, Vec2 size) {
  auto& rt = o.AddComponent<RectTransform>();
  rt.anchor_min = rt.anchor_max = anchor;
  rt.anchored_position = position;
  rt.size_delta = size;
  return rt;
}

// The outline grows with the font: size 72 gets an outline of 4. A caller that wants another look
// changes the returned Text, as the title and the privacy text do.
Text& Label(GameObject& parent, const char* name, const std::string& text, float size, Vec2 anchor,
            Vec2 position, Vec2 box) {
  GameObject& o = parent.CreateChild(name);
  Place(o, anchor, position, box);
  auto& t = o.AddComponent<Text>();
  t.text = text;
  t.font_size = size;
  t.outline_width = size / 18.0f;
  return t;
}

// Returns the caption's Text, not the button, so callers can recolour it or keep it for later
// changes. The caption is stretched over the button and its font follows the height: a button 120
// high gets size 50.4.
Text& MakeButton(GameObject& parent, const char* name, const std::string& text, Vec2 position,
                 Vec2 size, std::function<void()> action) {
  GameObject& o = parent.CreateChild(name);
  Place(o, {0.5f, 0.5f}, position, size);
  auto& image = o.AddComponent<UIImage>();
  image.sprite = "UI/panel";
  image.type = UIImage::Type::Sliced;
  auto& button = o.AddComponent<Button>();
  button.listeners.push_back(std::move(action));
  GameObject& label = o.CreateChild("Text");
  label.AddComponent<RectTransform>().Stretch();
  auto& t = label.AddComponent<Text>();
  t.text = text;
  t.font_size = size.y * 0.42f;
  return t;
}

// The buttons hold a reference to the menu, which lives on the same root as this panel. The
// cover's name is what Start searches for, so the two have to change together.
void BuildPrivacyPanel(GameObject& root, RaceSelectMenu& menu) {
  GameObject& cover = root.CreateChild("PrivacyPolicyAgree");
  cover.AddComponent<RectTransform>().Stretch();
  // Takes every touch, so nothing behind it can be pressed.
  cover.AddComponent<UIImage>().color = {0.0f, 0.0f, 0.0f, 0.6f};
  GameObject& panel = cover.CreateChild("Panel");
  Place(panel, {0.5f, 0.5f}, {0, 0}, {1240, 700});
  auto& image = panel.AddComponent<UIImage>();
  image.sprite = "UI/panel";
  image.type = UIImage::Type::Sliced;
  Label(panel, "Title", "Privacy and terms", 72, {0.5f, 1}, {0, -90}, {1100, 100}).color = kGold;
  Text& body = Label(panel, "Text",
                     "Vantrel keeps your runs, ghosts and progress on our servers so that you can "
                     "race other players. Please read our privacy policy and terms of service, "
                     "and accept them to play.",
                     38, {0.5f, 0.5f}, {0, 40}, {1080, 260});
  body.outline_width = 0;
  body.wrap = true;
  MakeButton(panel, "PrivacyPolicy", "Privacy policy", {-300, -170}, {480, 100},
             [&menu] { menu.PrivacyPolicyPrivacyPolicyButtonClicked(); });
  MakeButton(panel, "TermsOfService", "Terms of service", {300, -170}, {480, 100},
             [&menu] { menu.TermsOfServiceButtonClicked(); });
  MakeButton(panel, "Agree", "Accept", {0, -290}, {420, 100}, [&menu] {
    menu.PrivacyPolicyAgreeButtonClicked();
  }).color = kGold;
  // Built hidden; Start shows it when the stored acceptance is still 0.
  cover.SetActive(false);
}

}  // namespace

// Fills the _wallet, _online, _sound and _music pointers, which stay null on a menu that was added
// as a bare component. The wallet and switch captions start empty and get their text from Refresh
// in Start.
RaceSelectMenu& RaceSelectMenu::Create(GameObject& scene_root) {
  GameObject& root = scene_root.CreateChild("RaceSelectMenu");
  auto& canvas = root.AddComponent<Canvas>();
  canvas.reference_resolution = {1920, 1080};
  auto& menu = root.AddComponent<RaceSelectMenu>();

  GameObject& backdrop = root.CreateChild("Backdrop");
  backdrop.AddComponent<RectTransform>().Stretch();
  backdrop.AddComponent<UIImage>().color = Color::Bytes(28, 42, 74);
  GameObject& band = root.CreateChild("Band");
  auto& band_rect = band.AddComponent<RectTransform>();
  band_rect.anchor_min = {0, 0};
  // The anchors span the full width and the lowest 42% of the height; a zero size_delta then keeps
  // the band exactly on them at whatever size the canvas has.
  band_rect.anchor_max = {1, 0.42f};
  band_rect.size_delta = {0, 0};
  band.AddComponent<UIImage>().color = Color::Bytes(20, 30, 54);

  Text& title = Label(root, "Title", "Vantrel", 150, {0.5f, 1}, {0, -150}, {1400, 190});
  title.color = kGold;
  title.outline_width = 8;
  Label(root, "Tagline", "Throw the rope. Swing. Fly. Beat the ghosts.", 44, {0.5f, 1}, {0, -265},
        {1600, 70});
  menu._wallet = &Label(root, "Wallet", "", 40, {0.5f, 1}, {0, -340}, {1600, 60});

  // The column runs down from the centre in steps of 140: online at 100, levels 2 and 3 at -40 and
  // -180, the switches at -305 and Quit at -425. One more entry in LEVELS would push Quit to -565,
  // past the lower edge at -540 of the 1080-high reference canvas.
  float y = 100.0f;
  menu._online =
      &MakeButton(root, "Online", ONLINE_TEXT, {0, y}, {720, 120}, [&menu] { menu.PlayOnline(); });
  menu._online->color = kGold;
  y -= 140.0f;
  for (int level : LEVELS) {
    // The level is captured by value because the loop variable is gone by the time the button is
    // pressed.
    MakeButton(root, ("Level" + std::to_string(level)).c_str(),
               "Time trial - Level " + std::to_string(level), {0, y}, {720, 120},
               [&menu, level] { menu.PlayLevel(level); });
    y -= 140.0f;
  }
  menu._sound =
      &MakeButton(root, "Sound", "", {-250, y + 15}, {420, 100}, [&menu] { menu.ToggleSound(); });
  menu._music =
      &MakeButton(root, "Music", "", {250, y + 15}, {420, 100}, [&menu] { menu.ToggleMusic(); });
  MakeButton(root, "Quit", "Quit", {0, y - 105}, {360, 90}, [&menu] { menu.Quit(); });
  Label(root, "Controls",
        "Arrows: swing, reel, walk and aim   Space: throw and let go   Esc: pause", 32, {0.5f, 0},
        {0, 40}, {1800, 50})
      .color = {1, 1, 1, 0.75f};
  BuildPrivacyPanel(root, menu);
  return menu;
}

// Reads everything from the preference store, so callers have to write their change before calling
// it. A null text is skipped.
void RaceSelectMenu::Refresh() {
  PreferenceStore& prefs = app().prefs();
  if (_wallet) {
    _wallet->text = prefs.GetString(PrefKeys::PLAYER_NAME) + "     Coins " +
                    GameData::IntToString(prefs.GetInt(PrefKeys::MONEY, 0), false) + "     Gems " +
                    GameData::IntToString(prefs.GetInt(PrefKeys::GEMS, 0), false);
  }
  // Only a stored 1 counts as on. The toggles make the same comparison with the same default,
  // which keeps the caption and the next press in agreement.
  bool sound = prefs.GetInt(PrefKeys::SOUND, PrefDefaults::SOUND) == 1;
  bool music = prefs.GetInt(PrefKeys::MUSIC, PrefDefaults::MUSIC) == 1;
  if (_sound) _sound->text = sound ? "Sound: on" : "Sound: off";
  if (_music) _music->text = music ? "Music: on" : "Music: off";
}

// Gate for both race buttons: null means there is no GameData, this menu has already started a
// race or a scene is loading, and the caller must then do nothing. Success sets _starting, which
// is not cleared again, so a caller that gets a pointer has to go on to LoadScene.
GameData* RaceSelectMenu::BeginStart() {
  GameData* game_data = GameData::game_data;
  if (!game_data || _starting || game_data->_loading_scene) return nullptr;
  _starting = true;
  // GameData outlives the single race, so a user map chosen earlier must not carry over into this
  // one.
  game_data->_user_map = false;
  return game_data;
}

void RaceSelectMenu::PlayLevel(int level) {
  GameData* game_data = BeginStart();
  if (!game_data) return;
  // Mode, level and boss flag are set before LoadScene, so the scene being loaded finds the
  // complete choice.
  game_data->_game_mode = GameData::GameMode::TimeTrial;
  game_data->_level = level;
  game_data->_boss_level = false;
  game_data->LoadScene("MainScene");
}

void RaceSelectMenu::PlayOnline() {
  GameData* game_data = BeginStart();
  if (!game_data) return;
  // The league's next rated level, while the catalogue has it; otherwise the first shipped one.
  game_data->ChooseNextLevel();
  if (!FindLevelFile(app().asset_roots(), game_data->_level)) {
    game_data->_level = LEVELS[0];
    // The boss flag belonged to the level just replaced, so it is cleared along with it.
    game_data->_boss_level = false;
  }
  game_data->_game_mode = GameData::GameMode::Multiplayer;
  game_data->LoadScene("MainScene");
}

void RaceSelectMenu::ToggleSound() {
  PreferenceStore& prefs = app().prefs();
  // A stored 1 becomes 0 and anything else becomes 1; with nothing stored yet, the default decides
  // which way the first press goes.
  prefs.SetInt(PrefKeys::SOUND, prefs.GetInt(PrefKeys::SOUND, PrefDefaults::SOUND) == 1 ? 0 : 1);
  if (GameData::game_data) GameData::game_data->UpdateSound();
  Refresh();
}

void RaceSelectMenu::ToggleMusic() {
  PreferenceStore& prefs = app().prefs();
  prefs.SetInt(PrefKeys::MUSIC, prefs.GetInt(PrefKeys::MUSIC, PrefDefaults::MUSIC) == 1 ? 0 : 1);
  Refresh();
}

void RaceSelectMenu::Quit() {
  app().Quit(0);
}

void RaceSelectMenu::PrivacyPolicyAgreeButtonClicked() {
  // What waits for the acceptance (a picture handed over) goes on from the game-wide object.
  app().prefs().SetInt(GameData::PRIVACY_POLICY_AGREED_STRING, 1);
  // The stored acceptance keeps the panel away on later starts; this only hides it for the current
  // one.
  if (_privacy) _privacy->SetActive(false);
}

void RaceSelectMenu::TermsOfServiceButtonClicked() {
  app().system().OpenURL(app().settings().Get(GameSettings::TERMS_URL));
}

void RaceSelectMenu::PrivacyPolicyPrivacyPolicyButtonClicked() {
  app().system().OpenURL(app().settings().Get(GameSettings::PRIVACY_POLICY_URL));
}

// The panel is looked up by name because Create keeps no pointer to it. A missing acceptance reads
// as 0 and shows the panel.
void RaceSelectMenu::Start() {
  _privacy = game_object().FindChild("PrivacyPolicyAgree");
  if (_privacy) {
    _privacy->SetActive(app().prefs().GetInt(GameData::PRIVACY_POLICY_AGREED_STRING, 0) == 0);
  }
  Refresh();
}

void RaceSelectMenu::Update() {
  // The backend's start may end at any moment after the menu opened.
  GameData* game_data = GameData::game_data;
  // Until GameData and its server data exist the game counts as online, so the offline caption
  // appears only once the backend has reported it.
  bool offline = game_data && game_data->_server_data && game_data->_server_data->_offline;
  if (_online) _online->text = offline ? OFFLINE_TEXT : ONLINE_TEXT;
  Input& input = app().input();
  bool confirm = input.GetKeyDown(Key::Space) || input.GetKeyDown(Key::Return);
  if (_privacy && _privacy->active_self()) {
    // Accept is the panel's default button for keyboards and controllers.
    if (confirm) PrivacyPolicyAgreeButtonClicked();
    // Leaving here keeps the key press that accepts the terms from also starting a race in the
    // same frame, and Escape does not quit while the panel is up.
    return;
  }
  if (confirm) PlayLevel(LEVELS[0]);
  if (input.GetKeyDown(Key::Escape)) Quit();
}

VANTREL_REGISTER_COMPONENT(RaceSelectMenu, [](auto& t) {
  t.Method("PlayLevel", &RaceSelectMenu::PlayLevel)
      .Method("PlayOnline", &RaceSelectMenu::PlayOnline)
      .Method("ToggleSound", &RaceSelectMenu::ToggleSound)
      .Method("ToggleMusic", &RaceSelectMenu::ToggleMusic)
      .Method("Quit", &RaceSelectMenu::Quit)
      .Method("PrivacyPolicyAgreeButtonClicked", &RaceSelectMenu::PrivacyPolicyAgreeButtonClicked)
      .Method("TermsOfServiceButtonClicked", &RaceSelectMenu::TermsOfServiceButtonClicked)
      .Method("PrivacyPolicyPrivacyPolicyButtonClicked",
              &RaceSelectMenu::PrivacyPolicyPrivacyPolicyButtonClicked);
});

}  // namespace vantrel
