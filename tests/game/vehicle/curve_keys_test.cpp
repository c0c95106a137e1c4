// A car's tuning blocks (engine, gearbox, steering) read from and written to JSON.
#include "game/vehicle/curve_keys.h"

#include <gtest/gtest.h>

#include <optional>

#include "engine/core/log.h"
#include "engine/json/json_record.h"
#include "game/vehicle/engine_config.h"
#include "game/vehicle/gearbox_config.h"
#include "game/vehicle/steer_config.h"

namespace game {
namespace {

struct Tuning {
  EngineConfig engine;
  GearboxConfig gearbox;
  SteerConfig steer;
};
// This one description serves both directions, reading in the first test and writing as well in
// the second, so a block left out here would be neither read nor written. The strings are the keys
// used in the JSON text.
void Describe(engine::JsonArchive& a, Tuning& t) {
  a.Field("engine", t.engine);
  a.Field("gearbox", t.gearbox);
  a.Field("steer", t.steer);
}

TEST(CarTuningJson, ReadsWhatIsGivenAndKeepsDefaultsForTheRest) {
  const char* text = R"({
    "engine": {"maxMotorTorque": 220, "enableTurbo": true,
               "motorTorqueFromRpmCurve": [{"time": 1, "value": 0.5}, {"time": 4, "value": 1}, {"time": 7, "value": 0.8}]},
    "gearbox": {"gearsRatio": [3.6, 2.1, 1.4, 1.0], "mainRatio": 3.9, "reversGearRatio": 3.3},
    "steer": {"maxSteerAngle": 32, "abs": 0.5,
              "steerLimitCurve": [{"time": 0, "value": 1, "inTangent": 0, "outTangent": 0},
                                  {"time": 40, "value": 0.25, "inTangent": 0, "outTangent": 0}]}
  })";
  engine::LogCapture cap;
  std::optional<Tuning> t = engine::FromJson<Tuning>(text, "hatch.json");
  ASSERT_TRUE(t);
  // No warning may come from any key in the text, and that includes `reversGearRatio` with the
  // spelling it has there.
  EXPECT_EQ(cap.Count(engine::LogLevel::Warning), 0);
  EXPECT_EQ(t->engine.MaxMotorTorque, 220.0f);
  EXPECT_TRUE(t->engine.EnableTurbo);
  EXPECT_EQ(t->engine.MaxRPM, 7000.0f) << "default kept";
  EXPECT_EQ(t->engine.MotorTorqueFromRpmCurve.length(), 3);
  EXPECT_FLOAT_EQ(t->engine.MotorTorqueFromRpmCurve.Evaluate(4.0f), 1.0f);
  // Keys without tangents are smoothed through their neighbours: a rising slope at the middle key.
  EXPECT_GT(t->engine.MotorTorqueFromRpmCurve.Evaluate(3.5f), 0.9f);
  // Compared exactly, so each number read must end up as the same float as its literal.
  EXPECT_EQ(t->gearbox.GearsRatio, (std::vector<float>{3.6f, 2.1f, 1.4f, 1.0f}));
  EXPECT_FLOAT_EQ(t->gearbox.MainRatio, 3.9f);
  EXPECT_TRUE(t->gearbox.AutomaticGearBox);
  EXPECT_EQ(t->steer.MaxSteerAngle, 32.0f);
  EXPECT_FLOAT_EQ(t->steer.SteerLimitCurve.Evaluate(40.0f), 0.25f);
  EXPECT_EQ(t->steer.SteerChangeSpeedToVelocity.length(), 0) << "absent curve stays empty";
}

TEST(CarTuningJson, WrittenTuningReadsBackTheSame) {
  Tuning t;
  t.engine.CutOffRPM = 7100.0f;
  t.engine.MotorTorqueFromRpmCurve = engine::Curve::Linear(0.0f, 0.2f, 8.0f, 1.0f);
  t.gearbox.GearsRatio = {3.0f, 1.5f};
  t.gearbox.HasRGear = false;
  t.steer.DriftResistanceCurve = engine::Curve::EaseInOut(-5.0f, 1.0f, 5.0f, 0.0f);
  const std::string text = engine::ToJson(t);
  std::optional<Tuning> back = engine::FromJson<Tuning>(text);
  ASSERT_TRUE(back);
  // Comparing the texts covers every field that is written, without naming them. A field missing
  // from both texts would go unnoticed, which is why values set above are also checked one by one
  // below.
  EXPECT_EQ(engine::ToJson(*back), text);
  EXPECT_EQ(back->engine.CutOffRPM, 7100.0f);
  EXPECT_FALSE(back->gearbox.HasRGear);
  // The samples take both end keys and points between them. Between keys the curve depends on the
  // tangents too, so tangents lost on the way through JSON would show here even if the keys
  // survived.
  for (float x : {-5.0f, -2.5f, 0.0f, 1.0f, 5.0f})
    EXPECT_NEAR(back->steer.DriftResistanceCurve.Evaluate(x), t.steer.DriftResistanceCurve.Evaluate(x), 1e-6f) << x;
}

}  // namespace
}  // namespace game
