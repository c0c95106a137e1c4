/*
 * Turns the saved level index into a playable scene. BuildCareer reads that level's info, lays the
 * meadow under the sky it names, puts the chosen car at its start and hands over to AddCareerFlow.
 * That function makes the objects that run a level and ties them to the PauseMenu and
 * UiManagerGame it finds in the scene, so it must come after kit::AddPlay. Both functions derive
 * the index from the same stored value, which keeps the start, the sky and the title on one level.
 */
#include "content/scenes/career.h"

#include <algorithm>
#include <string>
#include <vector>

#include "content/levels/career_levels.h"
#include "content/player/driver_seat.h"
#include "content/scenes/scene_kit.h"
#include "content/ui/career_screens.h"
#include "engine/core/format.h"
#include "engine/core/log.h"
#include "engine/run/runtime.h"
#include "engine/scene/scene.h"
#include "engine/scene/scene_object.h"
#include "engine/ui/text.h"
#include "game/flow/level_controller_script.h"
#include "game/flow/level_fail_controller.h"
#include "game/flow/level_finish_controller.h"
#include "game/flow/pause_menu.h"
#include "game/flow/player_data.h"
#include "game/flow/ui_manager_game.h"
#include "game/services/attribution_level_events.h"
#include "game/vehicle/car_controller.h"

