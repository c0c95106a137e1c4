/*
 * Puts a driver into a car: a seat object under the car with one jointed figure for each outfit,
 * the controller for those figures, and an ejector on the car that points at that controller. Each
 * figure is assembled from parts with a rigid body each, joined by hinges placed where
 * neighbouring parts meet in the seated pose. The seat's place comes from the bounds of the car's
 * cabin mesh, or from a fixed box when the car has none. The figures are made before the
 * controller is added, and the order of the outfit table becomes the order of the seat's children.
 */
#include "content/player/driver_seat.h"

#include <string>

#include "content/kit/mesh_kit.h"
#include "engine/core/bounds.h"
#include "engine/core/mesh.h"
#include "engine/physics/box_collider.h"
#include "engine/physics/hinge_joint.h"
#include "engine/physics/rigid_body.h"
#include "engine/physics/sphere_collider.h"
#include "engine/render/mesh_filter.h"
#include "engine/render/primitives.h"
#include "engine/scene/scene.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/transform.h"
#include "game/stunts/car_character_controller.h"
#include "game/stunts/driver_ejector.h"
#include "game/stunts/ragdoll_controller.h"
#include "game/stunts/ragdoll_off_on.h"
#include "game/vehicle/car_controller.h"

namespace content {
namespace {

using engine::Color;
using engine::SceneObject;
using engine::Vector3;

// The name becomes the character object's name and the prefix of its material names, as in
// "RacerShirt", which keeps the materials of two outfits apart.
struct Outfit {
  const char* name;
  Color shirt, trousers, skin, hair;
};

// In seat order: child 0 is garage character 2, child 1 character 0, child 2 character 1.
constexpr Outfit kOutfits[game::CarCharacterController::kCharacterCount] = {
    {"Racer", {0.85f, 0.12f, 0.12f, 1}, {0.15f, 0.15f, 0.18f, 1}, {0.62f, 0.45f, 0.34f, 1}, {0.95f, 0.95f, 0.95f, 1}},
    {"Rookie", {0.2f, 0.45f, 0.85f, 1}, {0.25f, 0.3f, 0.45f, 1}, {0.93f, 0.76f, 0.62f, 1}, {0.3f, 0.2f, 0.12f, 1}},
    {"Mechanic", {0.95f, 0.6f, 0.12f, 1}, {0.3f, 0.32f, 0.3f, 1}, {0.8f, 0.6f, 0.45f, 1}, {0.1f, 0.1f, 0.1f, 1}},
    {"Stuntman", {0.12f, 0.12f, 0.14f, 1}, {0.1f, 0.1f, 0.12f, 1}, {0.45f, 0.3f, 0.22f, 1}, {0.9f, 0.8f, 0.2f, 1}},
    {"Tourist", {0.3f, 0.75f, 0.45f, 1}, {0.85f, 0.8f, 0.65f, 1}, {0.96f, 0.82f, 0.72f, 1}, {0.75f, 0.55f, 0.3f, 1}},
};

// One body part: its own body (kinematic, collider off, until the model turns rag-doll) under the
// character's root, in seat space.
SceneObject& Part(SceneObject& character, const char* name, const Vector3& at, const Vector3& size, float mass,
                  const kit::MaterialPtr& look, bool round = false) {
  SceneObject& part = character.scene().CreateObject(name, &character.transform());
  part.transform().SetLocalPosition(at);
  if (round) {
    auto& sphere = part.AddComponent<engine::SphereCollider>();
    // A round part takes size.x as its diameter and ignores y and z: the head's 0.22 gives a
    // radius of 0.11.
    sphere.radius = size.x * 0.5f;
    sphere.SetEnabled(false);
    kit::Visual(part, "View", engine::MakeSphere(size.x * 0.5f, 12, 8), look, {});
  } else {
    auto& box = part.AddComponent<engine::BoxCollider>();
    box.size = size;
    box.SetEnabled(false);
    kit::Visual(part, "View", engine::MakeBox(size), look, {});
  }
  auto& body = part.AddComponent<engine::RigidBody>();
  body.mass = mass;
  body.isKinematic = true;
  body.drag = 0.05f;
  body.angularDrag = 0.5f;
  return part;
}

// A limp hinge about the part's x axis at `anchor` (the part's local space).
void Hinge(SceneObject& part, SceneObject& to, const Vector3& anchor, float min, float max) {
  // The joint sits on `part` and ties it to the body of `to`, so both must have come from Part,
  // which adds the rigid body, before this is called.
  auto& hinge = part.AddComponent<engine::HingeJoint>();
  hinge.connectedBody = to.GetComponent<engine::RigidBody>();
  hinge.anchor = anchor;
  hinge.axis = Vector3::Right();
  hinge.useLimits = true;
  hinge.limits.min = min;
  hinge.limits.max = max;
}

// A seated figure facing +z, its pelvis at the origin.
void BuildCharacter(SceneObject& seat, const Outfit& o) {
  SceneObject& c = seat.scene().CreateObject(o.name, &seat.transform());
  c.SetTag(game::RagdollOffOn::kTag);
  const auto shirt = kit::Lit(o.shirt, std::string(o.name) + "Shirt");
  const auto trousers = kit::Lit(o.trousers, std::string(o.name) + "Trousers");
  const auto skin = kit::Lit(o.skin, std::string(o.name) + "Skin");
  const auto hair = kit::Lit(o.hair, std::string(o.name) + "Hair", 0.3f);
  SceneObject& pelvis = Part(c, "Pelvis", {0, 0, 0}, {0.34f, 0.16f, 0.24f}, 12, trousers);
  SceneObject& torso = Part(c, "Torso", {0, 0.3f, -0.03f}, {0.36f, 0.44f, 0.2f}, 22, shirt);
  SceneObject& head = Part(c, "Head", {0, 0.64f, -0.02f}, {0.22f, 0.22f, 0.22f}, 5, skin, true);
  kit::Visual(head, "Hair", engine::MakeBox({0.2f, 0.06f, 0.2f}), hair, {0, 0.1f, -0.01f});
  // The anchor is the middle of the torso's underside, half of 0.44 down. In seat space that is
  // 0.3 - 0.22 = 0.08, exactly the top of the pelvis. A changed size or position needs a new
  // anchor.
  Hinge(torso, pelvis, {0, -0.22f, 0}, -30, 50);
  Hinge(head, torso, {0, -0.11f, 0}, -40, 40);
  for (float side : {-1.0f, 1.0f}) {
    const bool left = side < 0;
    // The arm reaches forward from the shoulder. Its inner side is at 0.23 - 0.04 = 0.19, 1 cm
    // clear of the torso's side at 0.18, and its rear end at 0.13 - 0.16 = -0.03 is in line with
    // the torso's centre.
    SceneObject& arm = Part(c, left ? "ArmL" : "ArmR", {side * 0.23f, 0.4f, 0.13f}, {0.08f, 0.08f, 0.32f}, 3, shirt);
    // Only a visual on the arm, with no body or joint of its own, so it moves rigidly with it.
    kit::Visual(arm, "Hand", engine::MakeBox({0.07f, 0.07f, 0.07f}), skin, {0, 0, 0.19f});
    Hinge(arm, torso, {0, 0, -0.16f}, -100, 100);
    SceneObject& thigh =
        Part(c, left ? "ThighL" : "ThighR", {side * 0.1f, 0.02f, 0.22f}, {0.13f, 0.13f, 0.42f}, 8, trousers);
    Hinge(thigh, pelvis, {0, 0, -0.21f}, -90, 45);
    SceneObject& shin = Part(c, left ? "ShinL" : "ShinR", {side * 0.1f, -0.2f, 0.43f}, {0.1f, 0.4f, 0.1f}, 4, trousers);
    // The knee: the top of the shin is at height -0.2 + 0.2 = 0 and z = 0.43, which is also where
    // the thigh ends, 0.22 + 0.21.
    Hinge(shin, thigh, {0, 0.2f, 0}, -120, 120);
  }
  // Added last, when the parts and their joints already exist below the character.
  c.AddComponent<game::RagdollOffOn>();
}

// The cabin's box in the car's space, from the body's cabin mesh; the body's box when there is none.
engine::Bounds CabinBox(game::CarController& car) {
  engine::Transform* cabin = car.transform().Find("Body/Cabin");
  auto* filter = cabin ? cabin->object().GetComponent<engine::MeshFilter>() : nullptr;
  if (filter && filter->mesh) {
    engine::Bounds b = filter->mesh->bounds();
    // Only the centre is brought into the car's space. The extents stay as the mesh has them, so
    // the box fits a cabin that is neither scaled nor turned relative to the car.
    b.center = car.transform().InverseTransformPoint(cabin->TransformPoint(b.center));
    return b;
  }
  return engine::Bounds({0, 1.1f, -0.1f}, {1.5f, 0.5f, 2.0f});
}

}  // namespace

void AddDriverSeat(game::CarController& car) {
  engine::Scene& s = car.scene();
  const engine::Bounds cabin = CabinBox(car);
  // The seat's origin is the pelvis, 0.3 m under the cabin's lower edge. The hair tops out 0.64 +
  // 0.1 + 0.03 = 0.77 m above it, so the figure needs 0.47 m of cabin height.
  SceneObject& seat = s.CreateObject("DriverSeat", &car.transform());
  // Left front of the cabin, sitting low so the head stays under the roof.
  seat.transform().SetLocalPosition(
      {cabin.center.x - cabin.extents.x * 0.42f, cabin.min().y - 0.3f, cabin.center.z + cabin.extents.z * 0.05f});
  for (const Outfit& outfit : kOutfits) BuildCharacter(seat, outfit);
  auto& controller = seat.AddComponent<game::CarCharacterController>();
  car.object().AddComponent<game::DriverEjector>().Seat = &controller;
  // One registry serves the whole scene: a second car finds the one made for the first.
  if (!s.FindFirst<game::RagdollController>(true))
    s.CreateObject("RagdollController").AddComponent<game::RagdollController>();
}

}  // namespace content
