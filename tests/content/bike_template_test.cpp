// The Motorbike as shipped, on the proving ground's pad: it rides a figure of eight at 40 km/h with
// its lean on the target lean, and a wall hit or a hard landing sets off its crash detection.
// The rider here steers by the circles; a drive file of pedals and bars (open loop, so only roughly
// an eight) replays one from the command line with
//   crumple --headless --scene proving-ground --drive content/drives/bike_eight.json --telemetry out.jsonl
#include "content/vehicles/bike_template.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "content/content.h"
#include "content/scenes/proving_ground.h"
#include "engine/core/math.h"
#include "engine/physics/box_collider.h"
#include "engine/physics/physics_system.h"
#include "engine/physics/rigid_body.h"
#include "engine/render/render_system.h"
#include "engine/run/runtime.h"
#include "engine/run/time.h"
#include "engine/scene/scene.h"
#include "engine/scene/scene_object.h"
#include "game/vehicle/bike_controller.h"
#include "game/vehicle/bike_wheel.h"
#include "game/vehicle/i_car_control.h"
#include "game/vehicle/wheel.h"

namespace content {
namespace {

using engine::Vector3;
namespace math = engine::math;

constexpr float kDt = 0.02f;
constexpr float kEightRadius = 25.0f;  // m, each loop of the eight
constexpr float kEightSpeed = 40.0f / 3.6f;

// Rides two circles that touch at the start point: the first turning right, the second left, each
// once round. Pure pursuit on the circle for the bars, a proportional throttle for the speed.
class EightRider : public engine::Component, public game::ICarControl {
 public:
  game::BikeController* bike = nullptr;
  Vector3 origin;       // where the circles touch
  bool second = false;  // on the left-hand loop

  Vector3 Centre() const { return origin + Vector3(second ? -kEightRadius : kEightRadius, 0, 0); }
  float Acceleration() const override {
    return bike ? math::Clamp01(0.25f + (kEightSpeed - bike->CurrentSpeed()) * 0.3f) : 0.0f;
  }
  float BrakeReverse() const override {
    return bike ? math::Clamp01((bike->CurrentSpeed() - kEightSpeed - 1.0f) * 0.3f) : 0.0f;
  }
  float Horizontal() const override { return horizontal_; }
  // A rider moves the bars at a human rate, not in one step.
  void OnStep() override { horizontal_ = math::MoveTowards(horizontal_, Aim(), kBarRate * time().deltaTime()); }
  float Aim() const {
    if (!bike) return 0.0f;
    const Vector3 p = bike->transform().position();
    const Vector3 c = Centre();
    // The point on the circle 8 m ahead along the direction of travel round it.
    const float angle = std::atan2(p.z - c.z, p.x - c.x) + (second ? -1.0f : 1.0f) * (-8.0f / kEightRadius);
    const Vector3 target{c.x + kEightRadius * std::cos(angle), p.y, c.z + kEightRadius * std::sin(angle)};
    const Vector3 local = bike->transform().InverseTransformPoint(target);
    return math::Clamp(std::atan2(local.x, local.z) * math::kRad2Deg / 25.0f, -1.0f, 1.0f);
  }
  float Pitch() const override { return 0.0f; }
  bool HandBrake() const override { return false; }
  bool Boost() const override { return false; }

