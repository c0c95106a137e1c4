// The stunts of the free-drive scene with the real car: the coin line, the slow-motion kicker and the
// score panels, as the app runs it headless.
//   crumple --headless --scene free-drive --input content/inputs/free_drive.json
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "content/content.h"
#include "engine/input/input.h"
#include "engine/input/scripted_input_source.h"
#include "engine/physics/physics_system.h"
#include "engine/physics/rigid_body.h"
#include "engine/render/render_system.h"
#include "engine/run/runtime.h"
#include "engine/scene/scene.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/transform.h"
#include "engine/tween/tween_system.h"
#include "game/flow/player_data.h"
#include "game/player/game_controller.h"
#include "game/stunts/air_manager.h"
#include "game/stunts/coin.h"
#include "game/stunts/drift_manager.h"
#include "game/stunts/slow_motion_trigger.h"
#include "game/vehicle/car_controller.h"

namespace content {
namespace {

// Drives the free-drive scene at 60 frames a second and checks coins, slow motion and air score
// with the real car. Each test builds a FreeDrive, which reads the axis table, adds the systems,
// loads the scene and runs one frame; its script source plays nothing until a test loads a
// timeline. One test plays the shipped timeline along the coin line, the other sets the car down
// before the kicker by hand. Scores, drift and time scale are watched inside the frame loop,
// because a look at the end alone would miss what came and went.
std::string ReadText(const std::filesystem::path& file) {
  std::ifstream in(file);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

struct FreeDrive {
  engine::Runtime rt;
  engine::ScriptedInputSource* script = nullptr;

  FreeDrive() {
    engine::Input& input = rt.AddSystem(std::make_unique<engine::Input>());
    input.LoadAxes(ReadText(std::filesystem::path(ContentDir()) / "input" / "axes.json"));
    // The input system takes ownership of the source; script is only a way to reach it and lives
    // as long as the runtime.
    script = &input.AddSource(std::make_unique<engine::ScriptedInputSource>());
    rt.AddSystem(std::make_unique<engine::PhysicsSystem>());
    rt.AddSystem(std::make_unique<engine::TweenSystem>());
    rt.AddSystem(std::make_unique<engine::RenderSystem>());
    Register(rt);
    EXPECT_TRUE(rt.LoadScene("free-drive"));
    rt.Frame(1 / 60.0f);
  }
  game::CarController* Car() {
    game::GameController* gc = game::GameController::Instance(rt);
    return gc ? gc->PlayerCar1() : nullptr;
  }
  // Collected coins go 2 s later; the ones still waiting are the rest.
  int CoinsWaiting() {
    int n = 0;
    // Coins already removed and coins collected but still present both drop out, so the total
    // minus this is the number collected. With 8 coins, 3 taken and 1 of those gone, 7 are found,
    // 5 are waiting, and 8 - 5 = 3.
    for (game::Coin* coin : rt.FindAll<game::Coin>(true)) n += coin->Collected() ? 0 : 1;
    return n;
  }
};

TEST(FreeDriveStunts, TheShippedDriveUpTheWestStraightPaysPerCoinAndScoresNoStunt) {
  FreeDrive fd;
  ASSERT_TRUE(fd.script->LoadFile(std::filesystem::path(ContentDir()) / "inputs" / "free_drive.json"));
  // The total has to be taken before the drive, since collected coins disappear from the scene
  // while it runs.
  const int coins = static_cast<int>(fd.rt.FindAll<game::Coin>().size());
  ASSERT_GE(coins, 5);
  bool airborne = false;
  bool drifting = false;
  auto* air = fd.rt.FindFirst<game::AirManager>();
  auto* drift = fd.rt.FindFirst<game::DriftManager>();
  ASSERT_NE(air, nullptr);
  ASSERT_NE(drift, nullptr);
  for (int i = 0; i < 400; ++i) {
    fd.rt.Frame(1 / 60.0f);
    airborne = airborne || air->airScore() > 0;
    drifting = drifting || drift->isDrifting;
  }
  const int collected = coins - fd.CoinsWaiting();
  EXPECT_GE(collected, 3) << "the line lies on the start car's path";
  // Three coins must give exactly 750. Equality also means that nothing else pays out during the
  // run and that the store starts with no coins.
  EXPECT_EQ(game::Read(fd.rt.store(), game::keys::kCoins), 250 * collected);
  EXPECT_FALSE(airborne) << "a car on the road is not in the air";
  EXPECT_FALSE(drifting) << "a straight run is not a drift";
}

TEST(FreeDriveStunts, TheKickerSlowsTimeForThePlayersCarAndAJumpScoresAir) {
  FreeDrive fd;
  game::CarController* car = fd.Car();
  ASSERT_NE(car, nullptr);
  game::SlowMotionTrigger* zone = game::SlowMotionTrigger::Instance(fd.rt);
  ASSERT_NE(zone, nullptr);
  // On the east straight 30 m short of the kicker, heading north at 25 m/s.
  const engine::Vector3 lip = zone->transform().position();
  // The start is 30 m back along z and half a metre up, so the car drops onto its wheels. At 25
  // m/s the kicker is about 1.2 s away.
  car->transform().SetPosition(lip + engine::Vector3(0, 0.5f, -30));
  car->RB()->SetVelocity({0, 0, 25});
  float slowest = 1;
  float bestAir = 0;
  auto* air = fd.rt.FindFirst<game::AirManager>();
  for (int i = 0; i < 300; ++i) {
    fd.rt.Frame(1 / 60.0f);
    slowest = std::min(slowest, fd.rt.time().timeScale());
    // Without an air manager bestAir stays 0 and the last check fails, so a missing manager does
    // not pass unnoticed.
    if (air) bestAir = std::max(bestAir, air->airScore());
  }
  // The value is copied from the clock and 0.5 has an exact float form, so no tolerance is needed.
  EXPECT_EQ(slowest, 0.5f);
  // The zone is looked up again because the earlier pointer may belong to a destroyed object by
  // now.
  EXPECT_EQ(game::SlowMotionTrigger::Instance(fd.rt), nullptr) << "the zone worked once and is gone";
  EXPECT_EQ(fd.rt.time().timeScale(), 1.0f) << "2 game s at half speed are over within 5 s";
  EXPECT_GT(bestAir, 0.0f) << "the kicker throws the car off the ground";
}

}  // namespace
}  // namespace content
