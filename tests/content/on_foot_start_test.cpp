// Free drive started on foot (crumple --on-foot) with the committed input file: the player walks up
// to the car's driver's door, F puts them in and they drive off, F again puts the character back
// out on the driver's side. The run is
//   crumple --scene free-drive --on-foot --input content/inputs/free_drive_on_foot.json
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "content/content.h"
#include "content/player/walker.h"
#include "engine/core/text_file.h"
#include "engine/input/input.h"
#include "engine/input/scripted_input_source.h"
#include "engine/physics/physics_system.h"
#include "engine/render/render_system.h"
#include "engine/run/runtime.h"
#include "engine/scene/scene.h"
#include "engine/scene/scene_object.h"
#include "game/player/player_controller.h"
#include "game/player/simple_character_controller.h"
#include "game/vehicle/car_controller.h"

namespace content {
namespace {

using engine::Vector3;

constexpr float kFrame = 1.0f / 60.0f;

struct OnFootRun {
  OnFootRun() {
    runtime.AddSystem(std::make_unique<engine::PhysicsSystem>());
    auto& input = runtime.AddSystem(std::make_unique<engine::Input>());
    runtime.AddSystem(std::make_unique<engine::RenderSystem>());
    std::string why;
    const std::optional<std::string> axes =
        engine::ReadTextFile(std::filesystem::path(ContentDir()) / "input" / "axes.json", why);
    EXPECT_TRUE(axes && input.LoadAxes(*axes));
    EXPECT_TRUE(input.AddSource(std::make_unique<engine::ScriptedInputSource>())
                    .LoadFile(std::filesystem::path(ContentDir()) / "inputs" / "free_drive_on_foot.json"));
    Register(runtime);
    runtime.resources().Add(OnFootStart::kName, std::make_shared<OnFootStart>());
    EXPECT_TRUE(runtime.LoadScene("free-drive"));
  }
  // Runs up to (not including) frame `n` of the input file.
  void RunTo(int n) {
    while (frame < n) {
      runtime.Frame(kFrame);
      ++frame;
    }
  }
  engine::Runtime runtime;
  int frame = 0;
};

TEST(OnFootStart, WalksToTheCarGetsInDrivesAndGetsOutOnTheDriversSide) {
  OnFootRun run;
  auto* walker = run.runtime.activeScene().FindFirst<game::SimpleCharacterController>(true);
  ASSERT_NE(walker, nullptr) << "free drive offers the start on foot";
  run.RunTo(5);
  game::PlayerController* player = game::PlayerController::Instance(run.runtime);
  ASSERT_NE(player, nullptr);
  EXPECT_EQ(player->Vehicle(), nullptr) << "on foot at the start";
  game::CarController* car = run.runtime.activeScene().FindFirst<game::CarController>();
  ASSERT_NE(car, nullptr);
  const Vector3 parked = car->transform().position();
  const float startGap = (walker->transform().position() - parked).magnitude();

  run.RunTo(58);  // walked up to the door
  EXPECT_LT((walker->transform().position() - parked).magnitude(), startGap - 1.0f) << "walked toward the car";
  EXPECT_EQ(player->Vehicle(), nullptr) << "walking does not get in";

  run.RunTo(70);
  EXPECT_FALSE(walker->object().activeSelf());
  EXPECT_EQ(player->Vehicle(), car) << "F by the door puts the player in";

  run.RunTo(490);  // drove off and stopped
  EXPECT_GT((car->transform().position() - parked).magnitude(), 10.0f) << "the player drives it";
  EXPECT_EQ(player->Vehicle(), car);

  run.RunTo(510);
  EXPECT_TRUE(walker->object().activeSelf());
  EXPECT_EQ(player->Vehicle(), nullptr);
  const Vector3 local = car->transform().InverseTransformPoint(walker->transform().position());
  EXPECT_NEAR(local.x, -(car->Bounds().extents.x + kWalkerRadius), 0.1f) << "out on the driver's (left) side";

  run.RunTo(600);  // and walks on
  EXPECT_TRUE(walker->object().activeSelf());
}

// Without the run asking for it, free drive starts in the car as before.
TEST(OnFootStart, FreeDriveStartsInTheCarUnlessAsked) {
  engine::Runtime runtime;
  runtime.AddSystem(std::make_unique<engine::PhysicsSystem>());
  runtime.AddSystem(std::make_unique<engine::RenderSystem>());
  Register(runtime);
  ASSERT_TRUE(runtime.LoadScene("free-drive"));
  for (int i = 0; i < 5; ++i) runtime.Frame(kFrame);
  EXPECT_EQ(runtime.activeScene().FindFirst<game::SimpleCharacterController>(true), nullptr);
  game::PlayerController* player = game::PlayerController::Instance(runtime);
  ASSERT_NE(player, nullptr);
  EXPECT_NE(player->Vehicle(), nullptr);
}

}  // namespace
}  // namespace content
