/*
 * Tests the gearbox by itself, with engine speed, wheel speed and pedals supplied as plain
 * numbers. Gears change in two ways: by direct calls, or by StepShift, which counts down a running
 * shift and otherwise lets the automatic decide from its input. While the shift timer runs,
 * further shifts are refused and no drive torque passes. Tests that reuse one gearbox for several
 * cases therefore have to let that timer run out between them.
 */
#include "game/vehicle/transmission.h"

#include <gtest/gtest.h>

#include <vector>

namespace game {
namespace {

constexpr float kDt = 0.02f;

GearboxConfig FiveSpeed() {
  GearboxConfig c;
  c.GearsRatio = {3.0f, 2.0f, 1.5f, 1.2f, 1.0f};
  // With a final drive of 1, the gear ratios are also the overall ratios, which keeps the expected
  // numbers simple.
  c.MainRatio = 1.0f;
  c.ReversGearRatio = 3.2f;
  return c;
}

class TransmissionTest : public ::testing::Test {
 protected:
  TransmissionTest() {
    t.Configure(FiveSpeed());
    // Both callbacks record into the fixture, so tests can count events as well as read the gear.
    t.onGearChanged = [this](int g) { changes.push_back(g); };
    t.onUpshift = [this] { ++upshifts; };
  }
  // Counts down any shift in progress without shifting.
  void Settle() {
    // Not grounded (no upshift), no shift point (no downshift), throttle on (stays in gear).
    Transmission::AutomaticInput idle;
    idle.currentAcceleration = 1.0f;
    idle.vehicleDirection = 1;
    idle.engineRPM = 3000.0f;
    // At most 1 s, well beyond the 0.3 s up and 0.2 s down shifts; the bound keeps a stuck timer
    // from hanging the test.
    for (int i = 0; i < 50 && t.InChangeGear(); ++i) t.StepShift(idle, kDt);
  }
  // A car pulling forward with grip, so that engine speed alone decides: up above 6500 rpm, idle
  // at 700. Tests then spoil one condition at a time.
  Transmission::AutomaticInput Driving(float engineRPM) const {
    Transmission::AutomaticInput in;
    in.engineRPM = engineRPM;
    in.minRPM = 700.0f;
    in.rpmToNextGear = 6500.0f;
    in.rpmToPrevGearDiff = 500.0f;
    in.anyDriveWheelGrounded = true;
    in.currentAcceleration = 1.0f;
    in.vehicleDirection = 1;
    in.driveWheelRPMSum = 1000.0f;
    return in;
  }

