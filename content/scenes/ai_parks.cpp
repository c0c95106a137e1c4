#include "content/scenes/ai_parks.h"

#include <memory>
#include <string>
#include <vector>

#include "content/ai/ai_configs.h"
#include "content/scenes/scene_kit.h"
#include "engine/core/bounds.h"
#include "engine/core/log.h"
#include "engine/physics/box_collider.h"
#include "engine/physics/layers.h"
#include "engine/physics/rigid_body.h"
#include "engine/render/primitives.h"
#include "engine/run/runtime.h"
#include "engine/scene/scene.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/transform.h"
#include "game/ai/ai_path.h"
#include "game/ai/drift_ai_control.h"
#include "game/ai/pursuit_ai_control.h"
#include "game/core/settings.h"
#include "game/player/vehicle_loader.h"
#include "game/vehicle/car_controller.h"
#include "game/vehicle/wheel.h"

namespace content {
namespace {

using engine::Quaternion;
using engine::SceneObject;
using engine::Vector3;
using game::GroundType;
using L = AIParksLayout;

// The pad: asphalt with a wall round it, sky and sun. Returns the pad's concrete for props.
kit::MaterialPtr BuildPad(engine::Scene& s) {
  kit::ApplyLook(s, {{0.25f, 0.48f, 0.85f, 1},
                     {0.80f, 0.86f, 0.93f, 1},
                     {0.40f, 0.44f, 0.40f, 1},
                     {0.56f, 0.62f, 0.78f, 1},
                     {0.52f, 0.54f, 0.50f, 1},
                     {0.28f, 0.29f, 0.24f, 1},
                     0.0015f});
  constexpr kit::Surface kSurfaces[] = {{GroundType::Asphalt, "Asphalt", 1.0f, 0.015f}};
  kit::AddGroundDetection(s, GroundType::Asphalt, kSurfaces);
  kit::AddSun(s, {50.0f, -30.0f, 0.0f}, {1.0f, 0.97f, 0.9f, 1}, 1.1f);
  kit::Slab(s, "Pad", {0, 0, 0}, {L::kPadHalf * 2, 1.0f, L::kPadHalf * 2}, L::kTop, GroundType::Asphalt,
            kit::Lit({0.26f, 0.27f, 0.29f, 1}, "Asphalt", 0.2f));
  auto concrete = kit::Lit({0.6f, 0.59f, 0.56f, 1}, "Concrete", 0.15f);
  const float e = L::kPadHalf - 2.0f;
  kit::Fence(s, {-e, 0, -e}, {e, 0, e}, concrete, 1.5f);
  return concrete;
}

std::vector<engine::Template> Cars(engine::Runtime& runtime) {
  std::vector<engine::Template> cars;
  for (const engine::Template& t : game::B::GameSettings(runtime).AvailableVehicles)
    if (t) cars.push_back(t);
  return cars;
}

game::CarController* Place(engine::Scene& s, const engine::Template& car, const Vector3& at, float heading) {
  SceneObject* made = s.Instantiate(car, at, Quaternion::AngleAxis(heading, Vector3::Up()));
  return made ? made->GetComponent<game::CarController>() : nullptr;
}

bool RearDriven(const game::CarController& car) {
  for (const engine::Ref<game::Wheel>& wheel : car.Wheels)
    if (const game::Wheel* w = wheel.get();
        w && w->DriveWheel && car.transform().InverseTransformPoint(w->transform().position()).z < 0.0f)
      return true;
  return false;
}

void Play(engine::Scene& s, const Vector3& start, float heading, game::CarController* car) {
  const engine::Bounds world =
      engine::Bounds::FromMinMax({-L::kPadHalf, -1, -L::kPadHalf}, {L::kPadHalf, 50, L::kPadHalf});
  kit::AddPlay(s, start, Quaternion::AngleAxis(heading, Vector3::Up()), car, {&world, 1});
}

}  // namespace

void BuildDriftPark(engine::Scene& s) {
  BuildPad(s);
  // A square loop driven clockwise; the curve through its corners makes four tight linked turns,
  // with a kink in the middle of the east side so the car flicks from one slide into the next.
  const float h = L::kDriftHalf;
  const Vector3 points[] = {{-h, L::kTop, -h}, {-h, L::kTop, 0},     {-h, L::kTop, h}, {0, L::kTop, h},
                            {h, L::kTop, h},   {h - 12, L::kTop, 0}, {h, L::kTop, -h}, {0, L::kTop, -h}};
  SceneObject& o = s.CreateObject("DriftRoute");
  game::AIPath& route = o.AddComponent<game::AIPath>();
  route.AIConfigAsset = LoadAIConfig("drift");
  int k = 0;
  for (const Vector3& p : points) {
    SceneObject& w = s.CreateObject("Waypoint " + std::to_string(k++), &o.transform());
    w.transform().SetPosition(p);
    route.Waypoints.emplace_back(&w.transform(), 2.0f, 2.0f, 30.0f);
  }
  // Cones at the corners for the eye.
  auto cone = engine::MakeCylinder(0.25f, 0.05f, 0.7f, 12);
  auto orange = kit::Lit({0.95f, 0.45f, 0.08f, 1}, "Cone");
  for (const Vector3& p : points) kit::Visual(s, "Cone", cone, orange, p * 0.8f + Vector3(0, 0.35f, 0));

  std::vector<engine::Template> cars = Cars(s.runtime());
  if (cars.empty()) {
    engine::Log::Error("drift-park: no cars to place");
    return;
  }
  const int chosen = std::max(0, kit::ChosenCarIndex(s.runtime(), cars, "drift-park"));
  game::CarController* player = Place(s, cars[static_cast<size_t>(chosen)], L::DriftPlayerStart(), 0.0f);
  // Only a car driven at the rear holds a slide on the throttle: the drifter is the first such car
  // after the player's, the player's own last, kept whatever drives it.
  game::CarController* drifter = nullptr;
  for (size_t k = 1; k <= cars.size() && !drifter; ++k) {
    drifter = Place(s, cars[(static_cast<size_t>(chosen) + k) % cars.size()], L::DrifterStart(), 0.0f);
    if (drifter && !RearDriven(*drifter) && k < cars.size()) {
      s.Destroy(drifter->object());
      drifter = nullptr;
    }
  }
  if (drifter) {
    drifter->object().SetName("Drifter");
    drifter->object().AddComponent<game::DriftAIControl>().AIPath = &route;
  }
  Play(s, L::DriftPlayerStart(), 0.0f, player);
}

void BuildPursuit(engine::Scene& s) {
  BuildPad(s);
  // The warehouse the chaser hides behind: it blocks the line of sight (layer "Buildings").
  SceneObject& warehouse = kit::Visual(s, "Warehouse", engine::MakeBox(L::WarehouseSize()),
                                       kit::Lit({0.55f, 0.42f, 0.35f, 1}, "Brick"), L::WarehouseCentre());
  warehouse.AddComponent<engine::BoxCollider>().size = L::WarehouseSize();
  const int buildings = engine::Layers::Of(s.runtime()).NameToLayer("Buildings");
  if (buildings >= 0) warehouse.SetLayer(buildings);
  // A road marked north through the pad, the way the player runs.
  auto paint = kit::Lit({0.9f, 0.9f, 0.85f, 1}, "LinePaint");
  for (float z = -180.0f; z <= 180.0f; z += 12.0f)
    kit::Visual(s, "Dash", engine::MakeBox({0.3f, 0.02f, 4.0f}), paint, {0, L::kTop + 0.01f, z});

  std::vector<engine::Template> cars = Cars(s.runtime());
  if (cars.empty()) {
    engine::Log::Error("pursuit: no cars to place");
    return;
  }
  const int chosen = std::max(0, kit::ChosenCarIndex(s.runtime(), cars, "pursuit"));
  game::CarController* player = Place(s, cars[static_cast<size_t>(chosen)], L::PursuitPlayerStart(), 0.0f);
  if (game::CarController* chaser =
          Place(s, cars[static_cast<size_t>(chosen + 1) % cars.size()], L::ChaserStart(), 90.0f)) {
    chaser->object().SetName("Chaser");
    auto& driver = chaser->object().AddComponent<game::PursuitAIControl>();
    driver.AIConfigAsset = LoadAIConfig("pursuit");
    // The body exists from the template on; the car measures it only once the scene is made.
    if (player) driver.TargetRB = player->object().GetComponent<engine::RigidBody>();
  }
  Play(s, L::PursuitPlayerStart(), 0.0f, player);
}

}  // namespace content
