// The drift park and the pursuit scene as the app runs them headless: the drifter slides through
// the loop's corners; the chaser waits behind its warehouse, sees the player's scripted escape and
// runs it down.
//   crumple --headless --scene pursuit --input content/inputs/pursuit_escape.json
#include "content/scenes/ai_parks.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "content/content.h"
#include "engine/core/log.h"
#include "engine/input/input.h"
#include "engine/input/scripted_input_source.h"
#include "engine/physics/physics_system.h"
#include "engine/render/render_system.h"
#include "engine/run/runtime.h"
#include "engine/scene/scene.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/transform.h"
#include "game/ai/drift_ai_control.h"
#include "game/ai/pursuit_ai_control.h"
#include "game/flow/player_data.h"
#include "game/player/game_controller.h"
#include "game/vehicle/car_controller.h"

namespace content {
namespace {

using L = AIParksLayout;

std::string Read(const std::filesystem::path& file) {
  std::ifstream in(file);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

struct Park {
  engine::Runtime rt;
  engine::ScriptedInputSource* script = nullptr;

  Park() {
    auto& input = rt.AddSystem(std::make_unique<engine::Input>());
    input.LoadAxes(Read(std::filesystem::path(ContentDir()) / "input" / "axes.json"));
    script = &input.AddSource(std::make_unique<engine::ScriptedInputSource>());
    rt.AddSystem(std::make_unique<engine::PhysicsSystem>());
    rt.AddSystem(std::make_unique<engine::RenderSystem>());
    Register(rt);
  }
};

TEST(DriftPark, TheDrifterSlidesThroughTheCorners) {
  // The drifter is the first car driven at the rear after the player's: each garage choice below
  // gives it another car.
  for (const int playerCar : {0, 2}) {
    SCOPED_TRACE("player's car " + std::to_string(playerCar));
    engine::LogCapture cap;
    Park park;
    game::Write(park.rt.store(), game::keys::kCarId, playerCar);
    ASSERT_TRUE(park.rt.LoadScene("drift-park"));
    park.rt.Frame(1 / 60.0f);
    auto* drifter = park.rt.activeScene().FindFirst<game::DriftAIControl>();
    ASSERT_NE(drifter, nullptr);
    ASSERT_TRUE(drifter->enabled());
    game::CarController& car = *drifter->Car();
    // Each passage through a corner (the car within 22 m of a corner of the square, after the first
    // 10 s): its deepest slide, and how long the car spends past 20 degrees.
    int passages = 0, slid = 0, samples = 0, sliding = 0;
    bool inCorner = false;
    float deepest = 0;
    const float startProgress = drifter->ProgressDistance();
    for (int frame = 0; frame < 55 * 60; ++frame) {
      park.rt.Frame(1 / 60.0f);
      if (frame < 10 * 60) continue;
      const engine::Vector3 p = car.transform().position();
      const float h = L::kDriftHalf;
      const bool corner = std::abs(std::abs(p.x) - h) < 22.0f && std::abs(std::abs(p.z) - h) < 22.0f;
      const float angle = std::abs(car.VelocityAngle());
      if (corner) {
        ++samples;
        sliding += angle > 20.0f;
        deepest = inCorner ? std::max(deepest, angle) : angle;
      } else if (inCorner) {
        ++passages;
        slid += deepest > 20.0f;
      }
      inCorner = corner;
    }
    const float laps = (drifter->ProgressDistance() - startProgress) / drifter->AIPath->Length();
    std::printf(
        "drift (player's car %d): %.1f laps, %d of %d corner passages past 20 deg, %.0f %% of the corner time\n",
        playerCar, laps, slid, passages, samples ? 100.0f * sliding / samples : 0.0f);
    EXPECT_GT(laps, 1.2f) << "the drifter keeps going round";
    ASSERT_GE(passages, 5);
    EXPECT_EQ(slid, passages) << "the car goes sideways in every corner";
    // From before the corner's 22 m to past them: all but the first moments of the slide.
    EXPECT_GT(sliding, samples * 85 / 100) << "and stays sideways through the corners";
    EXPECT_EQ(cap.Count(engine::LogLevel::Error), 0);
  }
}

TEST(Pursuit, TheChaserWaitsSeesTheEscapeAndClosesIn) {
  engine::LogCapture cap;
  Park park;
  ASSERT_TRUE(park.script->LoadFile(std::filesystem::path(ContentDir()) / "inputs" / "pursuit_escape.json"));
  ASSERT_TRUE(park.rt.LoadScene("pursuit"));
  park.rt.Frame(1 / 60.0f);
  auto* chaser = park.rt.activeScene().FindFirst<game::PursuitAIControl>();
  ASSERT_NE(chaser, nullptr);
  game::CarController* player = game::GameController::Instance(park.rt)->PlayerCar1();
  ASSERT_NE(player, nullptr);
  EXPECT_EQ(chaser->TargetRB.get(), player->RB());
  const engine::Vector3 parked = chaser->transform().position();

  float seenAt = -1, closest = 1e9f, closestAt = -1;
  for (int frame = 0; frame < 30 * 60; ++frame) {
    park.rt.Frame(1 / 60.0f);
    const float t = static_cast<float>(frame) / 60.0f;
    if (seenAt < 0) {
      if (chaser->InPursuit()) {
        seenAt = t;
      } else {
        ASSERT_TRUE(chaser->HandBrake()) << "waits with the hand brake on";
        ASSERT_LT((chaser->transform().position() - parked).magnitude(), 0.5f) << "waits where it was parked";
      }
    }
    const float d = (chaser->transform().position() - player->transform().position()).magnitude();
    if (d < closest) closest = d, closestAt = t;
  }
  std::printf("pursuit: seen at %.1f s, closest %.1f m at %.1f s\n", seenAt, closest, closestAt);
  ASSERT_GT(seenAt, 1.0f) << "not seen at once: the warehouse hides the player's start";
  EXPECT_LT(closest, 5.0f);
  EXPECT_GT(closestAt, seenAt);
  EXPECT_EQ(cap.Count(engine::LogLevel::Error), 0);
}

}  // namespace
}  // namespace content