namespace content {
namespace {

using engine::Color;
using engine::Quaternion;
using engine::Vector3;
using game::GroundType;

constexpr kit::Surface kSurfaces[] = {
    {GroundType::Asphalt, "Asphalt", 1.0f, 0.015f},
    {GroundType::Ground, "Grass", 0.7f, 0.06f},
    {GroundType::Dirt, "Dirt", 0.72f, 0.05f},
};

// One row of kSkies, found by the sky name in a level's info and then split between ApplyLook and
// AddSun.
struct Sky {
  const char* name;
  kit::Look look;
  Vector3 sunEuler;  // deg
  Color sunColor;
  float sunIntensity;
};

// Midday has to stay first: SkyNamed falls back on row 0, and its warning says midday.
constexpr Sky kSkies[] = {
    {"midday",
     {{0.22f, 0.47f, 0.86f, 1},
      {0.82f, 0.88f, 0.95f, 1},
      {0.42f, 0.48f, 0.40f, 1},
      {0.56f, 0.64f, 0.80f, 1},
      {0.52f, 0.55f, 0.50f, 1},
      {0.28f, 0.30f, 0.22f, 1},
      0.002f},
     {48, -30, 0},
     {1.0f, 0.97f, 0.9f, 1},
     1.1f},
    // Low warm sun from the east, long shadows, a pale sky.
    {"morning",
     {{0.36f, 0.55f, 0.82f, 1},
      {0.98f, 0.84f, 0.66f, 1},
      {0.40f, 0.42f, 0.36f, 1},
      {0.55f, 0.6f, 0.72f, 1},
      {0.6f, 0.52f, 0.44f, 1},
      {0.26f, 0.26f, 0.2f, 1},
      0.003f},
     {16, 70, 0},
     {1.0f, 0.86f, 0.66f, 1},
     0.95f},
    {"dusk",
     {{0.08f, 0.1f, 0.26f, 1},
      {0.82f, 0.44f, 0.26f, 1},
      {0.08f, 0.08f, 0.09f, 1},
      {0.18f, 0.18f, 0.28f, 1},
      {0.24f, 0.16f, 0.14f, 1},
      {0.06f, 0.06f, 0.06f, 1},
      0.003f},
     {7, -100, 0},
     {1.0f, 0.55f, 0.3f, 1},
     0.5f},
};

// The match is exact, case included. The reference points into kSkies, so it stays valid after the
// call.
const Sky& SkyNamed(const std::string& name) {
  for (const Sky& sky : kSkies)
    if (name == sky.name) return sky;
  engine::Log::Warning("career: no sky named \"{0}\"; using midday", name);
  return kSkies[0];
}

// The garage's car (saved "CarID") among the cars there are, the hatch first as in every scene.

}  // namespace

void AddCareerFlow(engine::Scene& s, bool isFree) {
  engine::Runtime& runtime = s.runtime();
  auto& controller = s.CreateObject("LevelController").AddComponent<game::LevelControllerScript>();
  controller.isFree = isFree;
  if (!isFree) controller.Levels = CareerLevels(runtime);
  s.CreateObject(game::LevelFinishController::kScriptHolder).AddComponent<game::LevelFailController>().isFree = isFree;
  auto& milestones = s.CreateObject("AttributionLevelEvents").AddComponent<game::AttributionLevelEvents>();
  milestones.isFreeMode = isFree;
  // One value goes to all three flags: true in the career, false in free mode.
  milestones.LevelOneFinish = milestones.LevelFiveFinish = milestones.LevelTenFinish = !isFree;

  game::UiManagerGame* ui = s.FindFirst<game::UiManagerGame>(true);
  if (game::PauseMenu* pause = s.FindFirst<game::PauseMenu>(true)) {
    controller.PausePanel = pause->Panel;
    if (ui) ui->PauseScreen = pause->Panel;
    if (!isFree) {
      // In a career level the panel's last entry leads back to the menu, not out of the game.
      pause->QuitToMainMenu = true;
      // The count is checked first because back() on an empty list is undefined, and in a list of
      // another length the last label might be a different entry.
      if (pause->Labels.size() == game::PauseMenu::kEntryCount)
        if (engine::Text* label = pause->Labels.back().get()) label->text = "Main menu";
    }
  }
  // The controller, fail and milestone objects already exist here, so returning leaves them in the
  // scene without screens.
  if (!ui) {
    engine::Log::Error("career: the scene has no UiManagerGame; the level flow shows no screens");
    return;
  }
  ui->isFreeMode = isFree;
  if (isFree) return;
  const int count = controller.LevelCount();
  const int index =
      game::LevelControllerScript::LevelToPlay(game::Read(runtime.store(), game::keys::kCurrentLevel), count);
  CareerScreenText text;
  if (auto info = ReadCareerLevelInfo(runtime, index)) {
    // The index counts from 0 and the title from 1: index 2 titled "Bridge" gives "Level 3:
    // Bridge", and without a title just "Level 3".
    text.title = engine::Format("Level {0}", index + 1) + (info->title.empty() ? "" : ": " + info->title);
    text.hint = info->hint;
  }
  AddCareerScreens(s, *ui, controller, text);
}

void BuildCareer(engine::Scene& s) {
  engine::Runtime& runtime = s.runtime();
  const int count = static_cast<int>(CareerLevels(runtime).size());
  const int index =
      game::LevelControllerScript::LevelToPlay(game::Read(runtime.store(), game::keys::kCurrentLevel), count);
  // With no levels, or a level that can't be read, these defaults supply the start, facing and
  // sky, so the scene is still built.
  CareerLevelInfo info;
  if (count > 0)
    if (auto read = ReadCareerLevelInfo(runtime, index)) info = *read;
  const Sky& sky = SkyNamed(info.sky);
  kit::ApplyLook(s, sky.look);
  kit::AddSun(s, sky.sunEuler, sky.sunColor, sky.sunIntensity);
  kit::AddGroundDetection(s, GroundType::Ground, kSurfaces);

  // Levels run north from the origin; the meadow reaches well past the longest of them.
  constexpr float kHalfWidth = 250, kSouth = -150, kNorth = 650;
  // Centre z is (-150 + 650) / 2 = 250 and the length 650 + 150 = 800, so the slab spans exactly
  // kSouth to kNorth.
  kit::Slab(s, "Meadow", {0, 0, (kSouth + kNorth) * 0.5f}, {kHalfWidth * 2, 1, kNorth - kSouth}, 0, GroundType::Ground,
            kit::Lit({0.34f, 0.52f, 0.24f, 1}, "Grass"));
  // The fence stands 2 m inside the slab's edges, at x ±248 and z -148 to 648, so there is ground
  // under it.
  kit::Fence(s, {-kHalfWidth + 2, 0, kSouth + 2}, {kHalfWidth - 2, 0, kNorth - 2},
             kit::Lit({0.6f, 0.59f, 0.56f, 1}, "Concrete", 0.15f));
  const engine::Bounds world = engine::Bounds::FromMinMax({-kHalfWidth, -1, kSouth}, {kHalfWidth, 80, kNorth});

  game::CarController* car = kit::PlaceChosenCar(s, "Hatch", info.start, info.facing, "career");
  if (car) AddDriverSeat(*car);
  kit::AddPlay(s, info.start, info.facing, car, {&world, 1});
  AddCareerFlow(s, false);
}

}  // namespace content
