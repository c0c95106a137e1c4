/*
 * Feeds ParseBikeTuning with JSON text built from small pieces and checks both the result and the
 * log. Bike puts a wheel list and a bike block into a car part that stays the same, so a test can
 * break one thing while the rest stays valid. A good text gives a tuning without warnings; a bad
 * one gives an empty optional and one error that starts with the path passed in.
 */
#include "game/vehicle/bike_tuning.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/core/log.h"

namespace game {
namespace {

// A two-wheeler's file with the given wheels and "bike" block.
std::string Bike(const std::string& wheels, const std::string& bike) {
  // Both arguments are pasted in as they are: wheels is a comma-separated list without its
  // brackets, bike a complete JSON object with its braces.
  return R"({"name": "B", "mass": 240, "centerOfMass": [0, 0.6, 0],
    "gearbox": {"gearsRatio": [3, 2], "mainRatio": 4},
    "engine": {"motorTorqueFromRpmCurve": [{"time": 0, "value": 1}]},
    "wheels": [)" +
         wheels + R"(], "bike": )" + bike + "}";
}
const std::string kFront = R"({"name": "F", "position": [0, 0.3, 0.7], "steerPercent": 1})";
const std::string kRear = R"({"name": "R", "position": [0, 0.3, -0.7], "drive": true})";
const std::string kCurves = R"({"speedRollAngle": [{"time": 0, "value": 0}, {"time": 10, "value": 30}],
    "rollAngualrLimit": [{"time": 0, "value": 0}, {"time": 10, "value": 2}], "maxSqrGForceForCrash": 80})";

TEST(BikeTuning, ReadsTheCarKeysAndTheBikeBlock) {
  engine::LogCapture cap;
  const std::optional<BikeTuning> t = ParseBikeTuning(Bike(kFront + "," + kRear, kCurves), "bikes/b.json");
  ASSERT_TRUE(t);
  EXPECT_EQ(cap.Count(engine::LogLevel::Warning), 0) << ::testing::PrintToString(cap.Texts(engine::LogLevel::Warning));
  EXPECT_EQ(t->Car.Name, "B");
  // The text has no display name, so the name stands in for it.
  EXPECT_EQ(t->Car.DisplayName, "B");
  ASSERT_EQ(t->Car.Wheels.size(), 2u);
  EXPECT_EQ(t->Car.Wheels[0].Name, "F");
  EXPECT_FLOAT_EQ(t->Bike.SpeedRollAngle.Evaluate(10.0f), 30.0f);
  EXPECT_FLOAT_EQ(t->Bike.MaxSqrGForceForCrash, 80.0f);
  // Compared with a fresh BikeConfig and not with a number, so the test still holds when the
  // default changes.
  EXPECT_FLOAT_EQ(t->Bike.TargetReverseSpeed, BikeConfig{}.TargetReverseSpeed) << "unset fields keep the defaults";
}

// Each row breaks one rule: too few wheels, too many, the rear wheel listed first, or one of the
// two curves left out. The order matters because the first wheel is taken as the front one.
TEST(BikeTuning, AFileThatCannotMakeATwoWheelerIsRefusedWithOneError) {
  const std::string third = R"({"name": "X", "position": [0.5, 0.3, 0], "drive": true})";
  struct Case {
    std::string text;
    const char* fragment;
  };
  const Case cases[] = {
      {Bike(kFront, kCurves), "'wheels' has 1 wheels; it needs at least 2"},
      {Bike(kFront + "," + kRear + "," + third, kCurves), "a two-wheeler has 2"},
      {Bike(kRear + "," + kFront, kCurves), "'wheels[0]' must be the front wheel"},
      {Bike(kFront + "," + kRear, R"({"speedRollAngle": [{"time": 0, "value": 0}]})"), "'bike.rollAngualrLimit'"},
      {Bike(kFront + "," + kRear, R"({"rollAngualrLimit": [{"time": 0, "value": 0}]})"), "'bike.speedRollAngle'"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fragment);
    // A fresh capture for each row, so errors do not add up and the count of one holds for that
    // row alone.
    engine::LogCapture cap;
    EXPECT_FALSE(ParseBikeTuning(c.text, "bikes/b.json"));
    EXPECT_EQ(cap.Count(engine::LogLevel::Error), 1) << ::testing::PrintToString(cap.Texts(engine::LogLevel::Error));
    EXPECT_TRUE(cap.Contains(engine::LogLevel::Error, c.fragment))
        << ::testing::PrintToString(cap.Texts(engine::LogLevel::Error));
    EXPECT_TRUE(cap.Contains(engine::LogLevel::Error, "bike tuning bikes/b.json: "));
  }
}

}  // namespace
}  // namespace game
