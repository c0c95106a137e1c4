#include "content/vehicles/car_template.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <map>
#include <memory>

#include "content/content.h"
#include "content/effects/vehicle_effects.h"
#include "content/kit/mesh_kit.h"
#include "content/vehicles/car_body_shape.h"
#include "content/vehicles/car_damage.h"
#include "content/vehicles/car_effects.h"
#include "content/vehicles/car_mesh.h"
#include "content/vehicles/car_sound.h"
#include "content/vehicles/trailer_template.h"
#include "engine/core/log.h"
#include "engine/physics/box_collider.h"
#include "engine/physics/mesh_collider.h"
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
#include "game/damage/vehicle_damage_controller.h"
#include "game/garage/garage_catalogue.h"
#include "game/garage/t_body_color.h"
#include "game/vehicle/aero_drag.h"
#include "game/vehicle/apply_tuning.h"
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
// AddContactStandIns takes this off each half size of a box before using its corners, so the hull
// plus its margin ends about where the box did.
constexpr float kHullMargin = 0.01f;  // m around every hull collider
constexpr int kStandInVertices = 64;  // points a car's stand-in hulls are sampled to (the body's own)

// Lifts the shell's vertices near each wheel out to a circle around it: the wheel arches.
void CarveArches(engine::Mesh& mesh, const Vector3& shellCentre, const game::CarTuning& t) {
  // Works on a copy of the positions, which are relative to the shell's centre. Adding shellCentre
  // brings a vertex into the car's space, where the wheel positions are, and the results have it
  // subtracted again.
  std::vector<Vector3> p = mesh.positions();
  for (const game::WheelTuning& w : t.Wheels) {
    const float r = w.Radius + 0.05f;
    // Vertices closer to the middle of the car than the wheel's inner face, less 6 cm, stay put.
    // For a wheel at x = 0.75 with width 0.2 that limit is 0.75 - 0.1 - 0.06 = 0.59.
    const float innerX = std::abs(w.Position.x) - w.Width * 0.5f - 0.06f;
    for (Vector3& v : p) {
      const Vector3 world = v + shellCentre;
      // The product is positive only when vertex and wheel are on the same side of the car, so a
      // left wheel never carves the right flank.
      if (world.x * w.Position.x <= 0.0f || std::abs(world.x) < innerX) continue;
      const float dy = world.y - w.Position.y, dz = world.z - w.Position.z;
      const float d = std::sqrt(dy * dy + dz * dz);
      if (d >= r) continue;
      // Pushes the vertex straight away from the axle onto the circle. With r = 0.35 and a vertex
      // 0.1 above the axle, k is 3.5 and the vertex ends 0.35 above it. A vertex practically on
      // the axle has no direction to be pushed in, so it goes straight up by r.
      const float k = d > 1e-4f ? r / d : 0.0f;
      const float ny = d > 1e-4f ? w.Position.y + dy * k : w.Position.y + r;
      v.y = std::max(ny, w.Position.y) - shellCentre.y;  // never below the axle: no skirts under it
      v.z = (d > 1e-4f ? w.Position.z + dz * k : w.Position.z) - shellCentre.z;
    }
  }
  mesh.SetPositions(std::move(p));
  // The old normals belong to the uncarved box, so they are rebuilt from the moved vertices.
  mesh.RecalculateNormals();
}

