/*
 * Builds a rideable motorbike from primitive meshes and a tuning, and registers one template per
 * tuning file in the bikes folder. The frame and rider are fixed to the root, while the handlebar,
 * fork and swing arm are separate objects handed to the bike controller to move. Each wheel is
 * split in two: a collider object on the root for the physics, and a visible model under the fork
 * or swing arm. The tuning is applied near the end, once the controller has its wheels and views,
 * and the views are then put back on their carriers.
 */
#include "content/vehicles/bike_template.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <memory>
#include <set>

#include "content/content.h"
#include "content/kit/mesh_kit.h"
#include "content/vehicles/car_effects.h"
#include "content/vehicles/car_mesh.h"
#include "content/vehicles/car_sound.h"
#include "engine/core/log.h"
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
#include "game/damage/damageable_object.h"
#include "game/damage/light_object.h"
#include "game/vehicle/aero_drag.h"
#include "game/vehicle/apply_tuning.h"
#include "game/vehicle/bike_controller.h"
#include "game/vehicle/bike_wheel.h"

namespace content {
namespace {

using engine::Color;
using engine::Quaternion;
using engine::SceneObject;
using engine::Vector3;

// Where the frame's parts sit (m, in the bike's space; z forward, y up from the ground).
constexpr float kHeadY = 1.0f;       // steering head, where the handlebar turns
constexpr float kSwingArmY = 0.45f;  // swing-arm pivot behind the engine
constexpr float kSwingArmZ = -0.12f;
// The seat, the front of the sub-frame and the rider's hips are measured from this, but the
// shoulders, knees and feet are not, so changing it alters the rider's pose.
constexpr float kSeatY = 0.86f;

// A box from `from` to `to` (in `parent`'s space), `thickness` across: rails, limbs, fork legs.
SceneObject& Rod(SceneObject& parent, const std::string& name, const Vector3& from, const Vector3& to, float thickness,
                 const kit::MaterialPtr& material) {
  // The box is made as long as the distance between the ends, centred halfway and turned so its z
  // axis runs along them. The two ends must differ, or there is no direction to turn to.
  const Vector3 d = to - from;
  // A rod that points nearly straight up or down is almost parallel to the usual up vector, which
  // would leave its roll undefined, so forward serves as the up vector there.
  const Quaternion q =
      Quaternion::LookRotation(d.normalized(), std::abs(d.normalized().y) > 0.99f ? Vector3::Forward() : Vector3::Up());
  return kit::Visual(parent, name, engine::MakeBox({thickness, thickness, d.magnitude()}), material, (from + to) * 0.5f,
                     q);
}

// Makes two materials with the same lens colour, of which only the lit one has emission. The box
// starts with the unlit one and the light component gets the other to switch to.
void Lamp(SceneObject& parent, const std::string& name, game::CarLightType role, const Color& lens, const Color& glow,
          const Vector3& position, const Vector3& size) {
  auto off = kit::Lit(lens, name + "Off", 0.85f);
  auto on = kit::Lit(lens, name + "On", 0.85f);
  on->properties.SetColor(engine::Material::kEmissionColor, glow);
  // Corners are rounded by 30% of the smaller of width and height: the 0.16 by 0.12 head lamp gets
  // 0.036.
  SceneObject& o = kit::Visual(parent, name, MakeRoundedBox(size, std::min(size.x, size.y) * 0.3f, 3), off, position);
  auto& lamp = o.AddComponent<game::LightObject>();
  lamp.CarLightType = role;
  lamp.OnLightMaterial = on;
  lamp.Health = 3.5f;
}

// The visible wheel: tyre, rim and a brake disc, spun by its BikeWheel.
SceneObject& WheelModel(SceneObject& parent, const game::WheelTuning& w) {
  // Everything hangs on one empty object whose origin is the wheel's centre, so moving or spinning
  // that object carries the whole wheel about its axle.
  SceneObject& view = parent.scene().CreateObject("View", &parent.transform());
  const auto rubber = kit::Lit({0.07f, 0.07f, 0.08f, 1}, "Tyre", 0.2f);
  const auto alloy = kit::Lit({0.15f, 0.15f, 0.17f, 1}, "BikeRim", 0.6f, 0.8f);
  const auto disc = kit::Lit({0.7f, 0.7f, 0.72f, 1}, "Disc", 0.8f, 0.9f);
  kit::Visual(view, "Tyre", MakeTyre(w.Radius, w.Width), rubber, {});
  // The cylinder's own axis is y; a quarter turn about z lays it along x, the axle's direction.
  const Quaternion axle = Quaternion::AngleAxis(90.0f, Vector3::Forward());
  kit::Visual(view, "Rim", engine::MakeCylinder(w.Radius * 0.72f, w.Radius * 0.72f, w.Width * 0.6f, 20), alloy, {},
              axle);
  // Sits outside the tyre's side: for a 0.12 wide wheel its centre is at x = 0.07 and, being 0.01
  // thick, it clears the tyre by 5 mm.
  kit::Visual(view, "Disc", engine::MakeCylinder(w.Radius * 0.5f, w.Radius * 0.5f, 0.01f, 20), disc,
              {w.Width * 0.5f + 0.01f, 0, 0}, axle);
  // Each bar crosses the whole wheel, so three of them at 0, 60 and 120 degrees look like six
  // spokes. They reach 0.7 of the radius, just inside the rim's 0.72.
  for (int k = 0; k < 3; ++k)
    kit::Visual(view, "Spoke", engine::MakeBox({0.025f, w.Radius * 1.4f, 0.04f}), alloy, {},
                Quaternion::AngleAxis(60.0f * static_cast<float>(k), Vector3::Right()));
  return view;
}

// The physical half of a wheel, without any mesh. Its view is left unset here because the fork or
// swing arm that carries the model does not exist yet.
game::BikeWheel& WheelObject(SceneObject& root, const game::WheelTuning& w) {
  SceneObject& o = root.scene().CreateObject("Wheel" + w.Name, &root.transform());
  o.transform().SetLocalPosition(w.Position);
  o.AddComponent<engine::WheelCollider>().radius = w.Radius;
  return o.AddComponent<game::BikeWheel>();
}

// Places the fixed bodywork, lamps and main collider under one "Body" object, using coordinates in
// the bike's space. Nothing here steers or follows the suspension.
void BuildFrame(SceneObject& root, const game::CarTuning& t) {
  engine::Scene& s = root.scene();
  SceneObject& body = s.CreateObject("Body", &root.transform());
  auto paint = kit::Lit(Color::White(), "BikePaint", 0.7f, 0.3f);
  auto black = kit::Lit({0.05f, 0.05f, 0.06f, 1}, "BikeBlack", 0.3f);
  auto metal = kit::Lit({0.45f, 0.46f, 0.48f, 1}, "BikeMetal", 0.5f, 0.8f);
  auto chrome = kit::Lit({0.8f, 0.8f, 0.82f, 1}, "BikeChrome", 0.9f, 1.0f);

  // The tank is the shell the tuning paints; the tail and the nose share its paint.
  auto tank = MakeRoundedBox({0.34f, 0.26f, 0.52f}, 0.1f, 8);
  tank->name = t.Name + "Tank";
  kit::Visual(body, "Shell", tank, paint, {0, 0.98f, 0.22f});
  kit::Visual(body, "Tail", MakeRoundedBox({0.22f, 0.14f, 0.42f}, 0.05f, 4), paint, {0, 0.94f, -0.62f},
              Quaternion::AngleAxis(-10.0f, Vector3::Right()));
  kit::Visual(body, "Nose", MakeRoundedBox({0.3f, 0.3f, 0.2f}, 0.08f, 4), paint, {0, kHeadY + 0.05f, 0.66f},
              Quaternion::AngleAxis(-20.0f, Vector3::Right()));
  kit::Visual(body, "Seat", MakeRoundedBox({0.3f, 0.1f, 0.55f}, 0.04f, 4), black, {0, kSeatY + 0.05f, -0.28f});
  kit::Visual(body, "Engine", MakeRoundedBox({0.36f, 0.34f, 0.44f}, 0.05f, 4), metal, {0, 0.52f, 0.06f});
  kit::Visual(body, "Cylinders", MakeRoundedBox({0.3f, 0.26f, 0.2f}, 0.04f, 4), metal, {0, 0.74f, 0.2f},
              Quaternion::AngleAxis(-25.0f, Vector3::Right()));
  for (int side : {-1, 1}) {
    const float x = 0.12f * static_cast<float>(side);
    // Runs from the steering head down to just above the swing arm's pivot, so the frame still
    // meets both moving parts if those constants change.
    Rod(body, "Rail", {x, kHeadY, 0.55f}, {x, kSwingArmY + 0.05f, kSwingArmZ}, 0.05f, metal);
    // The tail end is drawn in to 0.8 of the width, from 0.12 to 0.096 either side.
    Rod(body, "SubFrame", {x, kSeatY, -0.1f}, {x * 0.8f, 0.9f, -0.75f}, 0.035f, metal);
  }
  // The exhaust runs down from the engine along the right, its silencer under the tail.
  Rod(body, "Header", {0.1f, 0.55f, 0.25f}, {0.18f, 0.32f, -0.1f}, 0.05f, chrome);
  // Both turns are about x and simply add up: 90 degrees lays the cylinder along the bike, and the
  // other 12 tilt it, 78 in all.
  kit::Visual(body, "Silencer", engine::MakeCylinder(0.06f, 0.06f, 0.5f, 12), chrome, {0.2f, 0.42f, -0.45f},
              Quaternion::AngleAxis(-12.0f, Vector3::Right()) * Quaternion::AngleAxis(90.0f, Vector3::Right()));
  kit::Visual(body, "RearGuard", engine::MakeBox({0.14f, 0.02f, 0.4f}), black, {0, 0.72f, -0.78f},
              Quaternion::AngleAxis(25.0f, Vector3::Right()));

  // Each lens has a dim base colour and a glow whose main channels exceed 1, so a lit lamp is
  // brighter than plain white light on the lens could make it.
  const Color white{0.9f, 0.9f, 0.85f, 1}, whiteGlow{2.0f, 2.0f, 1.8f, 1};
  const Color red{0.42f, 0.04f, 0.03f, 1}, redGlow{1.7f, 0.08f, 0.05f, 1};
  const Color amber{0.72f, 0.4f, 0.05f, 1}, amberGlow{1.7f, 0.8f, 0.05f, 1};
  Lamp(body, "HeadLamp", game::CarLightType::Main, white, whiteGlow, {0, kHeadY + 0.02f, 0.77f}, {0.16f, 0.12f, 0.05f});
  Lamp(body, "BrakeLamp", game::CarLightType::Brake, red, redGlow, {0, 0.93f, -0.85f}, {0.14f, 0.06f, 0.04f});
  for (int side : {-1, 1}) {
    // Negative x is the bike's left, and the same sign picks the indicator's role, so position and
    // role cannot disagree.
    const float x = 0.16f * static_cast<float>(side);
    const game::CarLightType turn = side < 0 ? game::CarLightType::TurnLeft : game::CarLightType::TurnRight;
    const std::string name = side < 0 ? "Left" : "Right";
    Lamp(body, "TurnFront" + name, turn, amber, amberGlow, {x, kHeadY - 0.05f, 0.72f}, {0.05f, 0.04f, 0.06f});
    Lamp(body, "TurnRear" + name, turn, amber, amberGlow, {x, 0.9f, -0.86f}, {0.05f, 0.04f, 0.06f});
  }

  // What the bike meets the world with; the wheels' rays do the ground.
  auto& hull = body.AddComponent<engine::BoxCollider>();
  // With this centre the box spans 0.505 to 1.055 m in height and -0.82 to 0.78 m in length,
  // leaving the lowest half metre to the wheels.
  hull.size = {0.4f, 0.55f, 1.6f};
  hull.center = {0, 0.78f, -0.02f};
}

// A rider in leathers, sitting on the seat with the hands on the bars.
void BuildRider(SceneObject& root) {
  engine::Scene& s = root.scene();
  SceneObject& rider = s.CreateObject("Rider", &root.transform());
  auto leathers = kit::Lit({0.12f, 0.12f, 0.14f, 1}, "Leathers", 0.35f);
  auto stripe = kit::Lit({0.85f, 0.2f, 0.1f, 1}, "LeatherStripe", 0.35f);
  auto helmet = kit::Lit({0.92f, 0.92f, 0.9f, 1}, "Helmet", 0.8f, 0.3f);
  auto visor = kit::Lit({0.05f, 0.06f, 0.08f, 1}, "Visor", 0.95f, 0.5f);
  // The hips come out at 1.0 m, 4 cm above the top of the seat at 0.96. Torso and limbs are rods
  // between such joints, and neighbours share an end point so that they meet.
  const Vector3 hips{0, kSeatY + 0.14f, -0.3f}, shoulders{0, 1.42f, 0.02f};
  Rod(rider, "Torso", hips, shoulders, 0.34f, leathers);
  // A rod slightly wider than the torso, 0.36 against 0.34, so it shows 1 cm on each side. The
  // scale flattens it to 0.36 * 0.25 = 0.09 and shortens it by a tenth.
  Rod(rider, "Stripe", hips + Vector3(0, 0.05f, 0.02f), shoulders + Vector3(0, 0, 0.02f), 0.36f, stripe)
      .transform()
      .SetLocalScale({1.0f, 0.25f, 0.9f});
  kit::Visual(rider, "Helmet", engine::MakeSphere(0.15f, 14, 10), helmet, shoulders + Vector3(0, 0.2f, 0.08f));
  kit::Visual(rider, "Visor", MakeRoundedBox({0.22f, 0.08f, 0.06f}, 0.03f, 3), visor,
              shoulders + Vector3(0, 0.2f, 0.21f));
  for (int side : {-1, 1}) {
    const float x = static_cast<float>(side);
    // The hands follow the steering head's height but belong to the rider object, which is not a
    // child of the handlebar.
    const Vector3 shoulder{0.19f * x, 1.38f, 0.02f}, elbow{0.26f * x, 1.2f, 0.28f},
        hand{0.3f * x, kHeadY + 0.08f, 0.5f};
    Rod(rider, "UpperArm", shoulder, elbow, 0.1f, leathers);
    Rod(rider, "Forearm", elbow, hand, 0.09f, leathers);
    const Vector3 hip{0.14f * x, kSeatY + 0.1f, -0.28f}, knee{0.2f * x, 0.82f, 0.2f}, foot{0.18f * x, 0.38f, -0.05f};
    Rod(rider, "Thigh", hip, knee, 0.15f, leathers);
    Rod(rider, "Shin", knee, foot, 0.12f, leathers);
    kit::Visual(rider, "Boot", engine::MakeBox({0.1f, 0.1f, 0.24f}), leathers, foot + Vector3(0, -0.02f, 0.06f));
  }
  // A second box for the rider's upper body, from 0.92 to 1.52 m high. It overlaps the top of the
  // frame's box at 1.055, so there is no gap between them.
  auto& seat = rider.AddComponent<engine::BoxCollider>();
  seat.size = {0.4f, 0.6f, 0.45f};
  seat.center = {0, 1.22f, -0.12f};
}

}  // namespace

// Assembles the whole bike on an existing root. The order matters: forks need the wheel positions,
// the wheel views need the forks, and the tuning needs the views.
void BuildBike(SceneObject& root, const game::BikeTuning& tuning) {
  const game::CarTuning& t = tuning.Car;
  engine::Scene& s = root.scene();
  BuildFrame(root, t);
  BuildRider(root);
  root.AddComponent<engine::RigidBody>();
  root.AddComponent<game::AeroDrag>();
  auto& bike = root.AddComponent<game::BikeController>();
  bike.StartEngineInAwake = true;
  bike.Bike = tuning.Bike;

  SceneObject& com = s.CreateObject("COM", &root.transform());
  bike.COM = &com.transform();
  // Leaning forward puts the weight over the front wheel, leaning back over the rear one.
  const game::WheelTuning& front = t.Wheels[0];
  // Wheel 0 is the front and wheel 1 the rear, so the tuning must list at least these two in that
  // order.
  const game::WheelTuning& rear = t.Wheels[1];
  SceneObject& forward = s.CreateObject("FrontCom", &root.transform());
  // Same height as the tuned centre of mass, moved 60% of the way to the wheel: a front wheel at z
  // = 0.7 gives 0.42.
  forward.transform().SetLocalPosition({0, t.CenterOfMass.y, front.Position.z * 0.6f});
  bike.FrontComPosition = &forward.transform();
  SceneObject& back = s.CreateObject("RearCom", &root.transform());
  back.transform().SetLocalPosition({0, t.CenterOfMass.y, rear.Position.z * 0.6f});
  bike.RearComPosition = &back.transform();

  // An empty object in the engine block's place, there only to carry the damageable part.
  SceneObject& engineObject = s.CreateObject("EnginePart", &root.transform());
  engineObject.transform().SetLocalPosition({0, 0.55f, 0.06f});
  bike.EngineDamageableObject = &engineObject.AddComponent<game::DamageableObject>();

  game::BikeWheel& frontWheel = WheelObject(root, front);
  game::BikeWheel& rearWheel = WheelObject(root, rear);
  // Front first, matching the order of the wheels in the tuning.
  bike.Wheels = {&frontWheel, &rearWheel};

  // The handlebar turns about the steering head; the fork under it follows the front suspension and
  // carries the front wheel.
  auto black = kit::Lit({0.05f, 0.05f, 0.06f, 1}, "BikeBlack", 0.3f);
  auto chrome = kit::Lit({0.8f, 0.8f, 0.82f, 1}, "BikeChrome", 0.9f, 1.0f);
  SceneObject& bar = s.CreateObject("Handlebar", &root.transform());
  // The bar's origin is on the steering head, 0.2 m behind the front wheel's centre. The parts
  // below are placed relative to this point, so they turn around it.
  bar.transform().SetLocalPosition({0, kHeadY, front.Position.z - 0.2f});
  bike.Handlebar = &bar.transform();
  Rod(bar, "Bar", {-0.32f, 0.1f, 0.28f}, {0.32f, 0.1f, 0.28f}, 0.035f, chrome);
  for (int side : {-1, 1})
    kit::Visual(bar, "Grip", engine::MakeBox({0.12f, 0.045f, 0.045f}), black,
                {0.3f * static_cast<float>(side), 0.1f, 0.28f});
  SceneObject& fork = s.CreateObject("FrontFork", &bar.transform());
  // At rest the fork hangs by the wheel's rest drop below where it was made: make it that much higher.
  const float frontDrop = t.MountAboveCentre(front);
  // The wheel's centre as seen from the bar. For a wheel at y = 0.3, z = 0.7 the bar is at y =
  // 1.0, z = 0.5, which gives (0, -0.7, 0.2); a rest drop of 0.1 then puts the fork at y = -0.6.
  const Vector3 axle = Vector3(0, front.Position.y, front.Position.z) - bar.transform().localPosition();
  fork.transform().SetLocalPosition(axle + Vector3(0, frontDrop, 0));
  bike.FrontFork = &fork.transform();
  // In the fork's space the steering head at rest is at minus `axle`, so the legs run from the
  // wheel's centre to 0.1 above and 0.12 ahead of it. In the example above the top end is y = 0.8,
  // z = -0.08.
  for (int side : {-1, 1})
    Rod(fork, "ForkLeg", {0.09f * static_cast<float>(side), 0, 0},
        {0.09f * static_cast<float>(side), -axle.y + 0.1f, -axle.z + 0.12f}, 0.045f, chrome);
  kit::Visual(fork, "FrontGuard", engine::MakeBox({0.13f, 0.02f, 0.45f}), black, {0, front.Radius + 0.04f, 0.02f});
  // As a child of the fork, which is a child of the bar, the wheel model both steers and rides up
  // and down.
  frontWheel.WheelView = &WheelModel(fork, front).transform();

  // The swing arm, turned by the bike to follow the rear wheel, carries it.
  SceneObject& arm = s.CreateObject("RearFork", &root.transform());
  arm.transform().SetLocalPosition({0, kSwingArmY, kSwingArmZ});
  bike.RearFork = &arm.transform();
  const float rearDrop = t.MountAboveCentre(rear);
  // Two points seen from the swing arm's pivot: where the wheel is mounted, and where its centre
  // rests once it has dropped.
  const Vector3 mount = Vector3(0, rear.Position.y + rearDrop, rear.Position.z) - arm.transform().localPosition();
  const Vector3 centre = Vector3(0, rear.Position.y, rear.Position.z) - arm.transform().localPosition();
  // Placed along the arm's line to the mount at the centre's reach; the arm swings it onto the centre.
  const Vector3 hub = mount.normalized() * centre.magnitude();
  auto metal = kit::Lit({0.45f, 0.46f, 0.48f, 1}, "BikeMetal", 0.5f, 0.8f);
  for (int side : {-1, 1})
    Rod(arm, "Arm", {0.1f * static_cast<float>(side), 0, 0}, hub + Vector3(0.1f * static_cast<float>(side), 0, 0),
        0.06f, metal);
  // The offset from the pivot needs an object of its own, because the wheel model's local position
  // is reset to zero below.
  SceneObject& hubObject = s.CreateObject("RearHub", &arm.transform());
  hubObject.transform().SetLocalPosition(hub);
  rearWheel.WheelView = &WheelModel(hubObject, rear).transform();

  SceneObject& eye = s.CreateObject("FirstPersonCamera", &root.transform());
  // A child of the root, so it goes with the bike but does not turn with the handlebar.
  eye.transform().SetLocalPosition({0, 1.55f, 0.12f});
  bike.FirstPersonCameraPos = &eye.transform();

  BuildCarEffects(root, t);
  BuildCarSound(root, t);
  // Must follow the assignment of both wheel views, which it moves, and precede the two resets
  // below, which undo that move.
  game::ApplyTuning(bike, t);
  // The tuning hangs the wheel models under the wheel objects' mounts; the forks carry them here.
  frontWheel.WheelView->SetLocalPosition({});
  rearWheel.WheelView->SetLocalPosition({});
}

// Loads the tuning files in the bikes folder, registers a template for each usable one and returns
// the names registered. A file that fails is skipped and the rest still load.
std::vector<std::string> RegisterBikes(engine::Runtime& runtime) {
  std::vector<std::filesystem::path> files;
  const std::filesystem::path dir = std::filesystem::path(ContentDir()) / "bikes";
  // With an error code a folder that cannot be opened gives an empty listing and a log entry
  // instead of an exception.
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator(dir, ec))
    if (entry.path().extension() == ".json") files.push_back(entry.path());
  if (ec) engine::Log::Error("bikes: cannot list {0}: {1}", dir.string(), ec.message());
  // Directory order is unspecified; sorting keeps the bike list the same from run to run and
  // decides which of two files with one name is registered, the earlier path.
  std::sort(files.begin(), files.end());
  std::vector<std::string> names;
  for (const std::filesystem::path& file : files) {
    std::optional<game::BikeTuning> tuning = game::LoadBikeTuning(file);
    if (!tuning) continue;
    const std::string name = tuning->Car.Name;
    if (runtime.templates().Has(name)) {
      engine::Log::Error("bike tuning {0}: 'name' = {1} is taken; the bike is not registered", file.string(), name);
      continue;
    }
    // The template gets its own copy of the tuning, since the loop's one is gone by the time a
    // bike is built from it.
    runtime.templates().Register(name, [t = *tuning](SceneObject& root) { BuildBike(root, t); });
    names.push_back(name);
  }
  // Published even when no bike was registered, so a lookup finds an empty list and not a missing
  // resource.
  auto list = std::make_shared<BikeList>();
  list->Names = names;
  runtime.resources().Add(BikeList::kName, list);
  return names;
}

}  // namespace content