 private:
  static constexpr float kBarRate = 2.0f;  // full steering input per second
  float horizontal_ = 0.0f;
};

struct Pad {
  explicit Pad(const Vector3& start = {0, 0, -60}) {
    runtime.AddSystem(std::make_unique<engine::PhysicsSystem>());
    runtime.AddSystem(std::make_unique<engine::RenderSystem>());
    Register(runtime);
    auto setup = std::make_shared<ProvingGroundSetup>();
    setup->Car = "Motorbike";
    setup->CarGiven = true;
    game::DriveStart at;
    at.position = {start.x, start.y, start.z};
    setup->Start = at;
    runtime.resources().Add(ProvingGroundSetup::kName, setup);
    EXPECT_TRUE(runtime.LoadScene("proving-ground"));
    bike = runtime.activeScene().FindFirst<game::BikeController>();
  }
  void Run(float seconds) {
    for (int i = 0, n = static_cast<int>(std::lround(seconds / kDt)); i < n; ++i) runtime.Frame(kDt);
  }
  float Lean() const {
    return game::BikeController::PresentLean(Vector3::Up(), bike->transform().up(), bike->transform().forward());
  }
  engine::Runtime runtime;
  game::BikeController* bike = nullptr;
};

TEST(Motorbike, IsATwoWheelerWithForksHandlebarAndRider) {
  Pad pad;
  ASSERT_NE(pad.bike, nullptr);
  EXPECT_EQ(pad.bike->Wheels.size(), 2u);
  ASSERT_TRUE(pad.bike->FrontWheel() && pad.bike->RearWheel());
  EXPECT_GT(pad.bike->FrontWheel()->transform().localPosition().z,
            pad.bike->RearWheel()->transform().localPosition().z);
  for (const char* part : {"Body/Shell", "Handlebar/FrontFork", "RearFork_Parent/RearFork", "Rider"})
    EXPECT_NE(pad.bike->transform().Find(part), nullptr) << part;
  pad.Run(2.0f);
  EXPECT_GT(pad.bike->transform().up().y, 0.99f) << "stands upright at rest";
  EXPECT_FALSE(pad.bike->InCrash());
}

// The wheel models ride on the forks and only spin; a knock that moves a wheel moves its model too.
TEST(Motorbike, WheelModelsOnlySpinAndFollowAKnock) {
  Pad pad;
  ASSERT_NE(pad.bike, nullptr);
  pad.Run(0.5f);
  auto* front = dynamic_cast<game::BikeWheel*>(pad.bike->FrontWheel());
  ASSERT_NE(front, nullptr);
  engine::Transform* view = front->WheelView.get();
  ASSERT_NE(view, nullptr);
  ASSERT_NE(view->parent(), &front->transform()) << "the fork carries the model, not the wheel object";
  const Vector3 spokeBefore = view->localRotation() * Vector3::Up();
  for (int k = 1; k <= 25; ++k) {  // rolling at 5 m/s
    pad.bike->RB()->SetVelocity(pad.bike->transform().forward() * (0.2f * static_cast<float>(k)));
    pad.runtime.Frame(kDt);
  }
  const Vector3 spoke = view->localRotation() * Vector3::Up();
  EXPECT_NEAR(spoke.x, 0.0f, 1e-4f) << "turned about its axle only";
  EXPECT_LT(Vector3::Dot(spoke, spokeBefore), 0.99f) << "it spun";

  const Vector3 wheelAt = front->transform().localPosition(), viewAt = view->localPosition();
  front->MoveObject({0, 0.03f, -0.02f});
  EXPECT_NEAR(front->transform().localPosition().y - wheelAt.y, 0.03f, 1e-5f);
  EXPECT_NEAR(view->localPosition().y - viewAt.y, 0.03f, 1e-5f);
  EXPECT_NEAR(view->localPosition().z - viewAt.z, -0.02f, 1e-5f);
}

TEST(Motorbike, RidesAFigureOfEightAt40WithItsLeanOnTheTarget) {
  Pad pad;
  ASSERT_NE(pad.bike, nullptr);
  pad.Run(0.5f);  // the game controller has bound the player's input; the rider takes over from it
  auto& rider = pad.bike->object().AddComponent<EightRider>();
  rider.bike = pad.bike;
  rider.origin = pad.bike->transform().position();
  pad.bike->CarControl = &rider;

  float turned = 0.0f, lastHeading = pad.bike->transform().eulerAngles().y;
  float slowest = 1e9f, fastest = 0.0f, worstLeanError = 0.0f, deepestLean = 0.0f;
  std::vector<float> leanErrors;
  bool firstDone = false;
  for (int i = 0; i < 3000 && !(firstDone && turned < -360.0f); ++i) {
    pad.runtime.Frame(kDt);
    ASSERT_FALSE(pad.bike->InCrash()) << "crashed at step " << i;
    const float heading = pad.bike->transform().eulerAngles().y;
    turned += math::DeltaAngle(lastHeading, heading);
    lastHeading = heading;
    if (!firstDone && turned > 360.0f) {
      firstDone = true;
      rider.second = true;
      turned = 0.0f;
    }
    if (i * kDt < 6.0f) continue;  // up to speed and into the first loop
    const float speed = pad.bike->CurrentSpeed();
    slowest = std::min(slowest, speed);
    fastest = std::max(fastest, speed);
    const float maxLean = pad.bike->Bike.SpeedRollAngle.Evaluate(speed);
    const float target = game::BikeController::TargetLean(maxLean, pad.bike->FrontWheel()->IsGrounded(),
                                                          pad.bike->VelocityAngle(), rider.Horizontal());
    leanErrors.push_back(std::abs(pad.Lean() - target));
    deepestLean = std::max(deepestLean, std::abs(pad.Lean()));
  }
  ASSERT_TRUE(firstDone) << "the right-hand loop was not closed";
  EXPECT_LT(turned, -360.0f) << "the left-hand loop was not closed";
  EXPECT_GT(slowest, 35.0f / 3.6f);
  EXPECT_LT(fastest, 45.0f / 3.6f);
  EXPECT_GT(deepestLean, 10.0f) << "it leans into the turns";
  std::sort(leanErrors.begin(), leanErrors.end());
  ASSERT_FALSE(leanErrors.empty());
  worstLeanError = leanErrors[leanErrors.size() * 95 / 100];
  EXPECT_LT(worstLeanError, 3.0f) << "lean within a few degrees of the target (95th percentile)";
  EXPECT_GT(pad.bike->transform().up().y, 0.5f);
}

// A wall at 40 km/h, and a drop from 15 m that bottoms the suspension out so the frame meets the pad,
// each set off the crash detection once; riding on, it stays off. (From lower down the springs take
// the landing within the allowed jolt.)
TEST(Motorbike, WallHitOrHardLandingCrashes) {
  enum class Kind { Wall, Landing, Cruise };
  for (const Kind kind : {Kind::Wall, Kind::Landing, Kind::Cruise}) {
    SCOPED_TRACE(static_cast<int>(kind));
    Pad pad(kind == Kind::Landing ? Vector3(0, 15, -60) : Vector3(0, 0, -60));
    ASSERT_NE(pad.bike, nullptr);
    int crashes = 0;
    pad.bike->OnCrashAction.Subscribe([&] { ++crashes; });
    if (kind == Kind::Wall) {
      engine::SceneObject& wall = pad.runtime.activeScene().CreateObject("Wall");
      wall.transform().SetPosition({0, 1, -40});
      wall.AddComponent<engine::BoxCollider>().size = {10, 2, 1};
    }
    if (kind != Kind::Landing)
      for (int k = 1; k <= 25; ++k) {  // up to speed gently: a kick would be a jolt of its own
        pad.bike->RB()->SetVelocity(pad.bike->transform().forward() * (kEightSpeed * static_cast<float>(k) / 25.0f));
        pad.runtime.Frame(kDt);
      }
    pad.Run(3.0f);
    EXPECT_EQ(crashes, kind == Kind::Cruise ? 0 : 1);
    EXPECT_EQ(pad.bike->InCrash(), kind != Kind::Cruise);
  }
}

}  // namespace
}  // namespace content
