/*
 * Checks which car a level creates for itself and where it puts it. The fixture registers two car
 * templates and a spawn point; each test prepares the saved id or the scene and only then switches
 * a loader on. No frame is stepped, so the result is read straight after the activation.
 */
#include "game/player/scene_vehicle_loader.h"

#include <gtest/gtest.h>

#include "engine/core/log.h"
#include "engine/run/runtime.h"
#include "engine/scene/scene.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/transform.h"
#include "engine/storage/key_value_store.h"
#include "game/flow/player_data.h"
#include "game/player/vehicle_loader.h"

namespace game {
namespace {

using engine::SceneObject;
using engine::Vector3;

class SceneVehicleLoaderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The order gives the ids: A is 0 and B is 1. The tag lets a test search the scene for cars
    // the loader made.
    for (const char* name : {"A", "B"})
      cars.push_back(rt.templates().Register(name, [](SceneObject& root) { root.SetTag("Car"); }));
    spawn = &rt.activeScene().CreateObject("Spawn").transform();
    // Away from the origin, so the spawn point can't be mistaken for the loader's own place.
    spawn->SetPosition({4, 0, -2});
  }
  SceneVehicleLoader& AddLoader(bool withSpawn) {
    SceneObject& o = rt.activeScene().CreateObject("Loader");
    o.SetActive(false);  // settings first, then creation
    auto& loader = o.AddComponent<SceneVehicleLoader>();
    loader.Vehicle = cars;
    if (withSpawn) loader.SpawnPoint = spawn;
    o.SetActive(true);
    return loader;
  }

  engine::LogCapture cap;
  engine::Runtime rt;
  std::vector<engine::Template> cars;
  engine::Transform* spawn = nullptr;
};

TEST_F(SceneVehicleLoaderTest, InstantiatesTheSavedCarAtTheSpawnPoint) {
  // The id counts from zero, so 1 picks the second template, B. It has to be stored before
  // AddLoader, which triggers the loading.
  Write(rt.store(), keys::kCarId, 1);
  SceneVehicleLoader& loader = AddLoader(true);
  ASSERT_NE(loader.ActiveCar(), nullptr);
  EXPECT_EQ(loader.ActiveCar()->name(), "B(Clone)");
  EXPECT_NEAR((loader.ActiveCar()->transform().position() - Vector3(4, 0, -2)).magnitude(), 0, 1e-5f);
}

TEST_F(SceneVehicleLoaderTest, ABadIdTakesTheFirstCarAndAMissingSpawnPointTheLoadersPlace) {
  // With two templates the valid ids are 0 and 1, so 9 is out of range and the loader falls back
  // to A.
  Write(rt.store(), keys::kCarId, 9);
  SceneVehicleLoader& loader = AddLoader(false);
  ASSERT_NE(loader.ActiveCar(), nullptr);
  EXPECT_EQ(loader.ActiveCar()->name(), "A(Clone)");
  // The loader object is never moved, so its place is the origin.
  EXPECT_NEAR(loader.ActiveCar()->transform().position().magnitude(), 0, 1e-5f);
  EXPECT_EQ(cap.Count(engine::LogLevel::Error), 0);
  EXPECT_EQ(cap.Count(engine::LogLevel::Warning), 2) << "the bad id and the missing spawn point";
}

TEST_F(SceneVehicleLoaderTest, ALevelWithAPlayerGetsNoExtraCar) {
  rt.activeScene().CreateObject("Hero").SetTag("Player");
  SceneVehicleLoader& loader = AddLoader(true);
  EXPECT_EQ(loader.ActiveCar(), nullptr);
  // Catches a car that was created but not reported by ActiveCar.
  EXPECT_TRUE(rt.activeScene().FindAllWithTag("Car").empty());
}

}  // namespace
}  // namespace game