  Transmission t;
  std::vector<int> changes;
  int upshifts = 0;
};

TEST(Transmission, AllGearsRatioIsReverseNeutralThenForwardTimesTheFinalDrive) {
  GearboxConfig c;
  c.GearsRatio = {3.0f, 2.0f};
  c.MainRatio = 4.0f;
  c.ReversGearRatio = 3.5f;
  // The final drive of 4 multiplies each ratio: 3 gives 12, 2 gives 8, and reverse 3.5 gives 14
  // with its sign turned.
  EXPECT_EQ(Transmission::BuildAllGearsRatio(c), (std::vector<float>{-14.0f, 0.0f, 12.0f, 8.0f}));
  Transmission t;
  t.Configure(c);
  EXPECT_EQ(t.RatioOf(-1), -14.0f);
  EXPECT_EQ(t.RatioOf(0), 0.0f);
  EXPECT_EQ(t.RatioOf(2), 8.0f);
  EXPECT_EQ(t.RatioOf(3), 0.0f) << "a gear the box does not have drives nothing";
  EXPECT_EQ(t.RatioOf(-2), 0.0f);
  EXPECT_EQ(t.ForwardGearCount(), 2);
}

TEST_F(TransmissionTest, GearWritesRaiseOnlyOnChange) {
  t.SetCurrentGear(0);
  EXPECT_TRUE(changes.empty());
  t.SetCurrentGear(3);
  t.SetCurrentGear(3);
  EXPECT_EQ(changes, std::vector<int>{3});
  // The list begins with reverse and neutral, so a gear's index is its number plus one: gear 3 is
  // at 4.
  EXPECT_EQ(t.CurrentGearIndex(), 4);
}

TEST_F(TransmissionTest, ShiftsAreRefusedWhileOneRunsAndStopAtTheEnds) {
  // Sets the gear directly without starting a shift, which is why NextGear is accepted straight
  // after it.
  t.SetCurrentGear(4);
  changes.clear();
  t.NextGear();
  // The new gear is selected at once; the timer only holds back torque and further shifts.
  EXPECT_EQ(t.CurrentGear(), 5);
  EXPECT_FLOAT_EQ(t.ChangeGearTimer(), 0.3f);
  EXPECT_EQ(upshifts, 1);
  t.NextGear();
  t.PrevGear();
  EXPECT_EQ(t.CurrentGear(), 5) << "ignored during the shift";
  Settle();
  t.NextGear();
  EXPECT_EQ(t.CurrentGear(), 5) << "top gear";
  EXPECT_EQ(upshifts, 1);

  t.SetCurrentGear(0);
  t.PrevGear();
  EXPECT_EQ(t.CurrentGear(), -1);
  EXPECT_FLOAT_EQ(t.ChangeGearTimer(), 0.2f);
  Settle();
  t.PrevGear();
  EXPECT_EQ(t.CurrentGear(), -1) << "reverse is the bottom";
}

TEST_F(TransmissionTest, PrevGearFromNeutralSelectsReverseEvenWithoutOne) {
  GearboxConfig c = FiveSpeed();
  c.HasRGear = false;
  t.Configure(c);
  t.PrevGear();
  EXPECT_EQ(t.CurrentGear(), -1);
}

TEST_F(TransmissionTest, UpshiftNeedsGripGroundAndRevs) {
  struct Case {
    const char* name;
    float rpm;
    bool grounded, slipping;
    int gear, expected;
    // Rows that leave this out get wheels turning forward.
    float rpmSum = 1000.0f;  // of the drive wheels
  };
  const Case cases[] = {
      {"revs above the shift point", 6600.0f, true, false, 1, 2},
      {"a slipping drive wheel", 6600.0f, true, true, 1, 1},
      {"in the air", 6600.0f, false, false, 1, 1},
      {"below the shift point", 6400.0f, true, false, 1, 1},
      {"top gear", 6600.0f, true, false, 5, 5},
      {"wheels turning against the gear: the engine revs freely", 6600.0f, true, false, 1, 1, -1500.0f},
      {"wheels standing still in gear", 6600.0f, true, false, 2, 2, 0.0f},
      {"revving in neutral", 6600.0f, true, false, 0, 1, -1500.0f},
  };
  for (const Case& c : cases) {
    t.SetCurrentGear(c.gear);
    // Runs out the shift the previous case may have started, which would otherwise block this one.
    Settle();
    upshifts = 0;
    Transmission::AutomaticInput in = Driving(c.rpm);
    in.anyDriveWheelGrounded = c.grounded;
    in.anyDriveWheelSlipping = c.slipping;
    in.driveWheelRPMSum = c.rpmSum;
    t.StepShift(in, kDt);
    EXPECT_EQ(t.CurrentGear(), c.expected) << c.name;
    if (c.expected != c.gear) {
      // The neutral row is checked here too. Over-revving in neutral counts as an upshift with its
      // interruption, unlike moving off with the pedals, which starts no timer.
      EXPECT_FLOAT_EQ(t.ChangeGearTimer(), 0.3f) << "torque interruption";
      EXPECT_EQ(upshifts, 1);
    }
  }
}

TEST_F(TransmissionTest, DownshiftWhenTheLowerGearStaysBelowTheShiftPoint) {
  // 3rd (1.5) to 2nd (2.0): 4500 rpm becomes 6000, + 500 is not below 6500; 4400 becomes 5866.7.
  struct Case {
    float rpm;
    int expected;
  };
  // At 1000 rpm even 1st would be slow enough, but a step goes down by one gear only.
  const Case cases[] = {{4500.0f, 3}, {4400.0f, 2}, {1000.0f, 2}};
  for (const Case& c : cases) {
    t.SetCurrentGear(3);
    Settle();
    t.StepShift(Driving(c.rpm), kDt);
    EXPECT_EQ(t.CurrentGear(), c.expected) << c.rpm;
    if (c.expected == 2) {
      EXPECT_FLOAT_EQ(t.ChangeGearTimer(), 0.2f);
    }
  }
}

TEST_F(TransmissionTest, FirstGearDropsToNeutralOnlyWhenTheEngineIsBelowIdle) {
  t.SetCurrentGear(1);
  // Exactly the minimum speed, which does not yet count as below it.
  Transmission::AutomaticInput in = Driving(700.0f);
  t.StepShift(in, kDt);
  EXPECT_EQ(t.CurrentGear(), 1) << "idling in first stays in first";
  in.engineRPM = 690.0f;
  // The throttle is released, so nothing asks for 1st again.
  in.currentAcceleration = 0.0f;
  in.vehicleDirection = 0;
  t.StepShift(in, kDt);
  EXPECT_EQ(t.CurrentGear(), 0);
}

TEST_F(TransmissionTest, LeavingNeutralFollowsThePedals) {
  Transmission::AutomaticInput in = Driving(700.0f);
  in.currentBrake = 0.5f;
  in.currentAcceleration = 0.0f;
  in.vehicleDirection = 0;
  t.StepShift(in, kDt);
  EXPECT_EQ(t.CurrentGear(), -1) << "brake/reverse pedal from standstill";
  EXPECT_FALSE(t.InChangeGear()) << "leaving neutral is no shift";

  // No Settle is needed here, since leaving neutral started no timer.
  t.SetCurrentGear(0);
  in.currentBrake = 0.0f;
  in.currentAcceleration = 0.7f;
  t.StepShift(in, kDt);
  EXPECT_EQ(t.CurrentGear(), 1);

  t.SetCurrentGear(0);
  in.currentAcceleration = 0.0f;
  t.StepShift(in, kDt);
  EXPECT_EQ(t.CurrentGear(), 0) << "no pedal: stays";
}

TEST_F(TransmissionTest, LeavingNeutralWhileRollingTakesTheGearOfTheWayItRolls) {
  struct Case {
    const char* name;
    int direction;
    float acceleration, brake;
    int expected;
  };
  const Case cases[] = {
      {"forward pedal rolling back: reverse, where it brakes", -1, 1.0f, 0.0f, -1},
      {"forward pedal standing", 0, 1.0f, 0.0f, 1},
      {"forward pedal rolling forward", 1, 1.0f, 0.0f, 1},
      {"reverse pedal rolling forward: 1st, where it brakes", 1, 0.0f, 1.0f, 1},
      {"reverse pedal standing", 0, 0.0f, 1.0f, -1},
      {"reverse pedal rolling back", -1, 0.0f, 1.0f, -1},
  };
  for (const Case& c : cases) {
    t.SetCurrentGear(0);
    // Far below the 6500 rpm shift point, so the upshift out of neutral cannot decide the result.
    Transmission::AutomaticInput in = Driving(1500.0f);
    in.vehicleDirection = c.direction;
    in.currentAcceleration = c.acceleration;
    in.currentBrake = c.brake;
    // Turns with the car, 300 times -1, 0 or 1, so wheels and direction do not contradict each
    // other.
    in.driveWheelRPMSum = 300.0f * static_cast<float>(c.direction);
    t.StepShift(in, kDt);
    EXPECT_EQ(t.CurrentGear(), c.expected) << c.name;
  }
}

// Wheel speed alone cannot tell that the car has stopped: braked wheels may lock at 0 while it
// still rolls. The first row has the same wheel speed as the third and differs only in the
// direction, which is what keeps reverse engaged.
TEST_F(TransmissionTest, BackToNeutralWithoutThrottle) {
  struct Case {
    const char* name;
    int gear;
    float rpmSum;
    int direction;
    float acceleration;
    int expected;
  };
  const Case cases[] = {
      {"reverse, braked wheels locked while the car still rolls back", -1, 0.0f, -1, 0.0f, -1},
      {"reverse, still rolling backwards", -1, -50.0f, -1, 0.0f, -1},
      {"reverse, standing", -1, 0.0f, 0, 0.0f, 0},
      {"reverse, rolling forward again", -1, 30.0f, 1, 0.0f, 0},
      {"reverse with throttle (its brake)", -1, 10.0f, -1, 0.5f, -1},
      {"forward gear, standing", 2, 0.0f, 0, 0.0f, 0},
      {"forward gear, rolling", 2, 400.0f, 1, 0.0f, 2},
  };
  for (const Case& c : cases) {
    t.SetCurrentGear(c.gear);
    Settle();
    // 4000 rpm in 2nd would be 6000 in 1st: + 500 is not below 6500, so no downshift gets in the way.
    Transmission::AutomaticInput in = Driving(4000.0f);
    in.driveWheelRPMSum = c.rpmSum;
    in.vehicleDirection = c.direction;
    in.currentAcceleration = c.acceleration;
    t.StepShift(in, kDt);
    EXPECT_EQ(t.CurrentGear(), c.expected) << c.name;
  }
}

TEST_F(TransmissionTest, ManualBoxNeverShiftsByItself) {
  GearboxConfig c = FiveSpeed();
  c.AutomaticGearBox = false;
  t.Configure(c);
  t.SetCurrentGear(1);
  // 6900 rpm with grip and throttle would make the automatic shift up.
  t.StepShift(Driving(6900.0f), kDt);
  EXPECT_EQ(t.CurrentGear(), 1);
}

TEST_F(TransmissionTest, DriveTorqueStopsDuringAShift) {
  t.SetCurrentGear(2);  // ratio 2
  // Two input factors, engine torque and ratio multiplied: 0.5 * 0.8 * 100 * 2 = 80.
  EXPECT_FLOAT_EQ(t.DriveTorque(0.5f, 0.8f, 100.0f), 80.0f);
  t.NextGear();
  EXPECT_EQ(t.DriveTorque(0.5f, 0.8f, 100.0f), 0.0f);
  t.SetCurrentGear(-1);
  // Lets the shift begun by NextGear run out, so that torque flows again.
  Settle();
  EXPECT_FLOAT_EQ(t.DriveTorque(1.0f, 1.0f, 100.0f), -320.0f) << "negative in reverse";
}

TEST(Transmission, WheelTorqueBrakesWheelsThatOutrunTheEngine) {
  // Ratio 10: the engine at 3000 rpm carries wheels up to 300 + 40 rpm.
  struct Case {
    float torque, engineRPM, ratio, wheelRPM, expected;
  };
  // Here k is the wheel speed divided by the highest speed the engine carries. From k = 1 on, the
  // results follow torque * (1 - k): 340 / 340 gives 0, and 680 / 340 gives 100 * (1 - 2) = -100.
  // In reverse the torque, ratio and wheel speed are all negative, so k is still 2 and the braking
  // torque comes out positive. A stopped engine or neutral gives no speed to compare with, and the
  // torque passes unchanged.
  const Case cases[] = {
      {100, 3000, 10, 200, 100},     // within what the engine carries
      {100, 3000, 10, 340, 0},       // k == 1
      {100, 3000, 10, 680, -100},    // k == 2: braking
      {100, 3000, 10, -680, 100},    // turning against the gear: full torque
      {-100, 3000, -10, -680, 100},  // reverse: the same, mirrored
      {100, 0, 10, 680, 100},        // engine stopped: c == 0
      {100, 3000, 0, 680, 100},      // neutral
  };
  for (const Case& c : cases)
    EXPECT_NEAR(Transmission::WheelTorque(c.torque, c.engineRPM, c.ratio, c.wheelRPM), c.expected, 1e-3f)
        << c.engineRPM << " / " << c.ratio << " at wheel " << c.wheelRPM;
}

}  // namespace
}  // namespace game