// Shell and cabin share one paint material. The object names "Body", "Shell" and "Cabin" are a
// contract with AddContactStandIns, which finds the meshes by them; renaming one drops its points
// from the hulls.
void BuildBody(SceneObject& root, const game::CarTuning& t) {
  const BodyShape shape = MeasureBody(t.Body);
  // White until the tuning paints it: the colour is one of the car's numbers.
  auto paint = kit::Lit(engine::Color::White(), "CarPaint", 0.65f, 0.25f);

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

// Builds one wheel under the root and returns its Wheel component, whose address BuildCar stores
// in the controller's list.
game::Wheel& BuildWheel(SceneObject& root, const game::WheelTuning& w) {
  engine::Scene& s = root.scene();
  SceneObject& o = s.CreateObject("Wheel" + w.Name, &root.transform());
  // The object is the suspension mount, which the tuning lifts above the wheel centre; the
  // collider's ray starts here.
  o.transform().SetLocalPosition(w.Position);
  o.AddComponent<engine::WheelCollider>().radius = w.Radius;
  auto& wheel = o.AddComponent<game::Wheel>();

  // The visible wheel: the Wheel spins, steers and places this object; its children are the looks.
  SceneObject& view = s.CreateObject("View", &o.transform());
  wheel.WheelView = &view.transform();
  const auto rubber = kit::Lit({0.08f, 0.08f, 0.09f, 1}, "Tyre", 0.15f);
  const auto alloy = kit::Lit({0.72f, 0.74f, 0.77f, 1}, "Rim", 0.7f, 0.8f);
  // Sign of the side the wheel is on, used to put the spokes on the outer face: a left wheel of
  // width 0.2 gets them at x = -0.084.
  const float outward = w.Position.x < 0.0f ? -1.0f : 1.0f;
  kit::Visual(view, "Tyre", MakeTyre(w.Radius, w.Width), rubber, {});
  // The quarter turn about the forward axis lays the cylinder's axis along x, the axle.
  kit::Visual(view, "Rim", engine::MakeCylinder(w.Radius * 0.63f, w.Radius * 0.63f, w.Width * 0.8f, 20), alloy, {},
              Quaternion::AngleAxis(90.0f, Vector3::Forward()));
  // Each bar runs across the whole rim, so three of them at 0, 60 and 120 degrees look like six
  // spokes.
  for (int k = 0; k < 3; ++k)
    kit::Visual(view, "Spoke", engine::MakeBox({0.03f, w.Radius * 1.15f, 0.07f}), rubber,
                {outward * w.Width * 0.42f, 0, 0},
                Quaternion::AngleAxis(60.0f * static_cast<float>(k), Vector3::Right()));
  return wheel;
}

}  // namespace

// The references in the controller are filled in as the objects are made, and the numbers follow
// at the end through ApplyTuning.
void BuildCar(SceneObject& root, const game::CarTuning& t) {
  engine::Scene& s = root.scene();
  BuildBody(root, t);
  root.AddComponent<engine::RigidBody>();
  root.AddComponent<game::AeroDrag>();

  auto& car = root.AddComponent<game::CarController>();
  car.StartEngineInAwake = true;

  SceneObject& com = s.CreateObject("COM", &root.transform());
  car.COM = &com.transform();

  SceneObject& engineObject = s.CreateObject("Engine", &root.transform());
  // Half way up the shell and 30% of the length ahead of the origin: 1.2 m for a car 4 m long.
  engineObject.transform().SetLocalPosition({0, t.Body.Clearance + t.Body.Height * 0.5f, t.Body.Length * 0.3f});
  car.EngineDamageableObject = &engineObject.AddComponent<game::DamageableObject>();

  for (const game::WheelTuning& w : t.Wheels) car.Wheels.push_back(&BuildWheel(root, w));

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
  // 12 cm behind the rear end of the body: z = -2.12 for a car 4 m long.
  towBall.transform().SetLocalPosition({0, kHitchHeight, -t.Body.Length * 0.5f - 0.12f});
  car.TrailerConnectorPosition = &towBall.transform();
  car.TrailerConnectorMask = engine::LayerMask::Of(kTrailerConnectorLayer);

  BuildCarDamage(root, t);
  // Sees only the colliders and the damage controller that exist by now, so it has to follow
  // BuildCarDamage.
  AddContactStandIns(root);
  BuildCarEffects(root, t);
  BuildCarSound(root, t);
  game::ApplyTuning(car, t);
  // Every copy of a garage car wears the colour the player chose for it there.
  if (const game::GarageCatalogue* garage = game::GarageCatalogueOf(root.scene().runtime()))
    if (const int index = garage->IndexOf(t.Name); index >= 0) {
      // Reached only for a car the catalogue lists by name; for others the index is negative and
      // no T_BodyColor is added.
      auto& paint = root.AddComponent<game::T_BodyColor>();
      paint.CarID = index;
      paint.firstColorID = garage->cars[static_cast<size_t>(index)].factoryColor;
    }
}

namespace {

// Appends a part's mesh points in the root's space, going through world space, so the part may sit
// at any depth in the tree. A missing part or mesh adds nothing.
void AddPoints(const SceneObject& root, const SceneObject* part, std::vector<Vector3>& points) {
  const auto* filter = part ? part->GetComponent<engine::MeshFilter>() : nullptr;
  if (!filter || !filter->mesh) return;
  for (const Vector3& p : filter->mesh->positions())
    points.push_back(root.transform().InverseTransformPoint(part->transform().TransformPoint(p)));
}

}  // namespace

