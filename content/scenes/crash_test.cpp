// Scene 4: the crash-test pad, where cars are driven into things by drive files and their damage
// is measured.
#include "content/scenes/crash_test.h"

#include <memory>
#include <string>

#include "content/scenes/proving_ground.h"
#include "content/scenes/scene_kit.h"
#include "engine/core/log.h"
#include "engine/physics/box_collider.h"
#include "engine/physics/capsule_collider.h"
#include "engine/physics/mesh_collider.h"
#include "engine/render/material.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/primitives.h"
#include "engine/run/runtime.h"
#include "engine/scene/scene.h"
#include "engine/scene/scene_object.h"
#include "game/vehicle/car_controller.h"
#include "game/vehicle/ground_entity.h"

namespace content {
namespace {

using engine::Quaternion;
using engine::SceneObject;
using engine::Vector3;
using game::GroundType;
using kit::Lit;
using kit::MaterialPtr;
using kit::Visual;
using L = CrashTestLayout;

constexpr kit::Surface kSurfaces[] = {{GroundType::Asphalt, "Asphalt", 1.0f, 0.015f}};

// The car parked across the car lane, and how far its origin sits from the lane's centre line
// along its own forward axis (+x): the driven car's nose meets its door, not a wheel.
constexpr const char* kParkedCar = "Coupe";
constexpr float kParkedCarShift = -0.7f;  // m
constexpr float kParkedCarHalfWidth = 0.95f;

// A fixed box with a collider: walls and barriers.
SceneObject& Block(engine::Scene& s, const std::string& name, const Vector3& centre, const Vector3& size,
                   MaterialPtr material) {
  SceneObject& o = Visual(s, name, engine::MakeBox(size), std::move(material), centre);
  o.AddComponent<engine::BoxCollider>().size = size;
  return o;
}

void BuildLaneMarkings(engine::Scene& s) {
  auto paint = engine::Material::Lit({0.95f, 0.95f, 0.92f, 1}, "LanePaint");
  paint->depthBias = -2.0f;
  const float length = L::kTargetZ - (L::kLaneStartZ - 20.0f);
  const float mid = (L::kTargetZ + L::kLaneStartZ - 20.0f) * 0.5f;
  for (float x : {L::kWallX, L::kPoleX, L::kRampX, L::kCarX}) {
    for (float side : {-1.6f, 1.6f}) {
      SceneObject& line = Visual(s, "LaneLine", engine::MakePlane(0.15f, length), paint, {x + side, 0.004f, mid});
      line.GetComponent<engine::MeshRenderer>()->shadowCasting = engine::ShadowCasting::Off;
    }
    SceneObject& start = Visual(s, "StartLine", engine::MakePlane(3.2f, 0.3f), paint, {x, 0.004f, L::kLaneStartZ});
    start.GetComponent<engine::MeshRenderer>()->shadowCasting = engine::ShadowCasting::Off;
  }
}

void BuildTargets(engine::Scene& s) {
  auto concrete = Lit({0.62f, 0.61f, 0.58f, 1}, "Concrete", 0.15f);
  auto stripes = Lit({0.92f, 0.75f, 0.12f, 1}, "WarningPaint", 0.3f);
  auto steel = Lit({0.55f, 0.57f, 0.6f, 1}, "Steel", 0.6f);
  steel->properties.SetFloat(engine::Material::kMetallic, 0.8f);

  // The wall: wide, and thick enough that no run goes through it. A glancing run slides along it
  // and off its +x end onto the empty pad.
  Block(s, "Wall", {L::kWallX, L::kWallHeight * 0.5f, L::kTargetZ + L::kWallThickness * 0.5f},
        {L::kWallWidth, L::kWallHeight, L::kWallThickness}, concrete);
  Visual(s, "WallStripe", engine::MakeBox({L::kWallWidth, 0.3f, 0.02f}), stripes,
         {L::kWallX, 0.9f, L::kTargetZ - 0.011f});

  // The pole: a capsule sunk into the pad, so only its straight part stands above ground.
  const float radius = L::kPoleDiameter * 0.5f;
  SceneObject& pole = Visual(s, "Pole", engine::MakeCylinder(radius, radius, L::kPoleHeight, 20), steel,
                             {L::kPoleX, L::kPoleHeight * 0.5f, L::kTargetZ + radius});
  auto& capsule = pole.AddComponent<engine::CapsuleCollider>();
  capsule.radius = radius;
  capsule.height = L::kPoleHeight + 1.0f;
  capsule.center = {0, -0.5f, 0};

  // The kicker and the barrier it throws the car into.
  const float gap = 1.0f;
  auto ramp = engine::MakeRamp(3.0f, L::kRampRise, L::kRampLength);
  SceneObject& kicker = Visual(s, "Kicker", ramp, concrete, {L::kRampX, 0, L::kTargetZ - gap - L::kRampLength * 0.5f});
  kicker.AddComponent<engine::MeshCollider>().SetMesh(ramp);
  kicker.AddComponent<game::ObjectGroundEntity>().GroundType = GroundType::Asphalt;
  Block(s, "Barrier", {L::kRampX, L::kBarrierHeight * 0.5f, L::kTargetZ + 0.5f}, {8.0f, L::kBarrierHeight, 1.0f},
        concrete);
  Visual(s, "BarrierStripe", engine::MakeBox({8.0f, 0.25f, 0.02f}), stripes,
         {L::kRampX, L::kBarrierHeight - 0.2f, L::kTargetZ - 0.011f});
}

// The driven car first (FindPadCar takes the first car of the scene), then the parked one.
game::CarController* PlaceCars(engine::Scene& s, const Vector3& spawn) {
  ProvingGroundSetup setup;
  engine::Runtime& runtime = s.runtime();
  if (runtime.resources().Has(ProvingGroundSetup::kName))
    if (auto given = runtime.resources().Get<ProvingGroundSetup>(ProvingGroundSetup::kName)) setup = *given;
  Vector3 at = spawn;
  Quaternion facing = Quaternion::Identity();
  if (setup.Start) {
    const game::DriveStart& st = *setup.Start;
    if (st.position.size() == 3) at = {st.position[0], st.position[1], st.position[2]};
    facing = Quaternion::Euler(st.pitch, st.heading, st.roll);
  }
  game::CarController* driven = nullptr;
  if (const engine::Template car = runtime.templates().Get(setup.Car)) {
    if (engine::SceneObject* made = s.Instantiate(car, at, facing)) driven = made->GetComponent<game::CarController>();
  } else {
    engine::Log::Error("crash-test: no car named {0}; the start line stays empty", setup.Car);
  }

  if (const engine::Template parked = runtime.templates().Get(kParkedCar))
    s.Instantiate(parked, {L::kCarX - kParkedCarShift, 0, L::kTargetZ + kParkedCarHalfWidth},
                  Quaternion::AngleAxis(90.0f, Vector3::Up()));
  else
    engine::Log::Error("crash-test: no car named {0} to park", kParkedCar);
  return driven;
}

}  // namespace

void BuildCrashTest(engine::Scene& s) {
  kit::ApplyLook(s, {{0.20f, 0.40f, 0.78f, 1},
                     {0.80f, 0.85f, 0.90f, 1},
                     {0.45f, 0.46f, 0.47f, 1},
                     {0.56f, 0.62f, 0.76f, 1},
                     {0.52f, 0.53f, 0.54f, 1},
                     {0.30f, 0.29f, 0.27f, 1},
                     0.0015f});
  kit::AddGroundDetection(s, GroundType::Asphalt, kSurfaces);
  kit::AddSun(s, {40.0f, -140.0f, 0.0f}, {1.0f, 0.96f, 0.9f, 1}, 1.15f);

  kit::Slab(s, "Pad", {0, 0, 0}, {2 * L::kPadHalf, 1.0f, 2 * L::kPadHalf}, 0.0f, GroundType::Asphalt,
            Lit({0.26f, 0.27f, 0.29f, 1}, "Asphalt", 0.2f));
  Visual(s, "Grass", engine::MakePlane(4000.0f, 4000.0f, 1), Lit({0.33f, 0.46f, 0.22f, 1}, "Grass"), {0, -0.05f, 0});
  BuildTargets(s);
  BuildLaneMarkings(s);
  const float edge = L::kPadHalf - 1.0f;
  auto concrete = Lit({0.6f, 0.59f, 0.56f, 1}, "Concrete", 0.15f);
  kit::Fence(s, {-edge, 0, -edge}, {edge, 0, edge}, concrete);

  const Vector3 start{L::kWallX, 0, L::kLaneStartZ};
  game::CarController* car = PlaceCars(s, start);
  const engine::Bounds pad = engine::Bounds::FromMinMax({-L::kPadHalf, 0, -L::kPadHalf}, {L::kPadHalf, 0, L::kPadHalf});
  kit::AddPlay(s, start, Quaternion::Identity(), car, {&pad, 1});
}

}  // namespace content
