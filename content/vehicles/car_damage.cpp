#include "content/vehicles/car_damage.h"

#include <memory>

#include "content/kit/mesh_kit.h"
#include "content/vehicles/car_body_shape.h"
#include "content/vehicles/car_glass.h"
#include "content/vehicles/car_mesh.h"
#include "content/vehicles/car_panels.h"
#include "engine/core/log.h"
#include "engine/physics/mesh_collider.h"
#include "engine/render/material.h"
#include "engine/render/mesh_filter.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/primitives.h"
#include "engine/scene/scene.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/transform.h"
#include "game/damage/moveable_do.h"
#include "game/damage/vehicle_damage_controller.h"
#include "game/vehicle/wheel.h"

namespace content {
namespace {

using engine::Quaternion;
using engine::SceneObject;
using engine::Vector3;

// The body's physics shape is the hull of its own mesh, so a dent the controller puts into the mesh
// reaches the collider when it reassigns the mesh. The hull is not simplified: the simplified hull
// samples a few dozen directions and domes the flat roof and floor, and a car on its roof or landing
// flat then rocks on the dome's apex.
void AddHull(SceneObject* part) {
  if (!part) return;
  auto* filter = part->GetComponent<engine::MeshFilter>();
  if (!filter || !filter->mesh) return;
  auto& hull = part->AddComponent<engine::MeshCollider>();
  hull.convex = true;
  hull.maxHullVertices = 0;
  hull.SetMesh(filter->mesh);
}

void AddTrim(SceneObject& parent, const std::string& name, std::shared_ptr<engine::Mesh> mesh,
             std::shared_ptr<engine::Material> material, const Vector3& position,
             const Quaternion& rotation = Quaternion::Identity()) {
  SceneObject& o = kit::Visual(parent, name, std::move(mesh), std::move(material), position, rotation);
  o.AddComponent<game::MoveableDO>();
}

// Mirrors on the front doors, number plates on the bumpers, the exhaust tip under the rear bumper.
void BuildTrim(SceneObject& body, const game::CarTuning& t, const CarPanels& panels,
               const std::shared_ptr<engine::Material>& paint) {
  const game::BodyTuning& b = t.Body;
  for (const DoorPlace& d : panels.doors) {
    if (!d.front || !d.door) continue;
    const Vector3 at{static_cast<float>(d.side) * (b.Width * 0.5f + 0.07f), b.Clearance + b.Height + 0.04f,
                     d.zFront - 0.15f};
    AddTrim(*d.door, d.side < 0 ? "MirrorLeft" : "MirrorRight", MakeRoundedBox({0.17f, 0.1f, 0.07f}, 0.03f, 3), paint,
            at - d.door->transform().localPosition());
  }
  auto plate = kit::Lit({0.92f, 0.92f, 0.88f, 1}, "NumberPlate", 0.4f);
  for (SceneObject* bumper : {panels.bumperFront, panels.bumperRear}) {
    if (!bumper) continue;
    const bool front = bumper == panels.bumperFront;
    AddTrim(*bumper, front ? "PlateFront" : "PlateRear", MakeRoundedBox({0.52f, 0.12f, 0.012f}, 0.005f, 4), plate,
            {0, 0, front ? 0.116f : -0.116f});
  }
  auto chrome = kit::Lit({0.75f, 0.76f, 0.78f, 1}, "Exhaust", 0.8f, 0.9f);
  AddTrim(body, "ExhaustTip", engine::MakeCylinder(0.035f, 0.035f, 0.22f, 12), chrome,
          {-b.Width * 0.28f, b.Clearance - 0.02f, -b.Length * 0.5f - 0.02f},
          Quaternion::AngleAxis(90.0f, Vector3::Right()));
}

}  // namespace

void BuildCarDamage(SceneObject& root, const game::CarTuning& t) {
  engine::Transform* bodyTransform = root.transform().Find("Body");
  if (!bodyTransform) {
    engine::Log::Error("car {0}: no Body to build the damage parts on", t.Name);
    return;
  }
  SceneObject& body = bodyTransform->object();
  engine::Transform* shell = bodyTransform->Find("Shell");
  AddHull(shell ? &shell->object() : nullptr);
  engine::Transform* cabin = bodyTransform->Find("Cabin");
  AddHull(cabin ? &cabin->object() : nullptr);

  // Panels wear the body's paint, so repainting the body repaints them.
  std::shared_ptr<engine::Material> paint;
  if (auto* renderer = shell ? shell->object().GetComponent<engine::MeshRenderer>() : nullptr)
    paint = renderer->material;
  if (!paint) paint = kit::Lit(t.Body.Color, "CarPaint", 0.65f, 0.25f);

  const BodyShape shape = MeasureBody(t.Body);
  const CarPanels panels = BuildPanels(body, shape, t, paint);
  BuildGlass(body, shape, t, panels);
  BuildLamps(body, t);
  BuildTrim(body, t, panels, paint);

  auto& damage = root.AddComponent<game::VehicleDamageController>();
  // Wheels take their damage as a wobble, not as dents in a spinning tyre.
  for (game::Wheel* wheel : root.GetComponentsInChildren<game::Wheel>(true))
    damage.IgnoreFindInChildsMeshesAndColliders.emplace_back(&wheel->transform());
}

}  // namespace content