void AddContactStandIns(SceneObject& root) {
  const engine::Transform* body = root.transform().Find("Body");
  const engine::Transform* shell = body ? body->Find("Shell") : nullptr;
  const engine::Transform* cabin = body ? body->Find("Cabin") : nullptr;
  std::vector<Vector3> lower, upper;
  AddPoints(root, shell ? &shell->object() : nullptr, lower);
  AddPoints(root, cabin ? &cabin->object() : nullptr, upper);
  // The panels' and bumpers' boxes keep their margin inside; a hull's lies around it.
  for (const engine::BoxCollider* box : root.GetComponentsInChildren<engine::BoxCollider>(true)) {
    if (box->isTrigger) continue;  // the AI's detection box pushes nothing
    // A box thinner than twice the margin would get a negative half size and swap its corners;
    // clamping flattens it to its middle instead. A size of 0.1 gives 0.04, a size of 0.015 gives
    // 0.
    const Vector3 h = Vector3::Max(box->size * 0.5f - Vector3::One() * kHullMargin, Vector3::Zero());
    // The three low bits of the number pick the sign per axis: corner 5 is +x, -y, +z.
    for (int corner = 0; corner < 8; ++corner) {
      const Vector3 local =
          box->center + Vector3(corner & 1 ? h.x : -h.x, corner & 2 ? h.y : -h.y, corner & 4 ? h.z : -h.z);
      lower.push_back(root.transform().InverseTransformPoint(box->transform().TransformPoint(local)));
    }
  }
  auto* damage = root.GetComponent<game::VehicleDamageController>();
  for (auto& [name, points] : {std::pair{"ContactShell", &lower}, std::pair{"ContactCabin", &upper}}) {
    // A car without a cabin mesh simply gets no cabin hull.
    if (points->empty()) continue;
    auto mesh = std::make_shared<engine::Mesh>();
    // Only points are set, no triangles: the collider needs nothing but a cloud to wrap. The list
    // is moved out and is not used again.
    mesh->SetPositions(std::move(*points));
    SceneObject& o = root.scene().CreateObject(name, &root.transform());
    auto& hull = o.AddComponent<engine::MeshCollider>();
    hull.standIn = true;
    hull.maxHullVertices = 0;  // simplifying would push the hull out past the points
    hull.hullSampleVertices = kStandInVertices;
    hull.SetMesh(mesh);
    // Stand-ins keep their shape: the dents are the body's.
    if (damage) damage->IgnoreDeformColliders.emplace_back(&hull);
  }
}

std::vector<std::string> RegisterCars(engine::Runtime& runtime) {
  RegisterVehicleEffects(runtime);
  std::vector<std::filesystem::path> files;
  const std::filesystem::path dir = std::filesystem::path(ContentDir()) / "cars";
  std::error_code ec;
  // With an error code, opening a missing folder gives an empty range instead of throwing; the
  // error is logged below and the settings are still registered, with no vehicles.
  for (const auto& entry : std::filesystem::directory_iterator(dir, ec))
    if (entry.path().extension() == ".json") files.push_back(entry.path());
  if (ec) engine::Log::Error("cars: cannot list {0}: {1}", dir.string(), ec.message());
  // Directory order is unspecified. Sorting fixes the order of the vehicle list and decides which
  // file wins a name used twice.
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
    // emplace leaves an existing entry alone, so the first file in sorted order keeps the name. If
    // a.json and b.json both say "Hatch", b.json is logged and skipped.
    if (auto [first, added] = fileOf.emplace(name, file); !added) {
      engine::Log::Error("car tuning {0}: 'name' = {1} is taken by {2}; the car is not registered", file.string(), name,
                         first->second.string());
      continue;
    }
    // The template outlives this loop pass, so the lambda holds a copy of the tuning, not a
    // reference.
    engine::Template tmpl = runtime.templates().Register(name, [t = *tuning](SceneObject& root) { BuildCar(root, t); });
    // A car that is not spawnable still has its template and its place in the returned names; it
    // is only left out of this list.
    if (tuning->Spawnable) settings->GameSettings->AvailableVehicles.push_back(tmpl);
    names.push_back(name);
  }
  runtime.resources().Add(game::B::kSettingsName, settings);
  return names;
}

}  // namespace content
