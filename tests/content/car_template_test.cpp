#include "content/vehicles/car_template.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>

#include "content/content.h"
#include "engine/core/log.h"
#include "engine/physics/box_collider.h"
#include "engine/physics/collider.h"
#include "engine/physics/mesh_collider.h"
#include "engine/physics/physics_system.h"
#include "engine/physics/wheel_collider.h"
#include "engine/render/mesh_filter.h"
#include "engine/run/runtime.h"
#include "engine/scene/scene_object.h"
#include "game/core/settings.h"
#include "game/damage/damageable_object.h"
#include "game/vehicle/car_controller.h"
#include "game/vehicle/wheel.h"

namespace content {
namespace {

TEST(CarTemplate, ShippedCarsLoadAndBuildDrivableCars) {
  engine::LogCapture cap;
  engine::Runtime runtime;
  runtime.AddSystem(std::make_unique<engine::PhysicsSystem>());
  const std::vector<std::string> names = RegisterCars(runtime);
  EXPECT_EQ(names, (std::vector<std::string>{"Coupe", "Hatch"}));
  EXPECT_EQ(cap.Count(engine::LogLevel::Error), 0);
  EXPECT_EQ(game::B::GameSettings(runtime).AvailableVehicles.size(), 2u);

  for (const std::string& name : names) {
    SCOPED_TRACE(name);
    engine::SceneObject* root = runtime.activeScene().Instantiate(runtime.templates().Get(name));
    ASSERT_TRUE(root);
    auto* car = root->GetComponent<game::CarController>();
    ASSERT_TRUE(car);
    EXPECT_EQ(car->Wheels.size(), 4u);
    EXPECT_TRUE(car->COM);
    EXPECT_TRUE(car->EngineDamageableObject);
    int drive = 0;
    for (const auto& w : car->Wheels) {
      ASSERT_TRUE(w);
      drive += w->DriveWheel ? 1 : 0;
      EXPECT_TRUE(w->WheelView);
      EXPECT_TRUE(w->AntiRollWheel);
    }
    EXPECT_EQ(drive, 2);
    engine::Transform* shell = root->transform().Find("Body/Shell");
    ASSERT_TRUE(shell);
    EXPECT_GT(shell->object().GetComponent<engine::MeshFilter>()->mesh->vertexCount(), 2000) << "room to dent";
  }
  EXPECT_EQ(cap.Count(engine::LogLevel::Error), 0);
}

// The stand-ins a car gets for car-against-car contact hug its detailed body: never past it (a car
// would otherwise meet others before its body does), and not much inside it either. Compared point
// by point in the car's frame: the boxes' corners and the hulls' vertices (hull margins alike).
TEST(CarTemplate, ContactStandInsHugTheDetailedBody) {
  engine::LogCapture cap;
  engine::Runtime runtime;
  runtime.AddSystem(std::make_unique<engine::PhysicsSystem>());
  const std::vector<std::string> names = RegisterCars(runtime);
  for (const std::string& name : names) {
    SCOPED_TRACE(name);
    engine::SceneObject* root = runtime.activeScene().Instantiate(runtime.templates().Get(name));
    ASSERT_TRUE(root);
    std::optional<engine::Bounds> body, standIns;
    auto add = [&](std::optional<engine::Bounds>& into, const engine::Transform& at, const engine::Vector3& p) {
      const engine::Vector3 local = root->transform().InverseTransformPoint(at.TransformPoint(p));
      if (into)
        into->Encapsulate(local);
      else
        into = engine::Bounds{local, {}};
    };
    int count = 0;
    for (const engine::MeshCollider* c : root->GetComponentsInChildren<engine::MeshCollider>()) {
      ASSERT_TRUE(c->mesh());
      count += c->standIn ? 1 : 0;
      for (const engine::Vector3& p : c->mesh()->positions()) add(c->standIn ? standIns : body, c->transform(), p);
    }
    for (const engine::BoxCollider* c : root->GetComponentsInChildren<engine::BoxCollider>()) {
      if (c->isTrigger) continue;
      const engine::Vector3 h = c->size * 0.5f;
      for (int k = 0; k < 8; ++k)
        add(body, c->transform(),
            c->center + engine::Vector3(k & 1 ? h.x : -h.x, k & 2 ? h.y : -h.y, k & 4 ? h.z : -h.z));
    }
    EXPECT_EQ(count, 2);
    ASSERT_TRUE(body && standIns);
    for (int axis = 0; axis < 3; ++axis) {
      SCOPED_TRACE(axis);
      EXPECT_GE(standIns->min()[axis], body->min()[axis] - 1e-4f);
      EXPECT_LE(standIns->max()[axis], body->max()[axis] + 1e-4f);
      EXPECT_LE(standIns->min()[axis], body->min()[axis] + 0.05f);
      EXPECT_GE(standIns->max()[axis], body->max()[axis] - 0.05f);
    }
  }
  EXPECT_EQ(cap.Count(engine::LogLevel::Error), 0);
}

}  // namespace
}  // namespace content
