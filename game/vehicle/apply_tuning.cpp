#include "game/vehicle/apply_tuning.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/format.h"
#include "engine/core/log.h"
#include "engine/physics/rigid_body.h"
#include "engine/physics/wheel_collider.h"
#include "engine/render/mesh_renderer.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/transform.h"
#include "game/damage/detachable_object.h"
#include "game/damage/glass_do.h"
#include "game/damage/light_object.h"
#include "game/damage/moveable_do.h"
#include "game/damage/vehicle_damage_controller.h"
#include "game/vehicle/aero_drag.h"
#include "game/vehicle/car_controller.h"
#include "game/vehicle/wheel.h"

namespace game {
namespace {

constexpr float kShapeTolerance = 1e-4f;    // m: wheels closer than this to the tuned place are where it says
constexpr float kMinBodyMassShare = 0.05f;  // the body never weighs less than this share of the car

bool StartsWith(std::string_view s, std::string_view prefix) {
  return s.substr(0, prefix.size()) == prefix;
}

// Where the wheel's mount rests: as built until the wheel is created, then its rest place.
engine::Vector3 RestPlace(const Wheel& wheel) {
  return wheel.created() ? wheel.LocalPositionOnAwake() : wheel.transform().localPosition();
}

// The first way the tuning's wheels differ from the car's built ones; empty when they match.
std::string ShapeDifference(const std::map<std::string, Wheel*>& built, const CarTuning& t) {
  if (built.size() != t.Wheels.size())
    return engine::Format("{0} wheels, the car has {1}", t.Wheels.size(), built.size());
  for (const WheelTuning& w : t.Wheels) {
    auto it = built.find(w.Name);
    if (it == built.end()) return engine::Format("wheel {0} is not on the car", w.Name);
    const Wheel& wheel = *it->second;
    const engine::Vector3 at = RestPlace(wheel);
    if (std::abs(at.x - w.Position.x) > kShapeTolerance || std::abs(at.z - w.Position.z) > kShapeTolerance)
      return engine::Format("wheel {0} sits elsewhere", w.Name);
    const auto* c = wheel.GetComponent<engine::WheelCollider>();
    if (c && std::abs(c->radius - w.Radius) > kShapeTolerance)
      return engine::Format("wheel {0} has radius {1} m, the car {2} m", w.Name, w.Radius, c->radius);
  }
  return {};
}

void ApplyWheel(Wheel& wheel, const CarTuning& t, const WheelTuning& w) {
  if (auto* c = wheel.GetComponent<engine::WheelCollider>()) {
    c->mass = w.Mass;
    c->suspensionDistance = w.SuspensionDistance;
    c->suspensionSpring.spring = w.Spring;
    c->suspensionSpring.damper = w.Damper;
    c->suspensionSpring.targetPosition = w.TargetPosition;
    c->forceAppPointDistance = w.ForceAppPointDistance;
    c->forwardFriction = w.ForwardFriction;
    c->sidewaysFriction = w.SidewaysFriction;
  }
  wheel.SteerPercent = w.SteerPercent;
  wheel.DriveWheel = w.Drive;
  wheel.MaxBrakeTorque = w.MaxBrakeTorque;
  wheel.HandBrakeWheel = w.HandBrake;
  wheel.AntiRollBar = w.AntiRollBar;
  wheel.MaxSuspensionWheelAngle = w.MaxSuspensionWheelAngle;

  // The mount sits where the wheel centre rests at its tuned place under the car's weight on these
  // springs: on a live car the body stays at its ride height and the springs take the new sag.
  const float mountAbove = t.MountAboveCentre(w);
  const engine::Vector3 at = RestPlace(wheel);
  wheel.MoveMount({at.x, w.Position.y + mountAbove, at.z});
  if (!wheel.created())
    if (engine::Transform* view = wheel.WheelView.get()) view->SetLocalPosition({0, -mountAbove, 0});
}

// Full health of a pane, a lamp or a piece of trim; none for other parts (wheels, the engine).
std::optional<float> PartHealth(const DamageableObject& part, const PartHealthTuning& h) {
  if (dynamic_cast<const LightObject*>(&part)) return h.Lamp;
  if (dynamic_cast<const GlassDO*>(&part)) {
    const std::string& name = part.object().name();
    return name == "Windshield" ? h.Windshield : name == "RearWindow" ? h.RearWindow : h.SideWindow;
  }
  if (dynamic_cast<const MoveableDO*>(&part) && !dynamic_cast<const Wheel*>(&part)) return h.Trim;
  return std::nullopt;
}

const PanelTuning* PanelOf(const DetachableObject& panel, const DamageTuning& d) {
  const std::string& name = panel.object().name();
  if (StartsWith(name, "Door")) return &d.Door;
  if (name == "Hood") return &d.Hood;
  if (name == "BootLid") return &d.BootLid;
  if (StartsWith(name, "Bumper")) return &d.Bumper;
  return nullptr;
}

// The car's damage parts: those below it and, once the damage controller knows them, those on
// panels that came off it.
template <typename T>
std::vector<T*> Parts(CarController& car) {
  std::vector<engine::SceneObject*> roots{&car.object()};
  if (const auto* damage = car.GetComponent<VehicleDamageController>(); damage && damage->IsInitialized())
    for (const engine::Ref<DetachableObject>& panel : damage->DetachableObjects())
      if (panel) roots.push_back(&panel->object());
  std::vector<T*> parts;
  std::set<T*> seen;
  for (engine::SceneObject* root : roots)
    for (T* part : root->GetComponentsInChildren<T>(true))
      if (seen.insert(part).second) parts.push_back(part);
  return parts;
}

void ApplyDamage(CarController& car, const CarTuning& t) {
  const DamageTuning& d = t.Damage;
  if (auto* damage = car.GetComponent<VehicleDamageController>()) {
    damage->DamageFactor = d.DamageFactor;
    damage->MaxCollisionMagnitude = d.MaxCollisionMagnitude;
    damage->MaxDeformRadiusInMaxMag = d.MaxDeformRadiusInMaxMag;
    damage->DeformMultiplier = d.DeformMultiplier;
    damage->DamageDistanceCurve = std::make_shared<engine::Curve>(d.DamageDistanceCurve);
    damage->SmoothRestoreSpeed = d.SmoothRestoreSpeed;
  }
  for (DetachableObject* panel : Parts<DetachableObject>(car))
    if (const PanelTuning* p = PanelOf(*panel, d)) panel->Retune(p->Mass, p->LooseForce, p->BreakForce);

  DamageableObject* engineHealth = car.EngineDamageableObject.get();
  if (engineHealth) engineHealth->SetFullHealth(d.Health.Engine);
  for (DamageableObject* part : Parts<DamageableObject>(car))
    if (const std::optional<float> health = PartHealth(*part, d.Health); health && part != engineHealth)
      part->SetFullHealth(*health);
}

// Mass on the body: the car's, less what loose panels have taken with them (their mass as it was when
// they came off, so this runs before the panels are re-tuned).
void ApplyMass(CarController& car, engine::RigidBody& body, const CarTuning& t) {
  float mass = t.Mass;
  if (car.created())
    for (const DetachableObject* panel : car.GetComponentsInChildren<DetachableObject>(true))
      if (panel->IsLoose()) mass -= panel->Mass;
  body.mass = std::max(mass, t.Mass * kMinBodyMassShare);
  auto* damage = car.GetComponent<VehicleDamageController>();
  if (damage && damage->IsInitialized()) damage->SetInitialMass(t.Mass);
}

}  // namespace

void ApplyTuning(CarController& car, const CarTuning& t) {
  if (auto* body = car.GetComponent<engine::RigidBody>()) {
    ApplyMass(car, *body, t);
    body->angularDrag = t.AngularDrag;
  }
  if (auto* drag = car.GetComponent<AeroDrag>()) drag->Coefficient = t.AeroDrag;
  if (engine::Transform* com = car.COM.get()) {
    com->SetLocalPosition(t.CenterOfMass);
    if (car.created() && car.RB()) car.RB()->SetCenterOfMass(t.CenterOfMass);
  }

  std::map<std::string, Wheel*> byName;
  for (const engine::Ref<Wheel>& ref : car.Wheels)
    if (Wheel* wheel = ref.get(); wheel && StartsWith(wheel->object().name(), "Wheel"))
      byName[wheel->object().name().substr(5)] = wheel;
  if (const std::string difference = ShapeDifference(byName, t); !difference.empty())
    engine::Log::Warning("[{0}] tuning {1} does not fit the car's shape ({2}); its numbers go to the wheels that match",
                         car.object().name(), t.Name, difference);
  for (const WheelTuning& w : t.Wheels)
    if (auto it = byName.find(w.Name); it != byName.end()) ApplyWheel(*it->second, t, w);
  for (const WheelTuning& w : t.Wheels) {
    auto it = byName.find(w.Name);
    if (it == byName.end()) continue;
    auto partner = w.AntiRollPartner.empty() ? byName.end() : byName.find(w.AntiRollPartner);
    it->second->AntiRollWheel = partner == byName.end() ? nullptr : partner->second;
  }
  for (const auto& [name, wheel] : byName)
    if (wheel->created()) wheel->ApplySettings();

  car.VehicleName = t.DisplayName;
  car.Engine = t.Engine;
  car.Gearbox = t.Gearbox;
  car.Steer = t.Steer;
  if (car.created()) {
    car.ApplySettings();
    if (engine::RigidBody* body = car.RB()) body->WakeUp();  // a resting car feels its new numbers too
  }

  // The shell's paint is shared by the cabin, the panels and the mirrors.
  if (engine::Transform* shell = car.transform().Find("Body/Shell"))
    if (auto* renderer = shell->object().GetComponent<engine::MeshRenderer>(); renderer && renderer->material)
      renderer->material->SetColor(t.Body.Color);

  ApplyDamage(car, t);
}

}  // namespace game
