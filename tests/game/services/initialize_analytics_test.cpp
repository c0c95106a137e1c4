/*
 * Runs InitializeAnalytics against recording services. A frame makes the component ask for its
 * dependency check, and the recorder keeps the continuation instead of calling it. The tests then
 * call that continuation from a worker thread with a status of their choice and join, which
 * decides when and where the answer arrives.
 */
#include "game/services/initialize_analytics.h"

#include <gtest/gtest.h>

#include <thread>

#include "engine/core/log.h"
#include "engine/run/runtime.h"
#include "engine/scene/scene.h"
#include "engine/scene/scene_object.h"
#include "tests/game/services/recording_analytics.h"

namespace game {
namespace {

TEST(InitializeAnalytics, AnAvailableServiceIsSetUpByTheContinuationOnItsThread) {
  engine::LogCapture log;
  engine::Runtime rt;
  auto [analytics, attribution] = testing::InstallRecorders(rt);
  rt.activeScene().CreateObject("Init").AddComponent<InitializeAnalytics>();
  rt.Frame(1 / 60.0f);
  ASSERT_TRUE(analytics->pendingCheck);
  std::thread worker(analytics->pendingCheck, engine::DependencyStatus::kAvailable);
  // The recorder's fields are plain, without a lock; the join puts the worker's writes before the
  // reads below.
  worker.join();
  EXPECT_TRUE(analytics->collection);
  EXPECT_EQ(analytics->timeout, 1800.0);
  EXPECT_TRUE(analytics->ready);
  // An error handed over to the main thread would be logged in a later frame, so one frame runs
  // before the count.
  rt.Frame(1 / 60.0f);
  EXPECT_EQ(log.Count(engine::LogLevel::Error), 0);
}

TEST(InitializeAnalytics, AFailedCheckIsOneErrorOnTheMainThreadAndLeavesTheServiceAsItWas) {
  engine::LogCapture log;
  engine::Runtime rt;
  auto [analytics, attribution] = testing::InstallRecorders(rt);
  rt.activeScene().CreateObject("Init").AddComponent<InitializeAnalytics>();
  rt.Frame(1 / 60.0f);
  std::thread worker(analytics->pendingCheck, engine::DependencyStatus::kUnavailableMissing);
  worker.join();
  EXPECT_EQ(log.Count(engine::LogLevel::Error), 0) << "nothing logged from the worker";
  // The error has to come up in one of these frames; running three also shows that it is not
  // repeated.
  for (int i = 0; i < 3; ++i) rt.Frame(1 / 60.0f);
  EXPECT_EQ(log.Count(engine::LogLevel::Error), 1);
  EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "UnavailableMissing"));
  EXPECT_FALSE(analytics->ready);
  EXPECT_FALSE(analytics->collection);
}

TEST(InitializeAnalytics, AContinuationAfterTheSceneIsGoneTouchesOnlyTheService) {
  engine::Runtime rt;
  auto [analytics, attribution] = testing::InstallRecorders(rt);
  auto& init = rt.activeScene().CreateObject("Init").AddComponent<InitializeAnalytics>();
  rt.Frame(1 / 60.0f);
  rt.activeScene().Destroy(init.object());
  // Lets the destruction take effect before the continuation runs, so the continuation cannot
  // count on the component.
  rt.Frame(1 / 60.0f);
  std::thread worker(analytics->pendingCheck, engine::DependencyStatus::kAvailable);
  worker.join();
  EXPECT_TRUE(analytics->ready);
}

}  // namespace
}  // namespace game
