// The yard as shipped: the Pickup hooks up the parked Flatbed, tows it through the cone slalom at
// 50 km/h and lets it go; the lift carries a car up to the loading deck.
#include "content/scenes/yard.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "content/content.h"
#include "content/player/walker.h"
#include "content/vehicles/trailer_template.h"
#include "engine/core/math.h"
#include "engine/core/text_file.h"
#include "engine/input/input.h"
#include "engine/input/input_source.h"
#include "engine/physics/configurable_joint.h"
#include "engine/physics/physics_system.h"
#include "engine/physics/rigid_body.h"
#include "engine/render/render_system.h"
#include "engine/run/runtime.h"
#include "engine/scene/scene.h"
#include "engine/scene/scene_object.h"
#include "game/player/player_controller.h"
#include "game/player/simple_character_controller.h"
#include "game/vehicle/bike_controller.h"
#include "game/vehicle/car_controller.h"
#include "game/vehicle/i_car_control.h"
#include "game/vehicle/move_rb.h"
#include "game/vehicle/trailer_controller.h"

namespace content {
namespace {

using engine::Vector3;
using L = YardLayout;

constexpr float kDt = 0.02f;
// m a braked trailer may move in 2 s on flat ground: the contact solver's jitter, no creep.
constexpr float kStandsStill = 0.01f;

// Follows the slalom line (x = amplitude x sin, passing each cone on alternate sides) at a set
// speed: pure pursuit for the wheel, a proportional pedal for the speed.
class SlalomDriver : public engine::Component, public game::ICarControl {
 public:
  float targetSpeed = 50.0f / 3.6f;  // m/s
  float amplitude = 3.0f;            // m off the cone line at each cone
  bool stop = false;
  game::CarController* car = nullptr;

