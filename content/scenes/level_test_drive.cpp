/*
 * Turns the level held in an edit session into a scene that can be driven. Light, ground
 * detection, a meadow and a fence come first, then a loader creates the level from the session's
 * config and data, and then the car and the play objects are added at the start point. A hint
 * label and the test drive component finish the scene. The session is only read here.
 */
#include "content/scenes/level_test_drive.h"

#include <vector>

#include "content/hud/hud_widgets.h"
#include "content/kit/mesh_kit.h"
#include "content/scenes/scene_kit.h"
#include "engine/core/bounds.h"
#include "engine/core/format.h"
#include "engine/run/runtime.h"
#include "engine/scene/scene.h"
#include "engine/scene/scene_object.h"
#include "engine/ui/text.h"
#include "game/levels/json_level_loader.h"
#include "game/levels/level_edit_session.h"
#include "game/levels/level_test_drive.h"
#include "game/vehicle/car_controller.h"

namespace content {
namespace {

using engine::Quaternion;
using engine::Vector3;
using game::GroundType;
using L = LevelTestDriveLayout;

constexpr kit::Look kLook{{0.25f, 0.5f, 0.88f, 1},
                          {0.85f, 0.9f, 0.96f, 1},
                          {0.4f, 0.45f, 0.38f, 1},
                          {0.58f, 0.66f, 0.82f, 1},
                          {0.55f, 0.57f, 0.52f, 1},
                          {0.3f, 0.3f, 0.24f, 1},
                          0.003f};

constexpr kit::Surface kSurfaces[] = {
    {GroundType::Asphalt, "Asphalt", 1.0f, 0.015f},
    {GroundType::Ground, "Grass", 0.7f, 0.06f},
};


}  // namespace

void BuildLevelTestDrive(engine::Scene& s, const game::LevelEditSession& session) {
  kit::ApplyLook(s, kLook);
  kit::AddSun(s, {50.0f, -35.0f, 0.0f}, {1.0f, 0.96f, 0.9f, 1}, 1.1f);
  kit::AddGroundDetection(s, GroundType::Asphalt, kSurfaces);
  // The meadow sits just under the road pieces' tops, so a wheel's ray meets the road first.
  kit::Slab(s, "Meadow", {0, 0, 0}, {L::kGroundHalf * 2, 1.0f, L::kGroundHalf * 2}, -0.02f, GroundType::Ground,
            kit::Lit({0.33f, 0.45f, 0.28f, 1}, "Grass"));
  // The fence stands 2 m inside the meadow's edge, so there is still ground under it.
  const float edge = L::kGroundHalf - 2.0f;
  kit::Fence(s, {-edge, 0, -edge}, {edge, 0, edge}, kit::Lit({0.6f, 0.59f, 0.56f, 1}, "Concrete", 0.15f));

  game::JSONLevelLoader* loader = nullptr;
  {
    // The inner block ends the batch once the loader has its config and before BuildLevel is
    // called on it. The loader pointer is declared outside because it is needed after the block.
    engine::Scene::CreationBatch batch(s);
    loader = &s.CreateObject("World").AddComponent<game::JSONLevelLoader>();
    loader->config = session.config;
  }
  loader->BuildLevel(session.level);

  game::CarController* car = kit::PlaceChosenCar(s, "Hatch", L::kStart, Quaternion::Identity(), "level test drive");
  // The bounds cover the whole meadow, from 1 m below zero to 50 m above it, and are passed on as
  // a list of one.
  const engine::Bounds world =
      engine::Bounds::FromMinMax({-L::kGroundHalf, -1, -L::kGroundHalf}, {L::kGroundHalf, 50, L::kGroundHalf});
  kit::AddPlay(s, L::kStart, Quaternion::Identity(), car, {&world, 1});

  engine::SceneObject& ui = s.CreateObject("TestDriveUI");
  hud::AddHudCanvas(ui, 5);
  hud::Label(ui, "Hint", engine::AnchorPreset::kTopCenter, {0, -24}, {900, 50},
             engine::Format("Test drive of level {0}  \xC2\xB7  F5: back to the editor", session.levelNumber), 30);
  s.CreateObject("LevelTestDrive").AddComponent<game::LevelTestDrive>();
}

}  // namespace content
