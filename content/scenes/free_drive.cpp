// Scene 3, "free-drive": a park to drive around in for its own sake. A stadium-shaped street loop
// (two 200 m straights joined by 60 m curves) around a grass infield with a dirt patch and a cone
// slalom on it, a sand pit, a hill to climb, a crate stack to crash into, and a kicker with a
// landing ramp on the east straight, with slow motion over its lip. The player starts on the west
// straight heading north, with a coin line ahead and a small car park beside, so "next car" (N) has
// somewhere to go.
#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "content/kit/level_triggers.h"
#include "content/player/driver_seat.h"
#include "content/player/player_templates.h"
#include "content/player/walker.h"
#include "content/scenes/career.h"
#include "content/scenes/proving_ground.h"
#include "content/scenes/scene_kit.h"
#include "content/scenes/scenes.h"
#include "engine/core/log.h"
#include "engine/core/math.h"
#include "engine/physics/box_collider.h"
#include "engine/physics/mesh_collider.h"
#include "engine/physics/rigid_body.h"
#include "engine/render/light.h"
#include "engine/render/material.h"
#include "engine/render/mesh_filter.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/primitives.h"
#include "engine/render/render_system.h"
#include "engine/run/runtime.h"
#include "engine/scene/scene.h"
#include "engine/scene/scene_object.h"
#include "game/core/settings.h"
#include "game/player/vehicle_loader.h"
#include "game/vehicle/car_controller.h"
#include "game/vehicle/ground_detection.h"
#include "game/vehicle/ground_entity.h"

