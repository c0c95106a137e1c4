#include "game/vehicle/scene_bounds.h"

#include <algorithm>

#include "engine/core/log.h"
#include "engine/physics/rigid_body.h"
#include "engine/run/time.h"
#include "engine/scene/scene.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/transform.h"
#include "game/vehicle/vehicle_controller.h"

namespace game {
namespace {

constexpr float kUprightY = 0.7f;      // y of the up axis above which a vehicle counts as on its wheels
constexpr size_t kPlacesKept = 8;      // at 0.5 s: four seconds back
constexpr double kRefreshEvery = 1.0;  // s between looks for new vehicles

}  // namespace

SceneBounds* SceneBounds::Of(const engine::Component& component) {
  return component.scene().FindFirst<SceneBounds>();
}

bool SceneBounds::Contains(const engine::Vector3& p) const {
  if (p.y < FloorY) return false;
  if (Areas.empty()) return true;
  for (const engine::Bounds& area : Areas) {
    const engine::Vector3 lo = area.min(), hi = area.max();
    if (p.x >= lo.x && p.x <= hi.x && p.z >= lo.z && p.z <= hi.z) return true;
  }
  return false;
}

SceneBounds::Watched* SceneBounds::Find(const VehicleController& vehicle) {
  for (Watched& w : watched_)
    if (w.vehicle.get() == &vehicle) return &w;
  return nullptr;
}

void SceneBounds::Refresh() {
  std::erase_if(watched_, [](const Watched& w) { return !w.vehicle; });
  for (VehicleController* v : scene().FindAll<VehicleController>())
    if (!Find(*v)) watched_.push_back({engine::Ref<VehicleController>(v), {}, 0});
}

void SceneBounds::Remember(Watched& w, double now) {
  VehicleController& v = *w.vehicle.get();
  const engine::Transform& t = v.transform();
  const bool onWheels = v.VehicleIsGrounded() && t.up().y > kUprightY;
  // The first place is taken whatever the vehicle does, so even a car that never touched down can
  // be brought back to where it appeared.
  if (!w.places.empty() && (now < w.nextSample || !onWheels || !Contains(t.position()))) return;
  w.places.push_back({t.position(), t.rotation().eulerAngles().y, now});
  if (w.places.size() > kPlacesKept) w.places.erase(w.places.begin());
  w.nextSample = now + SampleInterval;
}

void SceneBounds::OnStep() {
  const double now = time().timeAsDouble();
  if (now >= nextRefresh_) {
    Refresh();
    nextRefresh_ = now + kRefreshEvery;
  }
  for (Watched& w : watched_) {
    VehicleController* v = w.vehicle.get();
    if (!v || !v->object().activeInHierarchy()) continue;
    if (Contains(v->transform().position())) {
      Remember(w, now);
      continue;
    }
    Recover(w);
  }
}

bool SceneBounds::Recover(VehicleController& vehicle) {
  Watched* w = Find(vehicle);
  if (!w) {
    Refresh();
    w = Find(vehicle);
  }
  return w && Recover(*w);
}

bool SceneBounds::Recover(Watched& w) {
  VehicleController* vehicle = w.vehicle.get();
  if (!vehicle || w.places.empty()) return false;
  // The newest place that is old enough; the oldest one when the car left right after arriving.
  const double now = time().timeAsDouble();
  const Place* place = &w.places.front();
  for (const Place& p : w.places)
    if (now - p.time >= RecallAge) place = &p;
  const engine::Vector3 position = place->position + engine::Vector3::Up() * Lift;
  const engine::Quaternion upright = engine::Quaternion::AngleAxis(place->heading, engine::Vector3::Up());
  if (engine::RigidBody* rb = vehicle->RB()) {
    rb->SetVelocity(engine::Vector3::Zero());
    rb->SetAngularVelocity(engine::Vector3::Zero());
    rb->SetPosition(position);
    rb->SetRotation(upright);
  } else {
    vehicle->transform().SetPositionAndRotation(position, upright);
  }
  // Places after the one returned to led off the world.
  while (!w.places.empty() && &w.places.back() != place) w.places.pop_back();
  w.nextSample = now + SampleInterval;
  ++recoveries_;
  engine::Log::Info("{0} left the world; put back on the road", vehicle->object().name());
  return true;
}

}  // namespace game
