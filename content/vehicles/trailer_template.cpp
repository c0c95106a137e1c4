#include "content/vehicles/trailer_template.h"

#include <string>

#include "content/kit/mesh_kit.h"
#include "content/vehicles/car_mesh.h"
#include "engine/physics/box_collider.h"
#include "engine/physics/rigid_body.h"
#include "engine/physics/wheel_collider.h"
#include "engine/render/material.h"
#include "engine/render/primitives.h"
#include "engine/run/runtime.h"
#include "engine/scene/scene.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/template.h"
#include "game/damage/car_light_type.h"
#include "game/damage/light_object.h"
#include "game/feedback/car_lighting.h"
#include "game/vehicle/trailer_controller.h"
#include "game/vehicle/wheel.h"

namespace content {
namespace {

using engine::Quaternion;
using engine::SceneObject;
using engine::Vector3;

// Dimensions (m) and masses (kg). The axle sits a little behind the middle of the bed, so some
// 15 % of the weight rests on the hitch (or the leg): a trailer that pushes down on the tow ball
// follows straight instead of snaking.
constexpr float kBedLength = 3.2f, kBedWidth = 1.7f, kBedThickness = 0.14f;
constexpr float kBedTop = 0.72f;  // above the ground at rest
constexpr float kAxleZ = -0.35f;
constexpr float kHitchZ = kFlatbedHitchZ;  // the drawbar reaches 1.2 m ahead of the bed
constexpr float kWheelRadius = 0.3f, kWheelWidth = 0.2f, kTrack = 1.55f;
constexpr float kBedMass = 380.0f, kLoadMass = 320.0f;
constexpr float kSpring = 40000.0f, kDamper = 3500.0f, kTravel = 0.16f, kTarget = 0.3f;
constexpr float kLegFootHalf = 0.08f;
const Vector3 kLegDown{0, kLegFootHalf, kHitchZ - 0.35f};        // the foot's centre, on the ground while parked
const Vector3 kLegUp{0, kLegFootHalf + 0.25f, kHitchZ - 0.35f};  // raised clear while towed

// Mount height above the wheel centre when the axle carries its share of the weight.
float MountAboveCentre() {
  const float total = kBedMass + kLoadMass;
  const float perWheel = total * 9.81f * (kHitchZ / (kHitchZ - kAxleZ)) * 0.5f;
  const float compression = kTarget * kTravel + perWheel / kSpring;
  return kTravel - compression;
}

game::LightObject& Lamp(SceneObject& body, const std::string& name, game::CarLightType role, const engine::Color& lens,
                        const engine::Color& glow, const Vector3& position) {
  auto off = kit::Lit(lens, name + "Off", 0.85f);
  auto on = kit::Lit(lens, name + "On", 0.85f);
  on->properties.SetColor(engine::Material::kEmissionColor, glow);
  SceneObject& o = kit::Visual(body, name, MakeRoundedBox({0.22f, 0.08f, 0.05f}, 0.02f, 3), off, position);
  auto& lamp = o.AddComponent<game::LightObject>();
  lamp.CarLightType = role;
  lamp.OnLightMaterial = on;
  lamp.Health = 3.5f;
  return lamp;
}

}  // namespace

void BuildFlatbedTrailer(SceneObject& root) {
  engine::Scene& s = root.scene();
  auto steel = kit::Lit({0.22f, 0.24f, 0.27f, 1}, "TrailerSteel", 0.4f, 0.6f);
  auto deck = kit::Lit({0.55f, 0.42f, 0.26f, 1}, "TrailerDeck");
  auto crateWood = kit::Lit({0.68f, 0.5f, 0.28f, 1}, "TrailerCrate");
  auto strap = kit::Lit({0.9f, 0.55f, 0.05f, 1}, "TrailerStrap");

  SceneObject& body = s.CreateObject("Body", &root.transform());
  const float bedY = kBedTop - kBedThickness * 0.5f;
  kit::Visual(body, "Bed", engine::MakeBox({kBedWidth, kBedThickness, kBedLength}), deck, {0, bedY, 0});
  auto& bed = body.AddComponent<engine::BoxCollider>();
  bed.size = {kBedWidth, kBedThickness, kBedLength};
  bed.center = {0, bedY, 0};
  // The drawbar: two rails meeting at the hitch.
  for (int side : {-1, 1}) {
    const float x0 = static_cast<float>(side) * kBedWidth * 0.4f;
    const Vector3 from{x0, bedY - 0.05f, kBedLength * 0.5f}, to{0, kHitchHeight, kHitchZ};
    const Vector3 mid = (from + to) * 0.5f, d = to - from;
    const Quaternion q = Quaternion::LookRotation(d.normalized(), Vector3::Up());
    kit::Visual(body, "Drawbar", engine::MakeBox({0.08f, 0.08f, d.magnitude()}), steel, mid, q);
  }
  kit::Visual(body, "Coupling", engine::MakeBox({0.14f, 0.12f, 0.22f}), steel, {0, kHitchHeight, kHitchZ - 0.05f});
  // Mudguards over the wheels.
  for (int side : {-1, 1})
    kit::Visual(body, "Mudguard", engine::MakeBox({0.28f, 0.04f, 0.8f}), steel,
                {static_cast<float>(side) * kTrack * 0.5f, kBedTop + 0.02f, kAxleZ});

  // The load: two crates under a strap, fixed to the bed (they add to its mass, not their own).
  const Vector3 crates[] = {{0, kBedTop + 0.4f, 0.55f}, {0, kBedTop + 0.3f, -0.75f}};
  const Vector3 crateSizes[] = {{1.4f, 0.8f, 1.3f}, {1.3f, 0.6f, 1.1f}};
  for (int i = 0; i < 2; ++i) {
    SceneObject& crate = kit::Visual(body, "Crate", engine::MakeBox(crateSizes[i]), crateWood, crates[i]);
    crate.AddComponent<engine::BoxCollider>().size = crateSizes[i];
    kit::Visual(crate, "Strap", engine::MakeBox({crateSizes[i].x + 0.02f, crateSizes[i].y + 0.02f, 0.08f}), strap, {});
  }

  auto& rb = root.AddComponent<engine::RigidBody>();
  rb.mass = kBedMass + kLoadMass;
  rb.angularDrag = 0.05f;

  auto& trailer = root.AddComponent<game::TrailerController>();
  trailer.VehicleName = "Flatbed";
  SceneObject& com = s.CreateObject("COM", &root.transform());
  com.transform().SetLocalPosition({0, kBedTop + 0.1f, kAxleZ + 0.4f});
  trailer.COM = &com.transform();

  SceneObject& hitch = s.CreateObject("Hitch", &root.transform());
  hitch.transform().SetLocalPosition({0, kHitchHeight, kHitchZ});
  trailer.TrailerConnectorPosition = &hitch.transform();
  // The connector: a trigger round the coupling that a car's rear backs into.
  SceneObject& connector = s.CreateObject("Connector", &root.transform());
  connector.SetLayer(kTrailerConnectorLayer);
  connector.transform().SetLocalPosition({0, kHitchHeight, kHitchZ + 0.2f});
  auto& trigger = connector.AddComponent<engine::BoxCollider>();
  trigger.isTrigger = true;
  trigger.size = {1.2f, 1.0f, 1.4f};

  // The support leg: its foot carries the front while parked and lifts clear when towed.
  SceneObject& leg = s.CreateObject("SupportLeg", &root.transform());
  leg.transform().SetLocalPosition(kLegDown);
  kit::Visual(leg, "Post", engine::MakeBox({0.06f, kHitchHeight, 0.06f}), steel, {0, kHitchHeight * 0.5f, 0});
  kit::Visual(leg, "Foot", engine::MakeBox({0.2f, kLegFootHalf * 2, 0.2f}), steel, {});
  auto& foot = leg.AddComponent<engine::BoxCollider>();
  foot.size = {0.2f, kLegFootHalf * 2, 0.2f};
  trailer.TrailerSupportObject = &leg;
  trailer.DisconnectedSupportPosition = kLegDown;
  trailer.ConnectedSupportPosition = kLegUp;

  const auto rubber = kit::Lit({0.08f, 0.08f, 0.09f, 1}, "Tyre", 0.15f);
  const auto rim = kit::Lit({0.7f, 0.72f, 0.74f, 1}, "Rim", 0.6f, 0.8f);
  for (int side : {-1, 1}) {
    SceneObject& w = s.CreateObject(side < 0 ? "WheelL" : "WheelR", &root.transform());
    w.transform().SetLocalPosition(
        {static_cast<float>(side) * kTrack * 0.5f, kWheelRadius + MountAboveCentre(), kAxleZ});
    auto& c = w.AddComponent<engine::WheelCollider>();
    c.radius = kWheelRadius;
    c.mass = 15.0f;
    c.suspensionDistance = kTravel;
    c.suspensionSpring.spring = kSpring;
    c.suspensionSpring.damper = kDamper;
    c.suspensionSpring.targetPosition = kTarget;
    auto& wheel = w.AddComponent<game::Wheel>();
    wheel.MaxBrakeTorque = 60000.0f;
    SceneObject& view = s.CreateObject("View", &w.transform());
    view.transform().SetLocalPosition({0, -MountAboveCentre(), 0});
    wheel.WheelView = &view.transform();
    kit::Visual(view, "Tyre", MakeTyre(kWheelRadius, kWheelWidth), rubber, {});
    kit::Visual(view, "Rim", engine::MakeCylinder(kWheelRadius * 0.6f, kWheelRadius * 0.6f, kWheelWidth * 0.8f, 16),
                rim, {}, Quaternion::AngleAxis(90.0f, Vector3::Forward()));
    trailer.Wheels.push_back(&wheel);
  }

  // Tail lamps on a rear bar; the towing car's lighting repeats every command on them.
  const float rear = -kBedLength * 0.5f - 0.03f, y = kBedTop - 0.12f;
  const engine::Color red{0.42f, 0.04f, 0.03f, 1}, redGlow{1.7f, 0.08f, 0.05f, 1};
  const engine::Color amber{0.72f, 0.4f, 0.05f, 1}, amberGlow{1.7f, 0.8f, 0.05f, 1};
  for (int side : {-1, 1}) {
    const float x = static_cast<float>(side) * kBedWidth * 0.38f;
    const std::string name = side < 0 ? "Left" : "Right";
    Lamp(body, "BrakeLamp" + name, game::CarLightType::Brake, red, redGlow, {x, y, rear});
    Lamp(body, "TurnRear" + name, side < 0 ? game::CarLightType::TurnLeft : game::CarLightType::TurnRight, amber,
         amberGlow, {x + static_cast<float>(side) * 0.2f, y, rear});
  }
  Lamp(body, "ReverseLamp", game::CarLightType::Reverse, {0.8f, 0.8f, 0.82f, 1}, {1.4f, 1.4f, 1.4f, 1}, {0, y, rear});
  trailer.CarLighting = &root.AddComponent<game::CarLighting>();
}

void RegisterTrailers(engine::Runtime& runtime) {
  runtime.templates().Register(kFlatbedTemplate, [](SceneObject& root) { BuildFlatbedTrailer(root); });
}

}  // namespace content