namespace content {
namespace {

using engine::Color;
using engine::Quaternion;
using engine::SceneObject;
using engine::Vector3;
using game::GroundType;

// Where things are (world m). The loop's straights run along z; its curves are half circles of
// radius kEastX round (0, kStraightStart) and (0, kStraightEnd).
struct L {
  static constexpr float kGroundHalf = 200.0f;  // the grass spans x, z in [-200, 200]
  static constexpr float kWestX = -60.0f;       // centre lines of the straights
  static constexpr float kEastX = 60.0f;
  static constexpr float kStraightStart = -100.0f;
  static constexpr float kStraightEnd = 100.0f;
  static constexpr float kRoadWidth = 12.0f;
  static constexpr float kRoadTop = 0.03f;  // above the grass, so wheels read asphalt
  static constexpr float kStartZ = -80.0f;  // the start, on the west straight heading +z
  static constexpr float kJumpZ = 0.0f;     // lip of the kicker on the east straight
  static constexpr float kJumpGap = 7.0f;   // kicker lip to landing top
  static constexpr float kHillStartZ = 10.0f;
  static constexpr float kHillLength = 30.0f;  // each side of the 15 % hill
  static constexpr float kDirtX = 0.0f, kDirtZ = -50.0f;
  static constexpr float kSandX = -36.0f, kSandZ = -50.0f;
  static constexpr float kCratesX = 30.0f, kCratesZ = -20.0f;
};
using kit::Lit;
using kit::MaterialPtr;
using kit::Slab;
using kit::Visual;

constexpr kit::Surface kSurfaces[] = {
    {GroundType::Asphalt, "Asphalt", 1.0f, 0.015f},
    {GroundType::Ground, "Grass", 0.7f, 0.06f},
    {GroundType::Dirt, "Dirt", 0.72f, 0.05f},
    {GroundType::Sand, "Sand", 0.48f, 0.15f},
};

SceneObject& Ramp(engine::Scene& s, const std::string& name, const Vector3& centre, float width, float rise,
                  float length, const Quaternion& rotation, MaterialPtr material) {
  auto mesh = engine::MakeRamp(width, rise, length);
  SceneObject& o = Visual(s, name, mesh, std::move(material), centre, rotation);
  o.AddComponent<engine::MeshCollider>().SetMesh(mesh);
  o.AddComponent<game::ObjectGroundEntity>().GroundType = GroundType::Asphalt;
  o.SetLayer(kit::kRampsLayer);
  return o;
}

void BuildStreets(engine::Scene& s, const MaterialPtr& asphalt, const MaterialPtr& kerb) {
  const float length = L::kStraightEnd - L::kStraightStart;
  const float mid = (L::kStraightEnd + L::kStraightStart) * 0.5f;
  for (float x : {L::kWestX, L::kEastX})
    Slab(s, "Street", {x, 0, mid}, {L::kRoadWidth, 0.3f, length}, L::kRoadTop, GroundType::Asphalt, asphalt);
  // The curves in short straight pieces, a little longer than their arc so they overlap.
  const float radius = L::kEastX;
  constexpr int kPieces = 28;
  const float piece = engine::math::kPi * radius / kPieces * 1.15f;
  for (int end = 0; end < 2; ++end) {
    const float cz = end ? L::kStraightEnd : L::kStraightStart;
    for (int i = 0; i < kPieces; ++i) {
      // Angle from +x round through the far side: north curve bulges toward +z, south toward -z.
      const float a = engine::math::kPi * (static_cast<float>(i) + 0.5f) / kPieces;
      const float x = std::cos(a) * radius;
      const float z = cz + (end ? 1.0f : -1.0f) * std::sin(a) * radius;
      const float heading = std::atan2(x, z - cz) * engine::math::kRad2Deg + 90.0f;
      Slab(s, "Curve", {x, 0, z}, {L::kRoadWidth, 0.3f, piece}, L::kRoadTop, GroundType::Asphalt, asphalt,
           Quaternion::AngleAxis(heading, Vector3::Up()));
      // Red and white kerb stones on the outside of the bend, for the look only.
      if (i % 2 == 0) {
        const float out = radius + L::kRoadWidth * 0.5f + 0.6f;
        Visual(s, "Kerb", engine::MakeBox({1.2f, 0.12f, piece}), kerb,
               {std::cos(a) * out, 0.05f, cz + (end ? 1.0f : -1.0f) * std::sin(a) * out},
               Quaternion::AngleAxis(heading, Vector3::Up()));
      }
    }
  }
}

void BuildJump(engine::Scene& s, const MaterialPtr& concrete) {
  // On the right half of the east straight (driving north), so the loop can be driven past it.
  const float x = L::kEastX + 3.0f;
  const float rise = 1.3f, kick = 9.0f, land = 14.0f;
  Ramp(s, "Kicker", {x, L::kRoadTop, L::kJumpZ - kick * 0.5f}, 5.0f, rise, kick, Quaternion::Identity(), concrete);
  Ramp(s, "Landing", {x, L::kRoadTop, L::kJumpZ + L::kJumpGap + land * 0.5f}, 5.0f, rise, land,
       Quaternion::AngleAxis(180.0f, Vector3::Up()), concrete);
}

void BuildHill(engine::Scene& s, const MaterialPtr& concrete) {
  const float rise = L::kHillLength * 0.15f, width = 10.0f, top = 16.0f;
  Ramp(s, "HillUp", {0, 0, L::kHillStartZ + L::kHillLength * 0.5f}, width, rise, L::kHillLength, Quaternion::Identity(),
       concrete);
  Slab(s, "HillTop", {0, 0, L::kHillStartZ + L::kHillLength + top * 0.5f}, {width, rise, top}, rise,
       GroundType::Asphalt, concrete);
  Ramp(s, "HillDown", {0, 0, L::kHillStartZ + 1.5f * L::kHillLength + top}, width, rise, L::kHillLength,
       Quaternion::AngleAxis(180.0f, Vector3::Up()), concrete);
}

void BuildObstacles(engine::Scene& s) {
  // A cone slalom across the dirt patch: light enough to knock flying.
  auto cone = engine::MakeCylinder(0.25f, 0.05f, 0.7f, 12);
  auto orange = Lit({0.95f, 0.45f, 0.08f, 1}, "Cone");
  for (int i = 0; i < 8; ++i) {
    const float x = (i % 2 ? 4.0f : -4.0f) + L::kDirtX;
    SceneObject& c = Visual(s, "Cone", cone, orange, {x, 0.37f, L::kDirtZ - 21.0f + 6.0f * static_cast<float>(i)});
    c.AddComponent<engine::BoxCollider>().size = {0.5f, 0.7f, 0.5f};
    c.AddComponent<engine::RigidBody>().mass = 4.0f;
  }
  // A crate stack to crash into.
  auto crate = engine::MakeBox({1.0f, 1.0f, 1.0f});
  auto wood = Lit({0.62f, 0.45f, 0.25f, 1}, "Crate");
  for (int row = 0; row < 3; ++row)
    for (int i = 0; i < 4 - row; ++i) {
      SceneObject& c = Visual(s, "Crate", crate, wood,
                              {L::kCratesX + static_cast<float>(i) + 0.5f * static_cast<float>(row) - 1.5f,
                               0.5f + static_cast<float>(row), L::kCratesZ});
      c.AddComponent<engine::BoxCollider>().size = {1.0f, 1.0f, 1.0f};
      c.AddComponent<engine::RigidBody>().mass = 25.0f;
    }
  // Concrete blocks outside the curves, where a car that runs wide ends up.
  auto block = engine::MakeBox({3.0f, 0.8f, 0.6f});
  auto grey = Lit({0.6f, 0.6f, 0.58f, 1}, "Barrier");
  for (int end = 0; end < 2; ++end)
    for (int i = 0; i < 7; ++i) {
      const float a = engine::math::kPi * (static_cast<float>(i) + 1.0f) / 8.0f;
      const float r = L::kEastX + L::kRoadWidth * 0.5f + 9.0f;
      const float z = (end ? L::kStraightEnd : L::kStraightStart) + (end ? 1.0f : -1.0f) * std::sin(a) * r;
      const float heading = std::atan2(std::cos(a), end ? std::sin(a) : -std::sin(a)) * engine::math::kRad2Deg + 90.0f;
      SceneObject& b =
          Visual(s, "Barrier", block, grey, {std::cos(a) * r, 0.4f, z}, Quaternion::AngleAxis(heading, Vector3::Up()));
      b.AddComponent<engine::BoxCollider>().size = {3.0f, 0.8f, 0.6f};
    }
}

constexpr const char* kFirstCar = "Hatch";

// The player's car at the start, then the car park: every car file there is, in turn. The player's
// car is the run's --car, else the saved garage choice ("CarID"). Returns the player's car.
game::CarController* PlaceCars(engine::Scene& s, const Vector3& start) {
  engine::Runtime& runtime = s.runtime();
  // The hatch a new player starts in first, then every other car file in name order.
  std::vector<engine::Template> cars;
  for (const engine::Template& t : game::B::GameSettings(runtime).AvailableVehicles)
    if (t) cars.insert(t.name() == kFirstCar ? cars.begin() : cars.end(), t);
  if (cars.empty()) {
    engine::Log::Error("free-drive: no cars to place");
    return nullptr;
  }
  const int count = static_cast<int>(cars.size());
  int chosen = std::max(0, game::SelectedCarIndex(runtime, count, "free-drive"));
  if (runtime.resources().Has(ProvingGroundSetup::kName))
    if (auto setup = runtime.resources().Get<ProvingGroundSetup>(ProvingGroundSetup::kName); setup && setup->CarGiven)
      for (int i = 0; i < count; ++i)
        if (cars[static_cast<size_t>(i)].name() == setup->Car) chosen = i;
  auto place = [&](int index, const Vector3& at, float heading) -> game::CarController* {
    const engine::Template& car = cars[static_cast<size_t>(index % count)];
    SceneObject* made = s.Instantiate(car, at, Quaternion::AngleAxis(heading, Vector3::Up()));
    return made ? made->GetComponent<game::CarController>() : nullptr;
  };
  game::CarController* player = place(chosen, start, 0.0f);
  // Nose-in bays on the grass west of the start, then one more car on the infield.
  for (int i = 0; i < 3; ++i)
    place(chosen + 1 + i, {L::kWestX - 14.0f, 0, L::kStartZ + 12.0f + 5.0f * static_cast<float>(i)}, 90.0f);
  place(chosen + 1, {-30.0f, 0, 20.0f}, 200.0f);
  return player;
}

// The sky, the ambient light and the sun of one time of day.
struct TimeOfDay {
  kit::Look look;
  Vector3 sunEuler;  // deg
  Color sunColor;
  float sunIntensity;
};

constexpr TimeOfDay kMidday{{{0.22f, 0.47f, 0.86f, 1},
                             {0.82f, 0.88f, 0.95f, 1},
                             {0.42f, 0.48f, 0.40f, 1},
                             {0.56f, 0.64f, 0.80f, 1},
                             {0.52f, 0.55f, 0.50f, 1},
                             {0.28f, 0.30f, 0.22f, 1},
                             0.002f},
                            {48.0f, -30.0f, 0.0f},
                            {1.0f, 0.97f, 0.9f, 1},
                            1.1f};
// Late dusk: the sun just under a red horizon, a deep blue sky, little ambient light, so lamps carry.
constexpr TimeOfDay kDusk{{{0.05f, 0.07f, 0.18f, 1},
                           {0.62f, 0.32f, 0.22f, 1},
                           {0.06f, 0.06f, 0.07f, 1},
                           {0.10f, 0.11f, 0.18f, 1},
                           {0.12f, 0.09f, 0.09f, 1},
                           {0.04f, 0.04f, 0.04f, 1},
                           0.004f},
                          {4.0f, -80.0f, 0.0f},
                          {1.0f, 0.45f, 0.25f, 1},
                          0.25f};

void Build(engine::Scene& s, const TimeOfDay& time) {
  kit::ApplyLook(s, time.look);
  kit::AddGroundDetection(s, GroundType::Ground, kSurfaces);
  kit::AddSun(s, time.sunEuler, time.sunColor, time.sunIntensity);

  auto asphalt = Lit({0.24f, 0.25f, 0.27f, 1}, "Asphalt", 0.2f);
  auto concrete = Lit({0.6f, 0.59f, 0.56f, 1}, "Concrete", 0.15f);
  auto kerb = Lit({0.85f, 0.15f, 0.12f, 1}, "Kerb");
  Slab(s, "Meadow", {0, 0, 0}, {L::kGroundHalf * 2, 1.0f, L::kGroundHalf * 2}, 0.0f, GroundType::Ground,
       Lit({0.34f, 0.52f, 0.24f, 1}, "Grass"));
  // Surfaces of the infield sit a little above the grass so a wheel's ray meets them first.
  Slab(s, "DirtPatch", {L::kDirtX, 0, L::kDirtZ}, {24.0f, 0.2f, 56.0f}, 0.02f, GroundType::Dirt,
       Lit({0.50f, 0.37f, 0.22f, 1}, "Dirt"));
  Slab(s, "SandPit", {L::kSandX, 0, L::kSandZ}, {16.0f, 0.2f, 28.0f}, 0.02f, GroundType::Sand,
       Lit({0.86f, 0.77f, 0.55f, 1}, "Sand"));
  BuildStreets(s, asphalt, kerb);
  BuildJump(s, concrete);
  BuildHill(s, concrete);
  BuildObstacles(s);
  // A coin line up the west straight from the start, and slow motion over the kicker's lip.
  kit::CoinLine(s, {L::kWestX, 0.8f, L::kStartZ + 25.0f}, {L::kWestX, 0.8f, L::kStartZ + 85.0f}, 7);
  kit::SlowMotionZone(s, {L::kEastX + 3.0f, L::kRoadTop, L::kJumpZ}, 2.0f);

  // A fence round the meadow: the world ends at its edge.
  const float edge = L::kGroundHalf - 2.0f;
  kit::Fence(s, {-edge, 0, -edge}, {edge, 0, edge}, concrete);

  const Vector3 start{L::kWestX, L::kRoadTop, L::kStartZ};
  game::CarController* car = PlaceCars(s, start);
  if (car) AddDriverSeat(*car);
  const engine::Bounds world =
      engine::Bounds::FromMinMax({-L::kGroundHalf, -1, -L::kGroundHalf}, {L::kGroundHalf, 50, L::kGroundHalf});
  // The player object (desktop or mobile template, with the camera rig and the dashboard) is made
  // by the GameController on its first frame.
  kit::AddPlay(s, start, Quaternion::Identity(), car, {&world, 1});
  if (car) AddWalkerIfOnFoot(s, *car);
  // Free mode: the career's machinery with no level and no failure.
  AddCareerFlow(s, /*isFree=*/true);
}

}  // namespace

void BuildFreeDrive(engine::Scene& s) {
  Build(s, kMidday);
}
void BuildFreeDriveAtDusk(engine::Scene& s) {
  Build(s, kDusk);
}

}  // namespace content
