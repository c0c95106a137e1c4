/*
 * Runs a VehicleLoader over three cars in a real Runtime and checks which car is active, where it
 * stands and how many warnings are logged. The saved car id travels through the key-value store: a
 * test writes it, and the loader picks it up during the next frame. The last test changes the id
 * after that frame and calls UpdateCar itself.
 */
#include "game/player/vehicle_loader.h"

#include <gtest/gtest.h>

#include <vector>

#include "engine/core/log.h"
#include "engine/run/runtime.h"
#include "engine/scene/scene.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/transform.h"
#include "engine/storage/key_value_store.h"
#include "game/flow/player_data.h"

namespace game {
namespace {

using engine::SceneObject;
using engine::Vector3;

struct Rig {
  // Declared before the runtime, so it is already capturing while the runtime is built and still
  // there when the runtime is torn down.
  engine::LogCapture cap;
  engine::Runtime rt;
  std::vector<SceneObject*> cars;
  VehicleLoader* loader = nullptr;

  explicit Rig(bool withStartPoint) {
    for (int i = 0; i < 3; ++i) {
      SceneObject& car = rt.activeScene().CreateObject("Car" + std::to_string(i));
      // The cars stand at x = 0, 10 and 20, so x alone tells whether a car moved to the start
      // point at x = 1.
      car.transform().SetPosition({static_cast<float>(i) * 10, 0, 0});
      cars.push_back(&car);
    }
    if (withStartPoint)
      rt.activeScene().CreateObject(VehicleLoader::kStartPointName).transform().SetPosition({1, 2, 3});
    loader = &rt.activeScene().CreateObject("Loader").AddComponent<VehicleLoader>();
    for (SceneObject* c : cars) loader->vehicles.push_back(c);
  }
  std::vector<bool> Shown() const {
    std::vector<bool> out;
    for (SceneObject* c : cars) out.push_back(c->activeSelf());
    return out;
  }
};

TEST(VehicleLoader, ShowsTheSavedCarOnlyAndFallsBackToTheFirstForABadId) {
  struct Case {
    int carId;
    int shown;
    int warnings;  // a stored index out of range: one warning, as for every saved selection
  };
  for (const Case& c : {Case{1, 1, 0}, Case{2, 2, 0}, Case{3, 0, 1}, Case{-1, 0, 1}}) {
    SCOPED_TRACE(c.carId);
    Rig rig(true);
    Write(rig.rt.store(), keys::kCarId, c.carId);
    // Drops what was logged during setup, so the counts below cover this one frame.
    rig.cap.Clear();
    rig.rt.Frame(1 / 60.0f);
    std::vector<bool> expected(3, false);
    expected[static_cast<size_t>(c.shown)] = true;
    EXPECT_EQ(rig.Shown(), expected);
    EXPECT_EQ(rig.loader->Mycar(), rig.cars[static_cast<size_t>(c.shown)]);
    EXPECT_NEAR((rig.cars[static_cast<size_t>(c.shown)]->transform().position() - Vector3(1, 2, 3)).magnitude(), 0,
                1e-5f);
    EXPECT_EQ(rig.cap.Count(engine::LogLevel::Warning), c.warnings);
    EXPECT_EQ(rig.cap.Count(engine::LogLevel::Error), 0);
  }
}

TEST(VehicleLoader, WithoutAStartPointTheCarStaysWhereItWasPlaced) {
  Rig rig(false);
  Write(rig.rt.store(), keys::kCarId, 2);
  rig.rt.Frame(1 / 60.0f);
  EXPECT_EQ(rig.loader->Mycar(), rig.cars[2]);
  EXPECT_NEAR(rig.cars[2]->transform().position().x, 20.0f, 1e-5f);
  // Id 2 is in range, so this warning is not the one for a bad id.
  EXPECT_EQ(rig.cap.Count(engine::LogLevel::Warning), 1);
}

TEST(VehicleLoader, UpdateCarSwitchesWithoutMoving) {
  Rig rig(true);
  rig.rt.Frame(1 / 60.0f);
  Write(rig.rt.store(), keys::kCarId, 1);
  rig.loader->UpdateCar();
  EXPECT_EQ(rig.Shown(), (std::vector<bool>{false, true, false}));
  // Car 1 keeps its own x of 10; applying the start point would have made it 1.
  EXPECT_NEAR(rig.cars[1]->transform().position().x, 10.0f, 1e-5f);
}

}  // namespace
}  // namespace game
