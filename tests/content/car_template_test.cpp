#include "content/vehicles/car_template.h"

#include <gtest/gtest.h>

#include <memory>

#include "content/content.h"
#include "engine/core/log.h"
#include "engine/physics/physics_system.h"
#include "engine/physics/wheel_collider.h"
#include "engine/render/mesh_filter.h"
#include "engine/run/runtime.h"
#include "engine/scene/scene_object.h"
#include "game/damage/damageable_object.h"
#include "game/vehicle/car_controller.h"
#include "game/core/settings.h"
#include "game/vehicle/wheel.h"

namespace content {
namespace {

TEST(CarTemplate, ShippedCarsLoadAndBuildDrivableCars) {
  engine::LogCapture cap;
  engine::Runtime runtime;
  runtime.AddSystem(std::make_unique<engine::PhysicsSystem>());
  const std::vector<std::string> names = RegisterCars(runtime);
  EXPECT_EQ(names, (std::vector<std::string>{"Coupe", "Hatch", "Pickup"}));
  EXPECT_EQ(cap.Count(engine::LogLevel::Error), 0);
  EXPECT_EQ(game::B::GameSettings(runtime).AvailableVehicles.size(), 3u);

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

}  // namespace
}  // namespace content
