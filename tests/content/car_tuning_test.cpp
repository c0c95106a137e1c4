/*
 * Checks the way from tuning text to a car. One test builds the registered templates and looks at
 * their links, one feeds broken texts to ParseCarTuning and reads the log, and one compares the
 * load and spring formulas with a sum done by hand. The last two need no runtime, since parsing
 * and the formulas work on plain data.
 */
#include "content/vehicles/car_tuning.h"

#include <gtest/gtest.h>

#include <memory>

#include "content/content.h"
#include "content/vehicles/car_template.h"
#include "engine/core/log.h"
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

TEST(CarTuning, ShippedCarsLoadAndBuildDrivableCars) {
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
      // Adds up over the car's wheels, so the check after the loop sees the whole drive layout.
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

TEST(CarTuning, ABadTuningFileNamesTheFileAndTheField) {
  // A minimal good car; each case breaks one thing.
  auto car = [](const std::string& mass, const std::string& first) {
    // The shared tail of wheels W1 and W2, closing brace included. `mass` is pasted in as raw
    // JSON, so a case can put a quoted string where a number belongs, and `first` is the complete
    // first wheel object.
    const std::string w = R"("Position": [0, 0.3, 1], "Drive": true})";
    return R"({"Name": "T", "Mass": )" + mass + R"(, "Gearbox": {"GearsRatio": [3], "MainRatio": 4},
        "Engine": {"MotorTorqueFromRpmCurve": [{"time": 0, "value": 1}]},
        "Wheels": [)" +
           first + R"(, {"Name": "W1", )" + w + R"(, {"Name": "W2", )" + w + "]}";
  };
  // Left without its closing brace so that a case can append fields before closing it.
  const std::string a = R"({"Name": "A", "Position": [0, 0.3, -1])";
  struct Case {
    std::string text;
    const char* fragment;
  };
  // A spring of 100 N/m sinks a metre per 100 N, so its wheel runs out of travel under its share
  // of 1000 kg. In the last case W1 stands at index 0 and again at 1, and the error names the
  // later one.
  const Case cases[] = {
      {car("1000", a + "}").substr(0, 40), "car.json"},  // cut short: the reader names the file and the position
      {R"({"Mass": 1000})", "'Name' is missing"},
      {car(R"("heavy")", a + "}"), "'Mass' should be"},
      {car("-5", a + "}"), "'Mass' = -5 must be above 0 kg"},
      {R"({"Name": "T", "Gearbox": {"GearsRatio": [3], "MainRatio": 4},
          "Engine": {"MotorTorqueFromRpmCurve": [{"time": 0, "value": 1}]}, "Wheels": []})",
       "'Wheels' has 0 wheels"},
      {car("1000", a + R"(, "Spring": 100})"), "'Wheels[0]' bottoms out at rest"},
      {car("600", a + R"(, "AntiRollPartner": "Z"})"), "'Wheels[0].AntiRollPartner' = Z names no other wheel"},
      {car("600", R"({"Name": "W1", "Position": [0, 0.3, -1]})"), "'Wheels[1].Name' = W1 is used twice"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fragment);
    // A new capture per case keeps the count of one error from adding up across cases. The text
    // with only a mass lacks more than its name, yet still has to log a single error.
    engine::LogCapture cap;
    EXPECT_FALSE(ParseCarTuning(c.text, "cars/car.json"));
    EXPECT_EQ(cap.Count(engine::LogLevel::Error), 1);
    EXPECT_TRUE(cap.Contains(engine::LogLevel::Error, c.fragment))
        << ::testing::PrintToString(cap.Texts(engine::LogLevel::Error));
    EXPECT_TRUE(cap.Contains(engine::LogLevel::Error, "car.json"));
  }
}

TEST(CarTuning, RestCompressionSplitsTheWeightByTheCentreOfMass) {
  CarTuning t;
  t.Mass = 1000.0f;
  t.CenterOfMass = {0, 0.5f, 0.5f};
  // The two axles differ only in z, so the split follows from the centre of mass alone: it lies 1
  // m behind the front axle and 2 m ahead of the rear one.
  WheelTuning front, rear;
  front.Position = {0, 0.3f, 1.5f};
  rear.Position = {0, 0.3f, -1.5f};
  t.Wheels = {front, front, rear, rear};
  // Lever rule: 2/3 of the weight on the front axle, shared by its two wheels.
  EXPECT_NEAR(t.WheelLoad(t.Wheels[0]), 1000.0f * 9.81f / 3.0f, 0.5f);
  // The rear axle takes the remaining third, which is a sixth or about 1635 N per wheel, against
  // 3270 N at each front wheel.
  EXPECT_NEAR(t.WheelLoad(t.Wheels[2]), 1000.0f * 9.81f / 6.0f, 0.5f);
  // Rest compression is the spring's relaxed point plus load over stiffness. A 32700 N/m spring
  // under 3270 N would add 0.1 m.
  EXPECT_NEAR(t.RestCompression(t.Wheels[0]),
              front.TargetPosition * front.SuspensionDistance + 1000.0f * 9.81f / 3.0f / front.Spring, 1e-5f);
}

}  // namespace
}  // namespace content
