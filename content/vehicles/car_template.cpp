#include "content/vehicles/car_template.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <map>
#include <memory>

#include "content/content.h"
#include "content/effects/vehicle_effects.h"
#include "content/kit/mesh_kit.h"
#include "content/vehicles/aero_drag.h"
#include "content/vehicles/car_body_shape.h"
#include "content/vehicles/car_damage.h"
#include "content/vehicles/car_effects.h"
#include "content/vehicles/car_mesh.h"
#include "content/vehicles/car_sound.h"
#include "content/vehicles/trailer_template.h"
#include "engine/core/log.h"
#include "engine/physics/rigid_body.h"
#include "engine/physics/wheel_collider.h"
#include "engine/render/material.h"
#include "engine/render/mesh_filter.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/primitives.h"
#include "engine/run/runtime.h"
#include "engine/scene/scene.h"
#include "engine/scene/scene_object.h"
#include "game/core/settings.h"
#include "game/damage/damageable_object.h"
#include "game/vehicle/car_controller.h"
#include "game/vehicle/ground_detection.h"
#include "game/vehicle/wheel.h"

namespace content {
namespace {

using engine::Color;
using engine::Quaternion;
using engine::SceneObject;
using engine::Vector3;

constexpr int kAiDetectionLayer = 8;

// Lifts the shell's vertices near each wheel out to a circle around it: the wheel arches.
void CarveArches(engine::Mesh& mesh, const Vector3& shellCentre, const game::CarTuning& t) {
  std::vector<Vector3> p = mesh.positions();
  for (const game::WheelTuning& w : t.Wheels) {
    const float r = w.Radius + 0.05f;
    const float innerX = std::abs(w.Position.x) - w.Width * 0.5f - 0.06f;
    for (Vector3& v : p) {
      const Vector3 world = v + shellCentre;
      if (world.x * w.Position.x <= 0.0f || std::abs(world.x) < innerX) continue;
      const float dy = world.y - w.Position.y, dz = world.z - w.Position.z;
      const float d = std::sqrt(dy * dy + dz * dz);
      if (d >= r) continue;
      const float k = d > 1e-4f ? r / d : 0.0f;
      const float ny = d > 1e-4f ? w.Position.y + dy * k : w.Position.y + r;
      v.y = std::max(ny, w.Position.y) - shellCentre.y;  // never below the axle: no skirts under it
      v.z = (d > 1e-4f ? w.Position.z + dz * k : w.Position.z) - shellCentre.z;
    }
  }
  mesh.SetPositions(std::move(p));
  mesh.RecalculateNormals();
}

void BuildBody(SceneObject& root, const game::CarTuning& t) {
  const BodyShape shape = MeasureBody(t.Body);
  auto paint = kit::Lit(t.Body.Color, "CarPaint", 0.65f, 0.25f);

  SceneObject& body = root.scene().CreateObject("Body", &root.transform());
  auto shell = MakeRoundedBox(shape.shellSize, shape.shellRadius, 24);
  CarveArches(*shell, shape.shellCentre, t);
  shell->name = t.Name + "Body";
  kit::Visual(body, "Shell", shell, paint, shape.shellCentre);

  // Cabin: tapered toward the roof; the glass follows its sloped faces.
  auto cabin = MakeRoundedBox(shape.cabinSize, shape.cabinRadius, 14, shape.taperX, shape.taperZ);
  cabin->name = t.Name + "Cabin";
  kit::Visual(body, "Cabin", cabin, paint, shape.cabinCentre);
}

game::Wheel& BuildWheel(SceneObject& root, const game::CarTuning& t, const game::WheelTuning& w) {
  engine::Scene& s = root.scene();
  SceneObject& o = s.CreateObject("Wheel" + w.Name, &root.transform());
  // The object is the suspension mount; the collider's ray starts here.
  o.transform().SetLocalPosition(w.Position + Vector3(0, t.MountAboveCentre(w), 0));
  auto& c = o.AddComponent<engine::WheelCollider>();
  c.radius = w.Radius;
  c.mass = w.Mass;
  c.suspensionDistance = w.SuspensionDistance;
  c.suspensionSpring.spring = w.Spring;
  c.suspensionSpring.damper = w.Damper;
  c.suspensionSpring.targetPosition = w.TargetPosition;
  c.forceAppPointDistance = w.ForceAppPointDistance;
  c.forwardFriction = w.ForwardFriction;
  c.sidewaysFriction = w.SidewaysFriction;
  auto& wheel = o.AddComponent<game::Wheel>();
  wheel.SteerPercent = w.SteerPercent;
  wheel.DriveWheel = w.Drive;
  wheel.MaxBrakeTorque = w.MaxBrakeTorque;
  wheel.HandBrakeWheel = w.HandBrake;
  wheel.AntiRollBar = w.AntiRollBar;
  wheel.MaxSuspensionWheelAngle = w.MaxSuspensionWheelAngle;

  // The visible wheel: the Wheel spins, steers and places this object; its children are the looks.
  SceneObject& view = s.CreateObject("View", &o.transform());
  view.transform().SetLocalPosition({0, -t.MountAboveCentre(w), 0});
  wheel.WheelView = &view.transform();
  const auto rubber = kit::Lit({0.08f, 0.08f, 0.09f, 1}, "Tyre", 0.15f);
  const auto alloy = kit::Lit({0.72f, 0.74f, 0.77f, 1}, "Rim", 0.7f, 0.8f);
  const float outward = w.Position.x < 0.0f ? -1.0f : 1.0f;
  kit::Visual(view, "Tyre", MakeTyre(w.Radius, w.Width), rubber, {});
  kit::Visual(view, "Rim", engine::MakeCylinder(w.Radius * 0.63f, w.Radius * 0.63f, w.Width * 0.8f, 20), alloy, {},
              Quaternion::AngleAxis(90.0f, Vector3::Forward()));
  for (int k = 0; k < 3; ++k)
    kit::Visual(view, "Spoke", engine::MakeBox({0.03f, w.Radius * 1.15f, 0.07f}), rubber,
                {outward * w.Width * 0.42f, 0, 0},
                Quaternion::AngleAxis(60.0f * static_cast<float>(k), Vector3::Right()));
  return wheel;
}

}  // namespace

void BuildCar(SceneObject& root, const game::CarTuning& t) {
  engine::Scene& s = root.scene();
  BuildBody(root, t);
  auto& body = root.AddComponent<engine::RigidBody>();
  body.mass = t.Mass;
  body.angularDrag = t.AngularDrag;
  root.AddComponent<AeroDrag>().Coefficient = t.AeroDrag;

  auto& car = root.AddComponent<game::CarController>();
  car.VehicleName = t.DisplayName;
  car.Engine = t.Engine;
  car.Gearbox = t.Gearbox;
  car.Steer = t.Steer;
  car.StartEngineInAwake = true;

  SceneObject& com = s.CreateObject("COM", &root.transform());
  com.transform().SetLocalPosition(t.CenterOfMass);
  car.COM = &com.transform();

  SceneObject& engineObject = s.CreateObject("Engine", &root.transform());
  engineObject.transform().SetLocalPosition({0, t.Body.Clearance + t.Body.Height * 0.5f, t.Body.Length * 0.3f});
  auto& engineHealth = engineObject.AddComponent<game::DamageableObject>();
  engineHealth.Health = t.Damage.Health.Engine;
  car.EngineDamageableObject = &engineHealth;

  std::map<std::string, game::Wheel*> byName;
  for (const game::WheelTuning& w : t.Wheels) {
    game::Wheel& wheel = BuildWheel(root, t, w);
    byName[w.Name] = &wheel;
    car.Wheels.push_back(&wheel);
  }
  for (const game::WheelTuning& w : t.Wheels)
    if (!w.AntiRollPartner.empty()) byName[w.Name]->AntiRollWheel = byName[w.AntiRollPartner];

  SceneObject& eye = s.CreateObject("FirstPersonCamera", &root.transform());
  eye.transform().SetLocalPosition({-0.35f, t.Body.Clearance + t.Body.Height + t.Body.CabinHeight * 0.6f, 0.0f});
  car.FirstPersonCameraPos = &eye.transform();
  // The driver's seat is on the left: the steering-wheel marker tells a walker which side to get out.
  SceneObject& steerWheel = s.CreateObject("SteerWheel", &root.transform());
  steerWheel.transform().SetLocalPosition(
      {-0.35f, t.Body.Clearance + t.Body.Height + 0.1f, t.Body.CabinOffset + t.Body.CabinLength * 0.25f});
  car.SteerWheel = &steerWheel.transform();

  // The tow ball, where every car takes a trailer's hitch.
  SceneObject& towBall = s.CreateObject("TowBall", &root.transform());
  towBall.transform().SetLocalPosition({0, kHitchHeight, -t.Body.Length * 0.5f - 0.12f});
  car.TrailerConnectorPosition = &towBall.transform();
  car.TrailerConnectorMask = engine::LayerMask::Of(kTrailerConnectorLayer);

  BuildCarDamage(root, t);
  BuildCarEffects(root, t);
  BuildCarSound(root, t);
}

std::vector<std::string> RegisterCars(engine::Runtime& runtime) {
  RegisterVehicleEffects(runtime);
  std::vector<std::filesystem::path> files;
  const std::filesystem::path dir = std::filesystem::path(ContentDir()) / "cars";
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator(dir, ec))
    if (entry.path().extension() == ".json") files.push_back(entry.path());
  if (ec) engine::Log::Error("cars: cannot list {0}: {1}", dir.string(), ec.message());
  std::sort(files.begin(), files.end());

