/*
 * Builds one Bullet world of static floor tiles and identical cars, then advances it and averages
 * the cars' motion. The constructor fills the world once; each Step reads every car's speed, sets
 * its wheel forces and lets Bullet run the substeps. Bullet holds raw pointers to the shapes,
 * motion states, bodies and vehicles, so World owns them and the destructor unregisters vehicles
 * and bodies before they are freed.
 */
#include "bench/raycast_fleet.h"

#include <btBulletDynamicsCommon.h>


namespace bench {

namespace {
btVector3 ToBt(const engine::Vector3& v) {
  return {v.x, v.y, v.z};
}
}  // namespace

// Members are destroyed bottom up: vehicles go before the bodies they drive, bodies before their
// motion states and shapes, and the dynamics world before the solver, broadphase and dispatcher it
// points to.
struct RaycastFleet::World {
  btDefaultCollisionConfiguration config;
  btCollisionDispatcher dispatcher{&config};
  btDbvtBroadphase broadphase;
  btSequentialImpulseConstraintSolver solver;
  btDiscreteDynamicsWorld world{&dispatcher, &broadphase, &solver, &config};
  btDefaultVehicleRaycaster raycaster{&world};
  btBoxShape tileShape;
  btBoxShape chassisShape;
  std::vector<bool> driven;
  std::vector<std::unique_ptr<btRigidBody>> tiles;
  std::vector<std::unique_ptr<btDefaultMotionState>> states;
  std::vector<std::unique_ptr<btRigidBody>> bodies;
  std::vector<std::unique_ptr<btRaycastVehicle>> vehicles;

  World(const RaycastRig& rig, const TileFloor& floor)
      : tileShape(btVector3(0.5f * floor.tile, 0.5f, 0.5f * floor.tile)), chassisShape(ToBt(rig.halfExtents)) {}
};

RaycastFleet::RaycastFleet(const RaycastRig& rig, std::span<const engine::Vector3> starts, const TileFloor& floor)
    : world_(std::make_unique<World>(rig, floor)) {
  World& w = *world_;
  w.world.setGravity(btVector3(0, -9.81f, 0));
  for (const engine::Vector3& c : floor.centres) {
    // Static rigid bodies: the vehicle's raycaster only stands on rigid bodies.
    auto tile = std::make_unique<btRigidBody>(btRigidBody::btRigidBodyConstructionInfo(0.0f, nullptr, &w.tileShape));
    btTransform t = btTransform::getIdentity();
    // Half the tile's 1 m thickness below zero, which puts its top at y = 0.
    t.setOrigin(btVector3(c.x, -0.5f, c.z));
    tile->setWorldTransform(t);
    w.world.addRigidBody(tile.get());
    w.tiles.push_back(std::move(tile));
  }
  btVector3 inertia;
  w.chassisShape.calculateLocalInertia(rig.mass, inertia);
  btRaycastVehicle::btVehicleTuning tuning;
  tuning.m_suspensionStiffness = rig.spring / rig.mass;  // Bullet scales spring and damper by the chassis mass
  tuning.m_suspensionCompression = rig.damper / rig.mass;
  tuning.m_suspensionDamping = rig.damper / rig.mass;
  tuning.m_frictionSlip = rig.frictionSlip;
  // High enough not to clip the default spring, which gives 35000 * 0.3 = 10500 N at full travel.
  tuning.m_maxSuspensionForce = 1e5f;
  for (const RaycastWheel& wheel : rig.wheels) w.driven.push_back(wheel.driven);
  for (const engine::Vector3& start : starts) {
    btTransform t = btTransform::getIdentity();
    t.setOrigin(ToBt(start));
    w.states.push_back(std::make_unique<btDefaultMotionState>(t));
    auto body = std::make_unique<btRigidBody>(
        btRigidBody::btRigidBodyConstructionInfo(rig.mass, w.states.back().get(), &w.chassisShape, inertia));
    // A sleeping car would drop out of the simulation and make the steps look cheaper.
    body->setActivationState(DISABLE_DEACTIVATION);
    w.world.addRigidBody(body.get());
    auto vehicle = std::make_unique<btRaycastVehicle>(tuning, body.get(), &w.raycaster);
    vehicle->setCoordinateSystem(0, 1, 2);
    const btVector3 down(0, -1, 0), axle(-1, 0, 0);
    for (size_t i = 0; i < rig.wheels.size(); ++i) {
      const RaycastWheel& wheel = rig.wheels[i];
      // In centimetres: 0.3 m becomes 30. addWheel copies the tuning, so the next wheel's value
      // leaves this one alone.
      tuning.m_maxSuspensionTravelCm = 100.0f * wheel.travel;
      vehicle->addWheel(ToBt(wheel.mount), down, axle, wheel.restLength, wheel.radius, tuning, wheel.steered);
      const int index = static_cast<int>(i);
      // Bullet steers by a positive angle to the left.
      if (wheel.steered) vehicle->setSteeringValue(-rig.steerDegrees * SIMD_RADS_PER_DEG, index);
      if (wheel.braked) vehicle->setBrake(rig.holdingBrake, index);
    }
    w.world.addAction(vehicle.get());
    w.bodies.push_back(std::move(body));
    w.vehicles.push_back(std::move(vehicle));
  }
}

// Must run while World is still whole: Bullet's world destructor walks the objects still
// registered, and by then the bodies would already be freed.
RaycastFleet::~RaycastFleet() {
  World& w = *world_;
  for (auto& v : w.vehicles) w.world.removeAction(v.get());
  for (auto& b : w.bodies) w.world.removeRigidBody(b.get());
  for (auto& t : w.tiles) w.world.removeRigidBody(t.get());
}

void RaycastFleet::Step(float dt, int subSteps, const std::function<float(float)>& driveTorque) {
  World& w = *world_;
  for (auto& v : w.vehicles) {
    // Sampled once per car, so the force holds for all substeps. 36 km/h becomes 10 m/s; 350 N m
    // on a 0.35 m wheel pushes with 1000 N.
    const float torque = driveTorque(v->getCurrentSpeedKmHour() / 3.6f);
    for (int i = 0; i < v->getNumWheels(); ++i)
      if (w.driven[static_cast<size_t>(i)]) v->applyEngineForce(torque / v->getWheelInfo(i).m_wheelsRadius, i);
  }
  w.world.stepSimulation(dt, subSteps, dt / static_cast<float>(subSteps));
}

int RaycastFleet::size() const {
  return static_cast<int>(world_->bodies.size());
}

float RaycastFleet::AverageSpeed() const {
  float sum = 0.0f;
  // Length of the full velocity, so sideways and vertical motion count and reversing is not
  // negative.
  for (const auto& b : world_->bodies) sum += b->getLinearVelocity().length();
  return world_->bodies.empty() ? 0.0f : sum / static_cast<float>(world_->bodies.size());
}

float RaycastFleet::AverageHeight() const {
  float sum = 0.0f;
  for (const auto& b : world_->bodies) sum += b->getCenterOfMassPosition().y();
  return world_->bodies.empty() ? 0.0f : sum / static_cast<float>(world_->bodies.size());
}

}  // namespace bench
