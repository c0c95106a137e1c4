// The drifting driver's slide hold: which way the route turns, when a corner is on, and what the
// steering, throttle and hand brake do about a slide short of, at or past the held angle.
#include "game/ai/drift_slide.h"

#include <gtest/gtest.h>

#include <cmath>

#include "game/ai/ai_config.h"

namespace game::ai {
namespace {

using engine::Vector3;

TEST(DriftSlide, HeadingChangeIsSignedPositiveToTheRightAndIgnoresHeight) {
  struct Case {
    const char* what;
    Vector3 from, to;
    float expected;
  };
  const Case cases[] = {
      {"straight on", {0, 0, 1}, {0, 0, 2}, 0},
      {"a right angle to the right", {0, 0, 1}, {1, 0, 0}, 90},
      {"a right angle to the left", {0, 0, 1}, {-1, 0, 0}, -90},
      {"half right, from another heading", {1, 0, 0}, {1, 0, -1}, 45},
      {"climbing does not turn", {0, 0, 1}, {0, 5, 1}, 0},
      {"no direction to turn to", {0, 0, 1}, {0, 0, 0}, 0},
      {"straight up has no heading", {0, 1, 0}, {1, 0, 0}, 0},
  };
  for (const Case& c : cases) EXPECT_NEAR(HeadingChange(c.from, c.to), c.expected, 1e-3f) << c.what;
  EXPECT_NEAR(std::abs(HeadingChange({0, 0, 1}, {0, 0, -1})), 180.0f, 1e-3f) << "turning back";
}

TEST(DriftSlide, NoHoldOutsideACornerBelowSlidingSpeedOrWhenSwitchedOff) {
  const DriftAIConfig config;
  SlideInput in;
  in.speed = 15;
  in.corner = config.CornerAngle * 0.9f;
  EXPECT_FALSE(HoldSlide(config, in)) << "a bend below CornerAngle is driven as usual";
  in.corner = -config.CornerAngle * 0.9f;
  EXPECT_FALSE(HoldSlide(config, in)) << "either way";
  in.corner = 90;
  EXPECT_TRUE(HoldSlide(config, in)) << "a right-angle corner";
  in.speed = kMinSlideSpeed * 0.5f;
  EXPECT_FALSE(HoldSlide(config, in)) << "too slow to slide";
  in.speed = 15;
  DriftAIConfig off;
  off.CornerAngle = 0;
  EXPECT_FALSE(HoldSlide(off, in)) << "CornerAngle 0 switches the hold off";
}

TEST(DriftSlide, ShortOfTheAngleItSteersInAndOpensUpPastItItCountersAndLifts) {
  // A right-hand corner; the slide is the velocity's angle to the left of the nose (VelocityAngle < 0).
  DriftAIConfig config;
  config.DriftAngle = 30;
  struct Case {
    const char* what;
    float velocityAngle, rate;
    float minH, maxH;  // steering, + into the corner (right)
    float minPedal, maxPedal;
    bool handBrake;
  };
  const Case cases[] = {
      {"not sliding: thrown in with the hand brake, steering into the corner", 0, 0, 1, 1, 0.7f, 0.7f, true},
      {"sliding out of the corner: thrown in the other way", 20, 0, 1, 1, 0.7f, 0.7f, true},
      {"a little short of the angle: steers in, more throttle", -24, 0, 0.05f, 0.2f, 0.8f, 1, false},
      {"at the angle, steady: wheels left to the car's own counter-steer", -30, 0, -0.01f, 0.01f, 0.69f, 0.71f, false},
      {"past the angle: counter-steers and lifts", -40, 0, -0.3f, -0.1f, 0.2f, 0.4f, false},
      {"at the angle but widening fast: counter-steers against the swing", -30, -30, -1, -0.5f, 0.69f, 0.71f, false},
      {"far past the angle: full counter-steer, throttle closed but never the brake", -80, -50, -1, -1, 0, 0, false},
  };
  for (const Case& c : cases) {
    SlideInput in;
    in.speed = 15;
    in.corner = 90;
    in.velocityAngle = c.velocityAngle;
    in.velocityAngleRate = c.rate;
    const auto out = HoldSlide(config, in);
    ASSERT_TRUE(out) << c.what;
    EXPECT_GE(out->horizontal, c.minH) << c.what;
    EXPECT_LE(out->horizontal, c.maxH) << c.what;
    EXPECT_GE(out->pedal, c.minPedal) << c.what;
    EXPECT_LE(out->pedal, c.maxPedal) << c.what;
    EXPECT_EQ(out->handBrake, c.handBrake) << c.what;

    // The same slide in a left-hand corner is the mirror image.
    in.corner = -in.corner;
    in.velocityAngle = -in.velocityAngle;
    in.velocityAngleRate = -in.velocityAngleRate;
    const auto mirrored = HoldSlide(config, in);
    ASSERT_TRUE(mirrored) << c.what;
    EXPECT_FLOAT_EQ(mirrored->horizontal, -out->horizontal) << c.what;
    EXPECT_FLOAT_EQ(mirrored->pedal, out->pedal) << c.what;
    EXPECT_EQ(mirrored->handBrake, out->handBrake) << c.what;
  }
}

TEST(DriftSlide, TravelRunningWideOfTheAimAsksForADeeperSlide) {
  DriftAIConfig config;
  config.DriftAngle = 30;
  SlideInput in;
  in.speed = 15;
  in.corner = 90;
  in.velocityAngle = -30;
  const float steady = HoldSlide(config, in)->horizontal;
  in.pathError = 10;  // the aim lies 10 degrees inside the direction of travel: the car runs wide
  const auto wide = HoldSlide(config, in);
  in.pathError = -10;  // the travel cuts inside the aim
  const auto tight = HoldSlide(config, in);
  EXPECT_GT(wide->horizontal, steady) << "steers further in";
  EXPECT_GT(wide->pedal, config.SlideThrottle) << "and opens the throttle";
  EXPECT_LT(tight->horizontal, steady);
  EXPECT_LT(tight->pedal, config.SlideThrottle);
  in.pathError = 170;  // lost: the deeper angle is bounded
  EXPECT_LE(HoldSlide(config, in)->horizontal, config.SlideSteerGain * (config.DriftAngle * 0.4f) + 1e-5f);
}

}  // namespace
}  // namespace game::ai