  float LineX(float z) const {
    const float phase = (z - L::kConeFirstZ + L::kConeSpacing * 0.5f) / L::kConeSpacing;
    return z < L::kConeFirstZ - L::kConeSpacing * 0.5f ? 0.0f : amplitude * std::sin(engine::math::kPi * phase);
  }
  float Acceleration() const override {
    if (stop || !car) return 0.0f;
    return engine::math::Clamp01((targetSpeed - car->CurrentSpeed()) * 0.5f);
  }
  float BrakeReverse() const override {
    // Stopping: the pedal only while rolling forward (an automatic box reverses on it at a standstill).
    if (stop) return car && car->CurrentSpeed() > 1.0f && car->VehicleDirection() > 0 ? 1.0f : 0.0f;
    return car ? engine::math::Clamp01((car->CurrentSpeed() - targetSpeed - 1.0f) * 0.3f) : 0.0f;
  }
  float Horizontal() const override {
    if (!car) return 0.0f;
    const Vector3 p = car->transform().position();
    const float ahead = 10.0f;
    const Vector3 target{LineX(p.z + ahead), p.y, p.z + ahead};
    const Vector3 local = car->transform().InverseTransformPoint(target);
    const float angle = std::atan2(local.x, local.z) * engine::math::kRad2Deg;
    return engine::math::Clamp(angle / 20.0f, -1.0f, 1.0f);
  }
  float Pitch() const override { return 0.0f; }
  bool HandBrake() const override { return stop; }
  bool Boost() const override { return false; }
};

struct Yard {
  Yard() {
    runtime.AddSystem(std::make_unique<engine::PhysicsSystem>());
    runtime.AddSystem(std::make_unique<engine::RenderSystem>());
    Register(runtime);
    EXPECT_TRUE(runtime.LoadScene("yard"));
    car = runtime.activeScene().FindFirst<game::CarController>();
    trailer = runtime.activeScene().FindFirst<game::TrailerController>();
  }
  void Run(float seconds) {
    for (int i = 0, n = static_cast<int>(std::lround(seconds / kDt)); i < n; ++i) runtime.Frame(kDt);
  }
  engine::Runtime runtime;
  game::CarController* car = nullptr;
  game::TrailerController* trailer = nullptr;
};

TEST(Yard, ParkedTrailerStandsOnItsLegWithTheCouplingAtTowBallHeight) {
  Yard y;
  ASSERT_NE(y.car, nullptr);
  ASSERT_NE(y.trailer, nullptr);
  y.Run(2.0f);
  const Vector3 parked = y.trailer->transform().position();
  y.Run(2.0f);
  EXPECT_GT(y.trailer->transform().up().y, 0.995f) << "level on its wheels and leg";
  EXPECT_LT((y.trailer->transform().position() - parked).magnitude(), 0.02f) << "standing still";
  const Vector3 coupling = y.trailer->TrailerConnectorPosition->position();
  const Vector3 ball = y.car->TrailerConnectorPosition->position();
  EXPECT_NEAR(coupling.y, ball.y, 0.06f);
  EXPECT_NEAR(ball.z - coupling.z, L::kHitchGap, 0.05f);
  EXPECT_TRUE(y.car->CanConnectTrailer());
  EXPECT_EQ(y.car->NearestTrailer(), y.trailer);
}

TEST(Yard, TowsThroughTheSlalomAt50WithoutFlippingOrParting) {
  Yard y;
  ASSERT_NE(y.trailer, nullptr);
  y.Run(1.0f);
  auto& driver = y.car->object().AddComponent<SlalomDriver>();
  driver.car = y.car;
  y.car->CarControl = &driver;
  y.car->TryConnectDisconnectTrailer();
  ASSERT_EQ(y.car->ConnectedTrailer(), y.trailer);
  y.Run(2.0f);
  ASSERT_FALSE(y.trailer->AfterJointCreate()) << "the coupling met the ball";
  EXPECT_EQ(y.trailer->ConfigurableJoint()->linearLimit.limit, 0.0f);

  const float lastCone = L::kConeFirstZ + L::kConeSpacing * (L::kCones - 1);
  float lowestUp = 1.0f, worstGap = 0.0f, topSpeed = 0.0f, widest = 0.0f;
  for (int i = 0; i < 2000 && y.car->transform().position().z < lastCone + 10.0f; ++i) {
    y.runtime.Frame(kDt);
    ASSERT_NE(y.car->ConnectedTrailer(), nullptr) << "the hitch parted at step " << i;
    lowestUp = std::min(lowestUp, y.trailer->transform().up().y);
    worstGap = std::max(worstGap, y.trailer->HitchDistance());
    if (y.car->transform().position().z > L::kConeFirstZ) {
      topSpeed = std::max(topSpeed, y.car->CurrentSpeed());
      widest = std::max(widest, std::abs(y.car->transform().position().x));
    }
  }
  EXPECT_GT(y.car->transform().position().z, lastCone) << "through the whole slalom";
  EXPECT_GT(topSpeed, 45.0f / 3.6f) << "at about 50 km/h";
  EXPECT_GT(widest, 2.0f) << "it did weave";
  EXPECT_GT(lowestUp, 0.9f) << "the trailer stays on its wheels";
  EXPECT_LT(worstGap, 0.1f) << "the coupling stays on the ball";

  driver.stop = true;
  y.Run(4.0f);
  EXPECT_LT(y.car->CurrentSpeed(), 0.5f);
  y.car->TryConnectDisconnectTrailer();
  y.Run(2.0f);
  EXPECT_EQ(y.trailer->ConnectedToCar(), nullptr);
  EXPECT_EQ(y.trailer->ConfigurableJoint(), nullptr);
  EXPECT_GT(y.trailer->transform().up().y, 0.98f) << "back on its leg";
  const Vector3 parked = y.trailer->transform().position();
  y.Run(2.0f);
  EXPECT_LT((y.trailer->transform().position() - parked).magnitude(), kStandsStill) << "standing on its brakes";
}

// Parked at any heading and nudged, the trailer settles and stands: braked wheels and the leg hold
// it. (It once rocked on its tyres step to step after a nudge and crept a centimetre or two.)
TEST(Yard, ParkedTrailerStandsStillAtAnyHeadingAfterANudge) {
  for (const float heading : {0.0f, 30.0f, 65.0f, 90.0f}) {
    SCOPED_TRACE(testing::Message() << "heading " << heading);
    Yard y;
    ASSERT_NE(y.trailer, nullptr);
    y.trailer->transform().SetPositionAndRotation({-20.0f, 0.0f, 0.0f},
                                                  engine::Quaternion::AngleAxis(heading, Vector3::Up()));
    y.Run(2.0f);
    y.trailer->RB()->SetVelocity({0.5f, 0.0f, 0.5f});
    y.Run(1.0f);
    const Vector3 parked = y.trailer->transform().position();
    y.Run(2.0f);
    EXPECT_LT((y.trailer->transform().position() - parked).magnitude(), kStandsStill);
    EXPECT_GT(y.trailer->transform().up().y, 0.995f);
  }
}

// The motorbike beside the Pickup stands where it was left while the Pickup drives off.
TEST(Yard, MotorbikeStandsUprightWhereItIsParked) {
  Yard y;
  game::BikeController* bike = y.runtime.activeScene().FindFirst<game::BikeController>();
  ASSERT_NE(bike, nullptr);
  ASSERT_NE(y.car, bike) << "the Pickup is the player's car";
  const Vector3 parked = bike->transform().position();
  y.Run(6.0f);
  EXPECT_LT((bike->transform().position() - parked).magnitude(), 0.05f);
  EXPECT_GT(bike->transform().up().y, 0.99f);
}

// A car parked on the lift rides it to the loading deck: it rises with the deck and stays where it
// stood on it.
TEST(Yard, LiftCarriesACarUpWithoutSlidingOff) {
  Yard y;
  engine::SceneObject* made = y.runtime.activeScene().Instantiate(
      y.runtime.templates().Get("Hatch"), {L::kLiftX, 0.0f, L::kLiftZ}, engine::Quaternion::Identity());
  ASSERT_NE(made, nullptr);
  const game::MoveRB* lift = y.runtime.activeScene().FindFirst<game::MoveRB>();
  ASSERT_NE(lift, nullptr);
  y.Run(1.0f);  // settled on the deck
  const Vector3 start = made->transform().position();
  const float deckStart = lift->transform().position().y;
  y.Run(0.6f * L::kLiftRise / L::kLiftSpeed);  // still on the way up
  const Vector3 top = made->transform().position();
  const float deckRise = lift->transform().position().y - deckStart;
  EXPECT_GT(deckRise, 0.5f * L::kLiftRise);
  EXPECT_NEAR(top.y - start.y, deckRise, 0.05f) << "risen with the deck";
  EXPECT_LT(std::hypot(top.x - start.x, top.z - start.z), 0.3f) << "no sliding on the deck";
}

// Keys fed at the next poll, then nothing until given more.
struct Feed : engine::InputSource {
  std::function<void(engine::Input&)> next;
  void Poll(engine::Runtime&, engine::Input& in) override {
    if (next) next(in);
    next = nullptr;
  }
};

// The player starts on foot by the driver's door: F gets in (the same press does not get out
// again), F once more gets out, back beside the driver's door; the motorbike is got on the same way.
TEST(Yard, WalkerGetsInWithTheEnterKeyAndOutOnTheDriversSide) {
  engine::Runtime runtime;
  runtime.AddSystem(std::make_unique<engine::PhysicsSystem>());
  auto& input = runtime.AddSystem(std::make_unique<engine::Input>());
  std::string why;
  const std::optional<std::string> axes =
      engine::ReadTextFile(std::filesystem::path(ContentDir()) / "input" / "axes.json", why);
  ASSERT_TRUE(axes && input.LoadAxes(*axes));
  Feed& feed = input.AddSource(std::make_unique<Feed>());
  Register(runtime);
  ASSERT_TRUE(runtime.LoadScene("yard"));
  auto frame = [&](std::function<void(engine::Input&)> f = nullptr) {
    feed.next = std::move(f);
    runtime.Frame(kDt);
  };
  auto press = [&](engine::KeyCode key) {
    frame([key](engine::Input& in) { in.SetKey(key, true); });
    frame([key](engine::Input& in) { in.SetKey(key, false); });
  };
  for (int i = 0; i < 10; ++i) frame();
  auto* walker = runtime.activeScene().FindFirst<game::SimpleCharacterController>(true);
  auto* car = runtime.activeScene().FindFirst<game::CarController>();
  ASSERT_TRUE(walker && car);
  game::PlayerController* player = game::PlayerController::Instance(runtime);
  ASSERT_NE(player, nullptr);
  EXPECT_EQ(player->Vehicle(), nullptr) << "on foot at the start";
  EXPECT_TRUE(walker->object().activeSelf());

  press(engine::KeyCode::F);
  frame();
  EXPECT_FALSE(walker->object().activeSelf());
  EXPECT_EQ(player->Vehicle(), car);
  EXPECT_TRUE(player->CanExitFromCar()) << "the press that got in did not get out";

  press(engine::KeyCode::F);
  frame();
  EXPECT_TRUE(walker->object().activeSelf());
  EXPECT_EQ(player->Vehicle(), nullptr);
  const Vector3 local = car->transform().InverseTransformPoint(walker->transform().position());
  EXPECT_NEAR(local.x, -(car->Bounds().extents.x + kWalkerRadius), 0.05f) << "out on the driver's (left) side";

  // Over to the motorbike: F by it gets on, F again gets off on its right (it has no cabin wheel).
  auto* bike = runtime.activeScene().FindFirst<game::BikeController>();
  ASSERT_NE(bike, nullptr);
  const Vector3 beside = bike->transform().position() + Vector3(-1.3f, kWalkerHeight * 0.5f, 0.0f);
  walker->transform().SetPositionAndRotation(beside, engine::Quaternion::AngleAxis(90.0f, Vector3::Up()));
  frame();
  press(engine::KeyCode::F);
  frame();
  EXPECT_EQ(player->Vehicle(), bike) << "on the bike";
  EXPECT_FALSE(walker->object().activeSelf());
  press(engine::KeyCode::F);
  frame();
  EXPECT_EQ(player->Vehicle(), nullptr);
  const Vector3 off = bike->transform().InverseTransformPoint(walker->transform().position());
  EXPECT_NEAR(off.x, bike->Bounds().extents.x + kWalkerRadius, 0.05f) << "off on the bike's right";
}

}  // namespace
}  // namespace content
