// The race finish: the finishing place, the ratings and rewards, the best run, the slow-motion
// flight onto the podium, the result board's count-up and the way back to the menu.
#include <algorithm>
#include <cmath>

#include "economy/gameplay_data.h"
#include "economy/loot_box_data.h"
#include "online/server_data.h"
#include "platform/ads/ad_service.h"
#include "platform/animation/animator.h"
#include "platform/app.h"
#include "platform/game_object.h"
#include "platform/log.h"
#include "platform/physics/rigid_body.h"
#include "platform/render/camera.h"
#include "platform/render/renderer.h"
#include "platform/render/text_label.h"
#include "platform/ui/canvas.h"
#include "platform/ui/graphic.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/text.h"
#include "race/camera_script.h"
#include "race/finish_math.h"
#include "race/game_script.h"
#include "race/joy_button_script.h"
#include "race/race_automation.h"
#include "race/race_boards.h"
#include "race/race_choice.h"
#include "replays/player_name_filter.h"
#include "replays/replay_recorder.h"
#include "replays/replays.h"
#include "shell/game_audio_script.h"
#include "shell/game_data.h"
#include "shell/preference_keys.h"

namespace vantrel {

namespace {

using Mode = GameData::GameMode;

// The result board's count-up, in seconds on the podium: the time counts up first, the coins and
// the team battle's score a little longer, and a touch moves on once everything has been read.
constexpr float TIME_COUNT_UP_SECONDS = 0.9f;
constexpr float COINS_COUNT_UP_SECONDS = 1.5f;
// This has to be longer than both count-ups. CountUpStep moves on to Waiting at this moment and is
// not called again, so a shorter wait would freeze the numbers halfway and skip the coin burst.
constexpr float TOUCH_TO_CONTINUE_AFTER_SECONDS = 3.0f;

// Points into the recorder's own data and owns nothing. It is null without GameData or a recorder,
// so callers test it first. A non-null result also proves that game_data is set.
ReplayData* RecordedRun() {
  GameData* g = GameData::game_data;
  return g && g->_replay_recorder ? &g->_replay_recorder->_replay_data : nullptr;
}

// Sets the object's canvas group and the graphics on the object itself. It does not walk through
// the children, which is why SetControlsAlpha names the joystick's handle separately.
void SetAlpha(GameObject* object, float alpha) {
  if (!object) return;
  if (auto* group = object->GetComponent<CanvasGroup>()) group->alpha = alpha;
  for (const auto& component : object->components()) {
    if (auto* graphic = dynamic_cast<Graphic*>(component.get())) graphic->alpha = alpha;
  }
}

}  // namespace

GameObject* GameScript::PodiumChild(const char* path) const {
  GameObject* board = CanvasChild("PodiumBoard/PodiumBoard");
  return board ? board->Find(path) : nullptr;
}

// A missing child or one without a Text is passed over in silence, so the result board may leave
// out any of these fields.
void GameScript::SetPodiumText(const char* path, const std::string& text) const {
  GameObject* o = PodiumChild(path);
  if (Text* t = o ? o->GetComponent<Text>() : nullptr) t->text = text;
}

void GameScript::SetControlsAlpha(float alpha) {
  _finish_controls_alpha = alpha;
  SetAlpha(CanvasChild("JoyButton"), alpha);
  SetAlpha(CanvasChild("JoyStick"), alpha);
  SetAlpha(CanvasChild("JoyStick/Handle"), alpha);
  if (_joy_button) _joy_button->_alpha = alpha;
}

// *Provisional loss at the start* of a rated race: leaving it keeps the last-place result.
void GameScript::TakeProvisionalRatingLoss() {
  PreferenceStore& prefs = app().prefs();
  // Cleared first because UpdateRating subtracts this value later. When there is no loss to take,
  // it has to be 0.
  _rating_removed = 0;
  // A win rate of 0 stands for last place. With 200 trophies and a change of -12, the store holds
  // 188 during the race and _rating_removed keeps -12, from which UpdateRating gets back to 188 +
  // 12 = 200.
  int b = GameplayData::GetRatingUpdate(prefs, 0.0f, BossRace());
  if (b < 0) {
    _rating_removed = b;
    prefs.SetInt(PrefKeys::RATING, prefs.GetInt(PrefKeys::RATING, 0) + b);
  }
  // The change is worked out even when the rating is frozen, but then it is not stored.
  // UpdateRating tests the same _dont_update_elo, so the flag has to keep its value from the start
  // of the race to its finish.
  _elo_rating_removed = GameData::GetEloRatingUpdate(prefs, 0.0f, _opponents_elo, _opponents);
  if (!(GameData::game_data && GameData::game_data->_dont_update_elo)) {
    prefs.SetInt(
        PrefKeys::ELO_RATING,
        prefs.GetInt(PrefKeys::ELO_RATING, PrefDefaults::ELO_RATING) + _elo_rating_removed);
  }
}

// *EndLevel*, once per race.
void GameScript::EndLevel() {
  GameData* game_data = GameData::game_data;
  PreferenceStore& prefs = app().prefs();
  Mode mode = CurrentMode();
  int level = CurrentLevel();
  // Everything below pays out or counts something, so a second call has to stop here.
  if (_game_ended) return;
  ShowCanvasChild("Pause", false);
  _game_ended = true;
  // The place comes first: the chest, the cheer, the ratings and the bonus below are all worked
  // out from it.
  _place = FinishedRace(game_data ? game_data->_player_name : std::string(), clock()._race_time);
  Log::Info("Finished level {} in {} ({} steps), place {}", level, clock()._race_time,
            clock()._race_time_frames, _place);
  // Without the animated picture the finish is kept as a still.
  if (!_gif_ring) StartRoutine(PrintScreen(), "PrintScreen");
  if (_route_script && _replays && _replays->AnyGhost()) {
    GameObject* label = CanvasChild("CurrentPlace");
    SetPlaceString(label ? label->GetComponent<Text>() : nullptr, _place);
  }
  // A win: the chest for the free slot in rated races.
  if (_place == 1 && game_data) {
    game_data->_last_round_win = true;
    // An index of -1 means that there is no slot for a chest, and the win then brings none.
    if (mode == Mode::Multiplayer && _loot_box_index != -1) {
      LootBoxData::GetNewLootBox(prefs, _loot_box_index);
      game_data->_new_lootbox_index = _loot_box_index;
    }
    // The mission counts rated wins while MISSION_DAY is set, and stops at MISSION_RACES however
    // many more are won.
    if (prefs.GetInt(PrefKeys::MISSION_DAY, 0) != 0 && mode == Mode::Multiplayer) {
      prefs.SetInt(PrefKeys::MISSION_STATE, std::min(prefs.GetInt(PrefKeys::MISSION_STATE, 0) + 1,
                                                     GameplayData::MISSION_RACES));
    }
  }
  // The crowd cheers a good finish.
  _race_finish_happy_cheer = finish_math::GoodFinish(_opponents, _place, mode == Mode::TimeTrial);
  // The flag behind this test also picks the crowd's sound in CrowdSound and the camera's path in
  // FinishFlightStep, so it has to be set before both.
  if (_race_finish_happy_cheer) {
    if (_particle_system) {
      _particle_system->SetActive(true);
      _particle_system->transform().set_position(_character_sprite->transform().position().xy());
      if (auto* animator = _particle_system->GetComponent<Animator>()) animator->Play("Play");
    }
    if (GameObject* animation = CanvasChild("FinishAnimation")) {
      animation->SetActive(true);
      if (auto* animator = animation->GetComponent<Animator>()) {
        animator->SetTrigger("FinishAnimation");
      }
    }
  }
  CrowdSound();
  // The ratings are settled before SaveBestRun, because UpdateRating writes them into the recorded
  // run that is then saved.
  UpdateRating();
  UpdateBonus();
  bool team_battle = mode == Mode::TeamBattle;
  if (team_battle && game_data) {
    _team_battle_score = GameplayData::TimeToScore(level, clock()._race_time);
    // The total takes the whole score at once. CountUpStep subtracts it again while the board
    // counts up.
    game_data->_team_battle_total_score += _team_battle_score;
  }
  if (GameObject* board = CanvasChild("PodiumBoard/PodiumBoard")) {
    if (GameObject* o = board->FindChild("TeamBattlePlaceBoard")) o->SetActive(team_battle);
    if (GameObject* o = board->FindChild("PlaceBoard")) o->SetActive(!team_battle);
  }
  SaveBestRun();
  EndLevelAnalytics();
  // On to the podium flight.
  ++_loop_state;
  // InitFinishRace reads the body's velocity to shape the flight, so the velocity may be cleared
  // only afterwards.
  InitFinishRace();
  rigid_body->set_velocity({});
}

// The run is the best of this rope on this level when it beats the stored one. The save goes
// through a temporary file, so a failed save keeps the earlier best run whole.
void GameScript::SaveBestRun() {
  GameData* game_data = GameData::game_data;
  ReplayData* run = RecordedRun();
  if (!run) return;
  // The time is written into the run before the test below, so the run carries it whether or not
  // it is saved as the best.
  run->_replay_time = clock()._race_time;
  // Compared with the best time of this rope, while the "NewRecord" sign in CountUpStep uses
  // _best_time. The two can give different answers for the same run.
  if (!ReplayRecorder::BeatsBestTime(clock()._race_time, _rope_best_time) || !IsSavingReplay() ||
      game_data->_fake_play) {
    return;
  }
  std::string path = Replays::BestReplayPath(CurrentLevel(), run->_rope_number);
  _best_run_save = game_data->StartRoutine(
      ReplayRecorder::SaveRun(game_data->_replay_recorder, std::move(path)), "SaveBestRun");
}

// Reports the finish and also updates the stored progress that goes with it. Without GameData
// neither happens.
void GameScript::EndLevelAnalytics() {
  GameData* game_data = GameData::game_data;
  if (!game_data) return;
  PreferenceStore& prefs = app().prefs();
  using Type = GameData::AnalyticsType;
  Mode mode = CurrentMode();
  int level = CurrentLevel();
  // The score is the race time in whole milliseconds: 12.5 seconds gives 12500.
  int score = static_cast<int>(clock()._race_time * 1000.0f);
  // Level 1 is the tutorial. Finishing it opens level 2, and the return keeps it out of the level
  // and multiplayer counts below.
  if (level == 1) {
    prefs.SetInt(PrefKeys::FINISHED_TUTORIAL, 1);
    if (prefs.HasKey(PrefKeys::INVITED_BY_ID)) prefs.SetInt(PrefKeys::INVITED_FINISHED_TUTORIAL, 1);
    prefs.SetInt(PrefKeys::LevelOpen(2), 1);
    game_data->AnalyticsEvent(Type::Complete, "TutorialStages", "Step5", score);
    game_data->AnalyticsEvent(Type::Complete, "TutorialFinished", "", "");
    return;
  }
  game_data->AnalyticsEvent(Type::Complete, GameData::ModeName(mode), std::to_string(level), score);
  if (_first_time_playing_level) {
    game_data->AnalyticsEvent(Type::Complete, "FirstLevelPlayComplete" + std::to_string(level), "",
                              "");
  }
  if (mode != Mode::Multiplayer) return;
  int games = prefs.GetInt(PrefKeys::MULTIPLAYER_GAMES_FINISHED, 0) + 1;
  prefs.SetInt(PrefKeys::MULTIPLAYER_GAMES_FINISHED, games);
  // The progress event is sent at the counts listed in TRACK_PROGRESS_GAMES, tested against the
  // number that includes this race.
  if (std::find(TRACK_PROGRESS_GAMES.begin(), TRACK_PROGRESS_GAMES.end(), games) !=
      TRACK_PROGRESS_GAMES.end()) {
    game_data->AnalyticsEvent(Type::Complete, "GameProgress", "GamesPlayed" + std::to_string(games),
                              "");
  }
  const char* tops[] = {"Top1", "Top2", "Top3"};
  // One event for each of the top three, complete if the place is at least that good. Second place
  // sends Fail for "Top1" and Complete for "Top2" and "Top3".
  for (int i = 0; i < 3; ++i) {
    game_data->AnalyticsEvent(_place < i + 2 ? Type::Complete : Type::Fail, "MultiplayerPlaceO",
                              tops[i], "");
  }
}

void GameScript::CrowdSound() {
  GameData* game_data = GameData::game_data;
  if (!game_data || !game_data->_audio_script) return;
  if (_race_finish_happy_cheer) {
    game_data->_audio_script->CrowdCheer();
  } else {
    game_data->_audio_script->CrowdAww();
  }
}

// *Trophies and hidden rating.* The provisional loss taken at the start is settled here: the
// change is worked out from the ratings the player had before the race, and the loss is given
// back, so a race moves each rating once.
void GameScript::UpdateRating() {
  GameData* game_data = GameData::game_data;
  PreferenceStore& prefs = app().prefs();
  ReplayData* run = RecordedRun();
  ShowCanvasChild("PodiumBoard/PodiumBoard/PlaceBoard/Rating", CurrentMode() == Mode::Multiplayer);
  _rating_change = _elo_rating_change = 0;
  // Outside the rated mode nothing changes, but the recorded run still carries the player's
  // present ratings.
  if (CurrentMode() != Mode::Multiplayer) {
    if (run) {
      run->_rating = prefs.GetInt(PrefKeys::RATING, 0);
      run->_elo_rating = prefs.GetInt(PrefKeys::ELO_RATING, PrefDefaults::ELO_RATING);
    }
    return;
  }
  float w = finish_math::WinRate(_opponents, _place);
  // The removed amount is negative or zero, so subtracting it gives the loss back. The league
  // below is then taken from the rating held before the race, not from the lowered one.
  int rating_before = prefs.GetInt(PrefKeys::RATING, 0) - _rating_removed;
  int c = 0;
  // The tutorial gives a flat 100 whatever the place. A race without opponents on another level
  // changes nothing.
  if (CurrentLevel() == 1) {
    c = 100;
  } else if (_opponents > 0) {
    c = GameplayData::GetRatingUpdate(w, GameData::GetLeague(rating_before), BossRace());
  }
  int rating = rating_before + c;
  // This replaces the lowered value from the start of the race. It is written before the league is
  // updated and the user's data is sent.
  prefs.SetInt(PrefKeys::RATING, rating);
  _rating_change = c;
  if (game_data) {
    game_data->UpdateLeague();
    if (game_data->_server_data) game_data->_server_data->UpdateUserData();
  }
  if (run) run->_rating = rating;
  SetPodiumText("PlaceBoard/Rating/RatingInput", finish_math::SignedText(c));
  // The hidden rating.
  bool dont_update = game_data && game_data->_dont_update_elo;
  int elo_now = prefs.GetInt(PrefKeys::ELO_RATING, PrefDefaults::ELO_RATING);
  // With the rating frozen no loss was stored, so there is none to give back. Otherwise, a player
  // who had 1000 and lost 15 at the start reads 985 here and gets back to 1000. A change of +10
  // then stores 1010, not 995.
  int elo_before = dont_update ? elo_now : elo_now - _elo_rating_removed;
  int e = _opponents > 0
              ? GameData::EloRatingUpdate(w, elo_before, _opponents_elo, GameData::ELO_K_FACTOR)
              : 0;
  int elo = elo_before + e;
  if (!dont_update) prefs.SetInt(PrefKeys::ELO_RATING, elo);
  _elo_rating_change = e;
  Log::Info("Elo rating: {} --> {}", elo_before, elo);
  // The run records the worked-out rating even when the flag kept it from being stored.
  if (run) run->_elo_rating = elo;
  prefs.SetInt(PrefKeys::ELO_RATING_GAMES, prefs.GetInt(PrefKeys::ELO_RATING_GAMES, 0) + 1);
}

// *Bonus coins*, in the rated mode only.
void GameScript::UpdateBonus() {
  if (CurrentMode() != Mode::Multiplayer) {
    ShowCanvasChild("PodiumBoard/PodiumBoard/PlaceBoard/Rating", false);
    return;
  }
  int multiplier = GameData::GetCoinMultiplier(app().prefs());
  // The tutorial pays as first of two, whatever the real place was.
  int a = CurrentLevel() == 1 ? GameplayData::BonusCoins(1, 2, multiplier)
                              : GameplayData::BonusCoins(_place, _opponents, multiplier);
  // The money bar is not refreshed yet. Its coins arrive with the burst in CountUpStep.
  AddMoney(a, false);
  _coins_bonus = a;
  SetPodiumText("PlaceBoard/Rating/BonusInput", "+" + std::to_string(a));
}

// *Start of the finish sequence.*
void GameScript::InitFinishRace() {
  // The motion the character carries into the flight.
  Vec2 v;
  float spin = 0.0f;
  // On the rope the speed and spin come from ConvertRopeVelocity, otherwise from the body. Both
  // are read before SetStateFlying below ends the rope state.
  if (state() == State::Rope) {
    auto [torque, velocity] = ConvertRopeVelocity();
    v = velocity;
    spin = 10.0f * torque;
  } else {
    v = rigid_body->velocity();
    spin = rigid_body->angular_velocity();
  }
  // Kept across the change of state and put back after it, so the flight starts at the angle the
  // character has now.
  float rotation = _character_physics->transform().rotation();
  SetStateFlying();
  _character_physics->transform().set_rotation(rotation);
  // Where the flight ends: the free place on the podium.
  Vec2 p = CharacterPosition();
  // Without a podium, or without a spot for this place, the flight ends where it begins.
  Vec2 target = p;
  if (_podium) {
    if (GameObject* place = _podium->FindChild("Place" + std::to_string(_place))) {
      target = place->transform().position().xy();
    }
  }
  // It lands upright.
  _lerp_3d = PolynomialLerp3D(p, target, v, {}, rotation, spin, SECONDS_UNTIL_PODIUM);
  // The camera flies along, from where it is now.
  Vec2 camera = _main_camera ? _main_camera->transform().position().xy() : p;
  float z0 = _camera_script ? _camera_script->_orthographic_size : CameraScript::CAMERA_MIN_ZOON;
  // The camera script's velocity is per step and the curve needs it per second. A move of 0.1 in a
  // step of 0.02 seconds becomes 5.
  Vec2 camera_velocity = _camera_script ? _camera_script->_velocity / DeltaTime() : Vec2{};
  _finish_race_camera_source = camera;
  _finish_race_camera_destination = p;
  _finish_race_start_zoom = z0;
  const float rest = SECONDS_UNTIL_PODIUM - ZOOM_SECONDS;
  // Two camera plans are prepared, and FinishFlightStep picks one. A good finish zooms in on the
  // character with this curve, holds, and then follows the curves ending in _2 to the podium. A
  // poor finish takes the curves ending in _3 straight there. This first curve starts at its own
  // average speed and ends at rest.
  _lerp_camera_zoom =
      PolynomialLerp((ZOOM_DEST - z0) / ZOOM_SECONDS, 0.0f, z0, ZOOM_DEST, ZOOM_SECONDS);
  // Worked out once and kept, so that LandOnPodium puts the camera on the same view the curves aim
  // for.
  _podium_view = PodiumFraming();
  const Vec2 rest_at = _podium_view.position;
  _lerp_camera_3d_2 = PolynomialLerp3D(p, rest_at, {}, {}, 0.0f, 0.0f, rest);
  _lerp_camera_zoom_2 = PolynomialLerp(0.0f, 0.0f, ZOOM_DEST, _podium_view.zoom, rest);
  // Starts with the camera's present position and speed, so the picture does not jerk when the
  // plain flight takes over.
  _lerp_camera_3d_3 =
      PolynomialLerp3D(camera, rest_at, camera_velocity, {}, 0.0f, 0.0f, SECONDS_UNTIL_PODIUM);
  _lerp_camera_zoom_3 = PolynomialLerp(0.0f, 0.0f, z0, _podium_view.zoom, SECONDS_UNTIL_PODIUM);
  // The controls are done with.
  if (_joy_button) _joy_button->set_enabled(false);
  SetControlsAlpha(1.0f);
  HideRopeDrawing();
  // A kinematic body is not moved by gravity or collisions, which would otherwise pull it about
  // while the curves drive the character.
  rigid_body->set_body_type(RigidBody::BodyType::Kinematic);
  _override_keys = _override_up = _override_down = _override_left = _override_right =
      _override_rope = false;
  // Slow motion starts at once. After a poor finish, FinishFlightStep puts the scale back to 1.
  app().time().time_scale = ZOOM_TIME_SCALE;
  // From here on the finish steers the camera with MoveTo, so the camera script must stop
  // following the player.
  if (_camera_script) _camera_script->_following_player = false;
  _finished_race = true;
  _finished_race_state = FinishState::Flight;
  // The flight is timed by the game clock, which the time scale slows. At a scale of 0.25, one
  // second of flight would last four seconds for the player.
  _state_start_time = app().time().time;
}

// Works out the camera's position and zoom for the end of the flight. It puts a box around the
// racers' places, finds the part of the screen that the interface leaves free, and has FramePodium
// fit one into the other.
finish_math::PodiumView GameScript::PodiumFraming() const {
  Vec2 podium = _podium ? _podium->transform().position().xy() : CharacterPosition();
  // The places' racers, from the foot of the steps below them to the names over their heads.
  constexpr float SIDE = 1.2f, BELOW = 3.5f, ABOVE = 1.4f;
  constexpr int PLACES = 6;  // the player and five ghosts
  Vec2 low = podium, high = podium;
  bool found = false;
  // Places the podium lacks are skipped. The first one found replaces both corners, so the
  // podium's own position does not stretch the box. If none is found, the box is built around that
  // position.
  for (int i = 1; _podium && i <= PLACES; ++i) {
    GameObject* place = _podium->FindChild("Place" + std::to_string(i));
    if (!place) continue;
    Vec2 at = place->transform().position().xy();
    low = found ? Vec2{std::min(low.x, at.x), std::min(low.y, at.y)} : at;
    high = found ? Vec2{std::max(high.x, at.x), std::max(high.y, at.y)} : at;
    found = true;
  }
  // Places spanning (0, 0) to (5, 2) give a box from (-1.2, -3.5) to (6.2, 3.4).
  low = low - Vec2{SIDE, BELOW};
  high = high + Vec2{SIDE, ABOVE};
  // What the interface leaves free: left of the result board, above "Touch to continue" and
  // below the list of finishers, with a small margin.
  constexpr float MARGIN = 0.02f;
  // The free area is held in fractions of the screen, from 0 at the lower left to 1 at the upper
  // right. Without a usable canvas or screen size it stays at 0.02 to 0.98 both ways.
  Vec2 free_min{MARGIN, MARGIN}, free_max{1.0f - MARGIN, 1.0f - MARGIN};
  const Canvas* canvas = _canvas ? _canvas->GetComponent<Canvas>() : nullptr;
  Renderer& renderer = app().renderer();
  Vec2 screen{static_cast<float>(renderer.screen_width()),
              static_cast<float>(renderer.screen_height())};
  if (canvas && canvas->scale_factor() > 0.0f && screen.x > 0.0f && screen.y > 0.0f) {
    Vec2 size = screen / canvas->scale_factor();  // the canvas in interface units
    // With a canvas 1600 units wide and the board's left edge at 1000, the free part ends at 0.625
    // - 0.02 = 0.605.
    free_max.x = PodiumBoardLeft(size.x) / size.x - MARGIN;
    free_min.y = TOUCH_TO_CONTINUE_TOP / size.y + MARGIN;
    GameObject* list = CanvasChild("PopupPlace");
    std::size_t lines = list ? list->child_count() : 0;
    // The lowest line that matters is the sixth, or the last one if the list is shorter. An empty
    // list gives null, which also keeps the index from dropping below zero.
    const RectTransform* last =
        lines > 0
            ? list->child(std::min<std::size_t>(PLACES, lines) - 1).GetComponent<RectTransform>()
            : nullptr;
    // A height of zero gives no usable edge, so the top margin stays. Otherwise the free area ends
    // just under the line's lower edge.
    if (last && last->rect().size.y > 0.0f) {
      free_max.y = last->to_screen().Apply(last->rect().min).y / screen.y - MARGIN;
    }
  }
  const Camera* camera = _main_camera ? _main_camera->GetComponent<Camera>() : nullptr;
  float aspect = camera ? camera->aspect() : 16.0f / 9.0f;
  return finish_math::FramePodium(low, high, free_min, free_max, aspect, PODIUM_ZOOM);
}

// *Finish sequence*, each drawn frame.
void GameScript::HandleFinishRace() {
  // Counted from the start of the present state. LandOnPodium and CountUpStep restart
  // _state_start_time when they change the state, so each stage begins near 0.
  float a = static_cast<float>(app().time().time - _state_start_time);
  if (_finished_race_state == FinishState::Flight) {
    if (a < SECONDS_UNTIL_PODIUM) {
      FinishFlightStep(a);
    } else {
      LandOnPodium();
    }
    return;
  }
  // Off the flight the character stays where the finish put it.
  _tutorial_kinematic = true;
  if (_finished_race_state == FinishState::CountUp) {
    CountUpStep(a);
  } else if (_finished_race_state == FinishState::Waiting) {
    // CountUpStep left the prompt at alpha 0. It fades in over one second and then stays at 1.
    SetAlpha(CanvasChild("PodiumBoard/TouchToContinue"), std::min(a, 1.0f));
  }
}

// The player's name over the character is world text: it follows the character onto the podium
// and fades in.
void GameScript::ShowFinishName(float alpha) {
  // Takes its position from the character's sprite, so callers move the sprite first. Otherwise
  // the name would trail one frame behind.
  GameObject* name_object =
      _player_name_label_object ? _player_name_label_object->FindChild("Name") : nullptr;
  TextLabel* name = name_object ? name_object->GetComponent<TextLabel>() : nullptr;
  if (_player_name_label_object) {
    _player_name_label_object->transform().set_position(
        _character_sprite->transform().position().xy());
  }
  _finish_name_alpha = alpha;
  if (name) {
    if (GameData* game_data = GameData::game_data) name->text = game_data->_player_name;
    name->color.a = alpha;
    name->outline_color.a = alpha;
  }
}

// `a` seconds of the game clock into the flight onto the podium.
void GameScript::FinishFlightStep(float a) {
  Time& time = app().time();
  _tutorial_kinematic = true;
  // During the flight only the sprite follows the curve. LandOnPodium brings the physics body to
  // the same spot at the end.
  _character_sprite->transform().set_position(_lerp_3d.Position(a));
  _character_sprite->transform().set_rotation(_lerp_3d.Rotation(a));
  float zoom = 0.0f;
  Vec2 camera;
  float controls_alpha = 0.0f;
  float name_alpha = 0.0f;
  // Marks the end of the close-up: the time spent zooming in plus the time spent holding still.
  const float held = ZOOM_SECONDS + ZOOM_STILL_SECONDS;
  if (!_race_finish_happy_cheer) {
    // A poor finish skips the close-up.
    zoom = _lerp_camera_zoom_3.Position(a);
    camera = _lerp_camera_3d_3.Position(a);
    time.time_scale = 1.0f;
    name_alpha = std::min(a / SECONDS_UNTIL_PODIUM, 1.0f);
  } else if (a < ZOOM_SECONDS) {
    zoom = _lerp_camera_zoom.Position(a);
    float span = ZOOM_DEST - _finish_race_start_zoom;
    // The camera moves in step with the zoom. Going from zoom 10 to 6, a zoom of 8 gives f = 0.5,
    // and the camera is halfway to the character. If the start zoom already equals ZOOM_DEST, f is
    // 1, which avoids dividing by zero.
    float f = span != 0.0f ? (zoom - _finish_race_start_zoom) / span : 1.0f;
    camera = _finish_race_camera_source +
             (_finish_race_camera_destination - _finish_race_camera_source) * f;
    time.time_scale = ZOOM_TIME_SCALE;
    // The controls fade out during the zoom. On the other two paths the alpha stays 0, so a poor
    // finish hides them on its first frame.
    controls_alpha = (ZOOM_SECONDS - a) / ZOOM_SECONDS;
  } else {
    // Stays at 0 while the close-up holds, which keeps the camera at the start of its second
    // curve. It begins to grow once the hold is over.
    float d = std::max(a - held, 0.0f);
    zoom = _lerp_camera_zoom_2.Position(d);
    camera = _lerp_camera_3d_2.Position(d);
    time.time_scale =
        finish_math::FlightTimeScale(a, ZOOM_SECONDS, ZOOM_STILL_SECONDS, SECONDS_UNTIL_PODIUM,
                                     ZOOM_TIME_SCALE, ZOOM_AFTER_STILL_TIME_SCALE);
    // The name starts to appear when the hold ends and is fully visible at the landing.
    name_alpha = d / (SECONDS_UNTIL_PODIUM - held);
  }
  if (_camera_script) {
    _camera_script->_orthographic_size = zoom;
    _camera_script->MoveTo(camera);
    // The background is placed from the camera, so this comes after the zoom and the move.
    _camera_script->UpdateBackgroundPosition();
  }
  SetControlsAlpha(controls_alpha);
  ShowFinishName(name_alpha);
  // The character is reported as flying while the curve drives it. LandOnPodium changes this to
  // walking.
  _override_state = true;
  _overrided_state = State::Flying;
}

// Ends the flight. The curves are read at exactly SECONDS_UNTIL_PODIUM, not at the time of the
// frame that ran past it, so the landing spot does not depend on the frame rate.
void GameScript::LandOnPodium() {
  Time& time = app().time();
  Vec2 landing = _lerp_3d.Position(SECONDS_UNTIL_PODIUM);
  float upright = _lerp_3d.Rotation(SECONDS_UNTIL_PODIUM);
  // The body and the sprite get the same position and angle, because the flight moved the sprite
  // alone.
  SetCharacterPosition(landing);
  _character_physics->transform().set_rotation(upright);
  _character_sprite->transform().set_position(landing);
  _character_sprite->transform().set_rotation(upright);
  _override_state = true;
  _overrided_state = State::Walking;
  rigid_body->set_velocity({});
  rigid_body->set_angular_velocity(0.0f);
  // The slow motion ends here, so the count-up runs at normal speed.
  time.time_scale = 1.0f;
  if (_camera_script) {
    _camera_script->_orthographic_size = _podium_view.zoom;
    _camera_script->MoveTo(_podium ? _podium_view.position : landing);
    _camera_script->UpdateBackgroundPosition();
  }
  SetControlsAlpha(0.0f);
  ShowFinishName(1.0f);
  ReachedPodium();
  _finished_race_state = FinishState::CountUp;
  // Restarts the clock for the count-up, which would otherwise begin with the length of the flight
  // already counted.
  _state_start_time = time.time;
  _podium_coins_fly = false;
}

// `a` seconds of the game clock into the result board's count-up.
void GameScript::CountUpStep(float a) {
  Time& time = app().time();
  GameData* game_data = GameData::game_data;
  // The time.
  if (a > TIME_COUNT_UP_SECONDS) {
    // Past the count-up the exact time is written, so the board does not stop at the last fraction
    // drawn.
    SetPodiumText("TimeBoard/TimeInput", GameData::TimeToText(clock()._race_time));
    GameObject* record = PodiumChild("TimeBoard/NewRecord");
    // The test for an inactive sign lets it pop up once, though this step runs on each frame.
    if (record && !record->active_self() &&
        ReplayRecorder::BeatsBestTime(clock()._race_time, _best_time)) {
      // Its animation plays the record's sound as it pops up.
      record->SetActive(true);
    }
  } else {
    // Shows the share of the time that has passed: 0.45 of 0.9 seconds is half, so a 30 second
    // race reads 15 seconds.
    SetPodiumText(
        "TimeBoard/TimeInput",
        GameData::TimeToText(std::min(a / TIME_COUNT_UP_SECONDS, 1.0f) * clock()._race_time));
  }
  // The coins, then their burst to the money bar.
  GameObject* rating = PodiumChild("PlaceBoard/Rating");
  bool rating_shown = rating && rating->active_self();
  // In modes without the rating board, the other branch writes to a hidden field, and there is no
  // burst or sound.
  if (a > COINS_COUNT_UP_SECONDS && rating_shown) {
    SetPodiumText("PlaceBoard/Rating/BonusInput", "+" + std::to_string(_coins_bonus));
    if (!_podium_coins_fly) {
      // Set before the launch so that later frames do not repeat the sound and the burst.
      _podium_coins_fly = true;
      if (game_data && game_data->_audio_script) game_data->_audio_script->Purchase();
      // The coins burst from the board's coin where the layout put it on screen.
      GameObject* icon = PodiumChild("PlaceBoard/Rating/CoinIcon");
      auto* rect = icon ? icon->GetComponent<RectTransform>() : nullptr;
      // The coins have been in the wallet since UpdateBonus, and this shows them arriving. Without
      // the icon they start from the screen's centre.
      FlyCoinsFromIconSpace(rect ? IconSpace(rect->ScreenCenter()) : Vec2{}, _coins_bonus);
    }
  } else {
    SetPodiumText(
        "PlaceBoard/Rating/BonusInput",
        "+" + std::to_string(finish_math::CountUp(a, COINS_COUNT_UP_SECONDS, _coins_bonus)));
  }
  // The team battle's score.
  int b = finish_math::CountUp(a, COINS_COUNT_UP_SECONDS, _team_battle_score);
  int total = game_data ? game_data->_team_battle_total_score : 0;
  SetPodiumText("TeamBattlePlaceBoard/ScoreInput", "+" + std::to_string(b));
  // The total already includes this race. With a total of 500 and a score of 120, the field counts
  // from 380 up to 500.
  SetPodiumText("TeamBattlePlaceBoard/TotalScoreInput",
                std::to_string(b + total - _team_battle_score));
  if (a > TOUCH_TO_CONTINUE_AFTER_SECONDS) {
    GameObject* touch = CanvasChild("PodiumBoard/TouchToContinue");
    if (touch) {
      touch->SetActive(true);
      // Switched on while invisible, so the fade in HandleFinishRace starts from nothing.
      SetAlpha(touch, 0.0f);
    }
    _finished_race_state = FinishState::Waiting;
    _state_start_time = time.time;
    // Told after the state has become Waiting, because TouchToContinue refuses a touch before
    // that.
    if (RaceAutomation* automation = RaceAutomation::Active()) {
      automation->TouchToContinueShown(*this);
    }
  }
}

// *On the podium.*
void GameScript::ReachedPodium() {
  GameData* game_data = GameData::game_data;
  Mode mode = CurrentMode();
  // This also hides the running race clock, since the board now shows the final time.
  _reached_podium = true;
  ShowCanvasChild("PodiumBoard/TouchToContinue", false);
  ShowCanvasChild("PodiumBoard", true);
  SetPodiumText("PlaceBoard/PlaceInput", PlaceText(std::clamp(_place, 1, 9)));
  SetPodiumText("TimeBoard/TimeInput", GameData::TimeToText(clock()._race_time));
  InitPreviewGif();
  if (GameObject* share = PodiumChild("TimeBoard/ShareButton")) {
    share->SetActive(CurrentLevel() != 1);
  }
  bool recording = _gif_ring != nullptr;
  if (GameObject* text = CanvasChild("PodiumBoard/ShareBoard/ShareButton/Text")) {
    if (Text* t = text->GetComponent<Text>()) t->text = recording ? "SHARE GIF" : "SHARE PIC";
  }
  // Without recording there is a picture only once the finish's still is taken.
  GameData* data = GameData::game_data;
  ShowCanvasChild("PodiumBoard/ShareBoard",
                  recording || (data && data->_screen_shot_texture != nullptr));
  // Without a stored best time, this race's own time stands in for it.
  SetPodiumText("TimeBoard/BestInput",
                GameData::TimeToText(_best_time > 0.0f ? _best_time : clock()._race_time));
  // The offer stands only while a video is there to watch.
  ShowCanvasChild("PodiumBoard/PodiumBoard/PrestigeBoost",
                  _coins_bonus > 0 && game_data && game_data->RewardAdLoaded());
  ShowCanvasChild("PodiumBoard/PodiumBoard/PrestigeBoost/Panel", false);
  // Uploads.
  if (!game_data) return;
  bool upload = false;
  // Which runs are uploaded depends on the mode. A rated run has to be a real one under an
  // accepted name. In the other two modes the run has to beat the player's earlier result.
  if (mode == Mode::Multiplayer) {
    upload = !game_data->_fake_play && PlayerNameOK();
  } else if (mode == Mode::ChallengeFriends) {
    float mine = game_data->_challenge_friend_current_score;
    // A score of 0 means there is none yet, so the first finish is uploaded whatever its time. The
    // team battle below treats 0 the same way, but also requires _team_battle_has_my_record.
    upload = mine == 0.0f || clock()._race_time < mine;
  } else if (mode == Mode::TeamBattle) {
    float mine = game_data->_team_battle_my_record_seconds;
    upload = game_data->_team_battle_has_my_record && (mine == 0.0f || mine > clock()._race_time);
  }
  if (upload) UploadReplay();
  // True on the last level of the battle: with three levels, at index 2. EndLevel has already
  // added this race, so the uploaded total is complete.
  if (mode == Mode::TeamBattle && game_data->_team_battle_level_index + 1 >=
                                      static_cast<int>(game_data->_team_battle_levels.size())) {
    game_data->UploadTeamBattleScore();
  }
}

bool GameScript::PlayerNameOK() const {
  GameData* game_data = GameData::game_data;
  return PlayerNameFilter::PlayerNameOK(game_data ? game_data->_player_name : std::string());
}

// *Continue*: a touch on the board once it has counted up.
void GameScript::TouchToContinue() {
  GameData* game_data = GameData::game_data;
  // Touches during the flight or the count-up do nothing. The flag set below lets a single touch
  // through, so a second one cannot advance the team battle twice.
  if (_finished_race_state != FinishState::Waiting || _left_for_menu || !game_data) return;
  // While the boost offer is open a touch beside its buttons is no answer to it.
  GameObject* offer = CanvasChild("PodiumBoard/PodiumBoard/PrestigeBoost/Panel");
  if (offer && offer->ActiveInHierarchy()) return;
  _left_for_menu = true;
  if (CurrentMode() == Mode::TeamBattle) {
    ++game_data->_team_battle_level_index;
    auto index = static_cast<std::size_t>(game_data->_team_battle_level_index);
    // While levels remain, the next one is set up and its race is loaded directly. After the last
    // one the code falls through to the menu.
    if (index < game_data->_team_battle_levels.size()) {
      game_data->_level = game_data->_team_battle_levels[index];
      game_data->_boss_level = false;
      game_data->_game_mode = Mode::TeamBattle;
      game_data->_user_map = false;
      game_data->LoadScene("MainScene");
      return;
    }
  }
  ExitToMenu();
}

// *Boost offer*: watching a rewarded ad doubles the race's bonus coins.
void GameScript::BoostButtonClicked() {
  GameData* game_data = GameData::game_data;
  if (game_data && game_data->_audio_script) game_data->_audio_script->Popup();
  if (GameObject* panel = CanvasChild("PodiumBoard/PodiumBoard/PrestigeBoost/Panel")) {
    panel->SetActive(true);
    if (auto* animator = panel->GetComponent<Animator>()) animator->SetTrigger("PopupDrop");
  }
}

// With the panel closed, TouchToContinue accepts touches on the board again.
void GameScript::BoostCancelButtonClicked() {
  GameData* game_data = GameData::game_data;
  if (game_data && game_data->_audio_script) game_data->_audio_script->Popup();
  ShowCanvasChild("PodiumBoard/PodiumBoard/PrestigeBoost/Panel", false);
}

void GameScript::BoostFreeButtonClicked() {
  GameData* game_data = GameData::game_data;
  if (!game_data || _left_for_menu) return;
  if (game_data->_audio_script) game_data->_audio_script->Popup();
  ShowCanvasChild("PodiumBoard/PodiumBoard/PrestigeBoost/Panel", false);
  // The reward is set before the ad is asked for. It equals the bonus UpdateBonus has already
  // paid, so a bonus of 50 comes to 100 in all.
  game_data->_reward_ad_gems = 0;
  game_data->_reward_ad_coins = _coins_bonus;
  // The video plays over the way back; the menu pays once it was watched to its end.
  Log::Info("Rewarded ad requested for {} coins", _coins_bonus);
  game_data->ShowRewardAd();
  // Blocks a second click here as well as a touch on the board while the scene changes.
  _left_for_menu = true;
  ExitToMenu();
}

// The common way out to the menu. It neither tests nor sets _left_for_menu, so callers that must
// leave just once look after that flag themselves.
void GameScript::ExitToMenu() {
  GameData* game_data = GameData::game_data;
  if (!game_data) return;
  _bannerView.reset();
  // Cleared for the next race. UpdateRating has to have read it by now.
  game_data->_dont_update_elo = false;
  UpdateSecondsPlayed();
  // Leaving during slow motion or with the time scale at 0 would otherwise carry that speed into
  // the menu.
  app().time().time_scale = 1.0f;
  game_data->LoadScene("MainMenuScene");
}

void GameScript::UpdateSecondsPlayed() {
  PreferenceStore& prefs = app().prefs();
  // Counts steps played, not time on the wall: 3000 steps of 0.02 seconds add 60. The cast drops
  // any part of a second.
  int seconds = prefs.GetInt(PrefKeys::SECONDS_PLAYED, 0) +
                static_cast<int>(DeltaTime() * static_cast<float>(clock()._frame_count));
  prefs.SetInt(PrefKeys::SECONDS_PLAYED, seconds);
  Log::Info("Total time played={}", seconds);
}

}  // namespace vantrel