  auto settings = std::make_shared<game::Settings>();
  settings->GameSettings = std::make_shared<game::GameSettings>();
  settings->GameSettings->LayerForAiDetection = kAiDetectionLayer;
  settings->ResourcesSettings = std::make_shared<game::ResourcesSettings>();
  settings->ResourcesSettings->DefaultGroundDetection =
      runtime.templates().Register("DefaultGroundDetection", [](SceneObject& root) {
        game::GroundConfig asphalt;
        asphalt.Caption = "Asphalt";
        asphalt.GroundType = game::GroundType::Asphalt;
        asphalt.WheelStiffness = 1.0f;
        asphalt.RollingResistance = 0.015f;
        root.AddComponent<game::GroundDetection>().Configs = {asphalt};
      });

  std::vector<std::string> names;
  std::map<std::string, std::filesystem::path> fileOf;  // name -> the file that registered it
  for (const std::filesystem::path& file : files) {
    std::optional<game::CarTuning> tuning = game::LoadCarTuning(file);
    if (!tuning) continue;
    const std::string name = tuning->Name;
    if (auto [first, added] = fileOf.emplace(name, file); !added) {
      engine::Log::Error("car tuning {0}: 'name' = {1} is taken by {2}; the car is not registered", file.string(), name,
                         first->second.string());
      continue;
    }
    engine::Template tmpl = runtime.templates().Register(name, [t = *tuning](SceneObject& root) { BuildCar(root, t); });
    settings->GameSettings->AvailableVehicles.push_back(tmpl);
    names.push_back(name);
  }
  runtime.resources().Add(game::B::kSettingsName, settings);
  return names;
}

}  // namespace content
