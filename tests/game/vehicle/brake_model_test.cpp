/*
 * Tables for two static steps of braking: Mode picks the way to brake from pedals, speed and ABS
 * strength, and WheelBrake turns a mode into one wheel's share and says whether ABS let the wheel
 * go. They are tested apart, so the second table sets the mode by hand.
 */
#include "game/vehicle/brake_model.h"

#include <gtest/gtest.h>

namespace game {
namespace {

// The handbrake is decided first. Both pedals together make a brake-stand only at low speed, with
// the limit between 4 and 6 m/s; above it the choice falls back to ABS or the plain pedal.
TEST(BrakeModel, ModeByPedalsSpeedAndHandbrake) {
  struct Case {
    const char* name;
    bool handBrake;
    float acceleration, brake, speed, abs;
    BrakeMode expected;
  };
  const Case cases[] = {
      {"handbrake wins over the pedal", true, 0.0f, 1.0f, 20.0f, 1.0f, BrakeMode::HandBrake},
      {"both pedals at 4 m/s: brake-stand", false, 1.0f, 1.0f, 4.0f, 0.0f, BrakeMode::BrakeStand},
      {"both pedals at 6 m/s: pedal", false, 1.0f, 1.0f, 6.0f, 0.0f, BrakeMode::Pedal},
      {"both pedals at 6 m/s with ABS", false, 1.0f, 1.0f, 6.0f, 0.5f, BrakeMode::AntiLock},
      {"brake only with ABS", false, 0.0f, 0.4f, 20.0f, 1.0f, BrakeMode::AntiLock},
      {"no brake with ABS", false, 0.0f, 0.0f, 20.0f, 1.0f, BrakeMode::Pedal},
      {"plain pedal", false, 0.0f, 0.4f, 20.0f, 0.0f, BrakeMode::Pedal},
  };
  for (const Case& c : cases)
    EXPECT_EQ(BrakeModel::Mode(c.handBrake, c.acceleration, c.brake, c.speed, c.abs), c.expected) << c.name;
}

// A weaker ABS allows more slip: the limit is 1.6 at strength 1 and 2.2 at 0.5. Slip exactly at
// the limit still brakes.
TEST(BrakeModel, WheelBrakeByMode) {
  struct Case {
    const char* name;
    BrakeMode mode;
    bool driveWheel;
    float brake, abs, slip, expected;
    bool released;
  };
  const Case cases[] = {
      {"brake-stand frees the drive wheels", BrakeMode::BrakeStand, true, 0.8f, 0.0f, 0.0f, 0.0f, false},
      {"brake-stand holds the others", BrakeMode::BrakeStand, false, 0.8f, 0.0f, 0.0f, 0.8f, false},
      {"ABS 1 releases a wheel at 1.7", BrakeMode::AntiLock, false, 0.8f, 1.0f, 1.7f, 0.0f, true},
      {"ABS 1 brakes a wheel at exactly 1.6", BrakeMode::AntiLock, false, 0.8f, 1.0f, 1.6f, 0.8f, false},
      {"ABS 0.5 threshold 2.2", BrakeMode::AntiLock, true, 0.8f, 0.5f, 2.1f, 0.8f, false},
      {"ABS 0.5 above 2.2", BrakeMode::AntiLock, true, 0.8f, 0.5f, 2.3f, 0.0f, true},
      {"pedal", BrakeMode::Pedal, true, 0.3f, 0.0f, 9.0f, 0.3f, false},
  };
  for (const Case& c : cases) {
    // Starts as true, so a call that left the flag untouched would fail the rows that expect
    // false.
    bool released = true;
    EXPECT_FLOAT_EQ(BrakeModel::WheelBrake(c.mode, c.driveWheel, c.brake, c.abs, c.slip, released), c.expected)
        << c.name;
    EXPECT_EQ(released, c.released) << c.name;
  }
}

}  // namespace
}  // namespace game
