/*
 * Puts CarLighting through its paces on a simulated car: switching lamps by role, blinking the
 * indicators, repeating commands on a chained trailer and taking orders from the player's input.
 * The fixture fits the same set of lamps to the car and to the trailer, records the light events
 * of the car, and runs one frame so that the lamps are grouped before a test body starts. A test
 * then gives a command, lets frames pass where timing matters, and compares the roles that Lit
 * reports, the recorded events and the controller's own state. Many checks follow the command with
 * no frame between, so those commands have to act at once.
 */
#include "game/feedback/car_lighting.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "../vehicle/vehicle_rig.h"
#include "engine/core/log.h"
#include "engine/input/input.h"
#include "engine/physics/rigid_body.h"
#include "game/damage/light_object.h"
#include "game/player/car_controller_input.h"
#include "game/vehicle/car_controller.h"

namespace game {
namespace {

using engine::SceneObject;
using CarRig = test::VehicleRig<CarController>;
using Lamps = std::map<CarLightType, std::vector<LightObject*>>;
using LightEvent = std::pair<CarLightType, bool>;

// Fixes the drivetrain before a test starts, so that the gears the tests select (-1, 0 and 1)
// exist on this car.
void Tune(CarRig& r) {
  CarController& car = *r.vehicle;
  car.Engine.MotorTorqueFromRpmCurve = engine::Curve::Constant(0.0f, 8.0f, 1.0f);
  car.Gearbox.GearsRatio = {3.5f, 2.2f};
  car.Gearbox.MainRatio = 3.7f;
  car.Gearbox.ReversGearRatio = 3.2f;
  car.StartEngineInAwake = true;
}

// One lamp of each role below `parent`, two headlights, and the controller on `root`.
CarLighting& Equip(SceneObject& root, Lamps& lamps) {
  engine::Scene& s = root.scene();
  const std::pair<const char*, CarLightType> fit[] = {
      {"HeadL", CarLightType::Main},      {"HeadR", CarLightType::Main},       {"Brake", CarLightType::Brake},
      {"BlinkL", CarLightType::TurnLeft}, {"BlinkR", CarLightType::TurnRight}, {"Reverse", CarLightType::Reverse},
  };
  // The lamps hang one level deeper than the controller's direct children, so grouping them needs
  // a search of the whole subtree.
  SceneObject& body = s.CreateObject("Lamps", &root.transform());
  for (const auto& [name, type] : fit) {
    auto& lamp = s.CreateObject(name, &body.transform()).AddComponent<LightObject>();
    lamp.CarLightType = type;
    // The map only borrows the lamps; they belong to the scene, so the pointers are good for as
    // long as the rig lives.
    lamps[type].push_back(&lamp);
  }
  // Added last, when the lamps already stand below the root.
  return root.AddComponent<CarLighting>();
}

// Which roles are lit, in role order; the headlights count only when both are.
std::string Lit(const Lamps& lamps) {
  std::string out;
  const std::pair<CarLightType, const char*> names[] = {{CarLightType::Main, "main "},
                                                        {CarLightType::Brake, "brake "},
                                                        {CarLightType::TurnLeft, "left "},
                                                        {CarLightType::TurnRight, "right "},
                                                        {CarLightType::Reverse, "reverse "}};
  // The order is fixed and each name ends in a space, so roles join into one comparable text:
  // headlights and brake together give "main brake ".
  for (const auto& [type, name] : names) {
    bool all = true;
    // at() throws for a role without an entry, and an empty list would count as lit. Equip gives
    // each of the five roles at least one lamp, so neither happens here.
    for (const LightObject* lamp : lamps.at(type)) all = all && lamp->LightIsOn();
    if (all) out += name;
  }
  return out;
}

// A car on the rig with its lamps, and a trailer (no car of its own) with the same lamps.
class LightingTest : public ::testing::Test {
 protected:
  // The rig runs the callback while it is being constructed; lighting is already set when the
  // constructor body subscribes to it.
  LightingTest()
      : rig(WithDriver(), [this](CarRig& r) {
          Tune(r);
          lighting = &Equip(*r.car, carLamps);
          // A scene object of its own, not a child of the car, so its controller finds no car
          // above it.
          trailer = &Equip(r.runtime.activeScene().CreateObject("Trailer"), trailerLamps);
        }) {
    // Subscribed before the first frame, so events raised during start-up are recorded too. Only
    // the car's lighting is listened to; the trailer's events never land in the list.
    lighting->OnSetActiveLight.Subscribe([this](CarLightType t, bool on) { events.emplace_back(t, on); });
    rig.Frames(1);
  }
  // Static because it is called in the initializer list, before the rig exists. The brake test
  // needs the driver to press the pedal.
  static test::RigOptions WithDriver() {
    test::RigOptions o;
    o.withDriver = true;
    return o;
  }

  // The order of these members matters: the rig comes last because its callback fills the maps and
  // pointers above it. Declared earlier, it would write into members not yet constructed, and
  // their null initializers would then wipe the pointers. It is also destroyed first, while the
  // event list is still alive.
  Lamps carLamps, trailerLamps;
  CarLighting* lighting = nullptr;
  CarLighting* trailer = nullptr;
  std::vector<LightEvent> events;
  CarRig rig;
};

TEST_F(LightingTest, OnTheFirstFrameTheLampsAreGroupedByRole) {
  EXPECT_EQ(lighting->Car(), rig.vehicle);
  EXPECT_EQ(lighting->MainLights.size(), 2u);
  EXPECT_EQ(lighting->BrakeLights.size(), 1u);
  EXPECT_EQ(lighting->LeftTurnLights.size(), 1u);
  EXPECT_EQ(lighting->RightTurnLights.size(), 1u);
  EXPECT_EQ(lighting->ReverseLights.size(), 1u);
  // Compares identity and not just the count, so a lamp sorted into the wrong list is noticed.
  EXPECT_EQ(lighting->LeftTurnLights[0].get(), carLamps[CarLightType::TurnLeft][0]);
  EXPECT_EQ(trailer->Car(), nullptr);
  EXPECT_EQ(trailer->MainLights.size(), 2u) << "the trailer's own lamps only";
  EXPECT_EQ(Lit(carLamps), "");
}

TEST_F(LightingTest, EveryRoleIsSwitchedByItsCommand) {
  struct Case {
    const char* what;
    std::function<void(CarLighting&)> command;
    std::string lit;
    std::vector<LightEvent> events;
  };
  // The last column pins what OnSetActiveLight reports. Hazard lights both sides yet raises a
  // single event, under TurnRight.
  const Case cases[] = {
      {"headlights", [](CarLighting& l) { l.SwitchMainLights(); }, "main ", {{CarLightType::Main, true}}},
      {"brake", [](CarLighting& l) { l.SetActiveBrake(true); }, "brake ", {{CarLightType::Brake, true}}},
      {"reverse", [](CarLighting& l) { l.SetActiveReverse(true); }, "reverse ", {{CarLightType::Reverse, true}}},
      {"left", [](CarLighting& l) { l.TurnsEnable(TurnsStates::Left); }, "left ", {{CarLightType::TurnLeft, true}}},
      {"right", [](CarLighting& l) { l.TurnsEnable(TurnsStates::Right); }, "right ", {{CarLightType::TurnRight, true}}},
      {"hazard",
       [](CarLighting& l) { l.TurnsEnable(TurnsStates::Alarm); },
       "left right ",
       {{CarLightType::TurnRight, true}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    lighting->SwithOffAllLights();
    rig.Frames(1);
    ASSERT_EQ(Lit(carLamps), "");
    // Cleared after the reset, so that whatever switching off the previous case reports stays out
    // of this comparison.
    events.clear();
    c.command(*lighting);
    EXPECT_EQ(Lit(carLamps), c.lit);
    EXPECT_EQ(events, c.events);
  }
}

TEST_F(LightingTest, HeadlightsToggleAndACarWithoutThemIgnoresTheSwitch) {
  lighting->SwitchMainLights();
  EXPECT_TRUE(lighting->MainLightsIsOn());
  lighting->SwitchMainLights();
  EXPECT_FALSE(lighting->MainLightsIsOn());
  EXPECT_EQ(Lit(carLamps), "");
  EXPECT_EQ(events, (std::vector<LightEvent>{{CarLightType::Main, true}, {CarLightType::Main, false}}));

  // After everything was switched off, one press lights the headlights again.
  lighting->SwitchMainLights();
  // This has to reset the remembered headlight state as well as the lamps. If the state stayed on,
  // the next press would toggle it to off and the lamps would remain dark.
  lighting->SwithOffAllLights();
  lighting->SwitchMainLights();
  EXPECT_TRUE(lighting->MainLightsIsOn());
  EXPECT_EQ(Lit(carLamps), "main ");
  // Back to off, so that the check below can tell an ignored press from one that toggled the
  // state.
  lighting->SwitchMainLights();

  // With no headlights left in the list, a press may change neither the state nor raise an event.
  lighting->MainLights.clear();
  events.clear();
  lighting->SwitchMainLights();
  EXPECT_FALSE(lighting->MainLightsIsOn());
  EXPECT_TRUE(events.empty());
}

TEST_F(LightingTest, BrakeLightsFollowTheBrakePedal) {
  // Rolling in first: in neutral the automatic gearbox would take the pedal as a wish to reverse.
  rig.body->SetVelocity(rig.car->transform().forward() * 10.0f);
  rig.vehicle->SetCurrentGear(1);
  rig.Frames(2);
  // Drops whatever the roll-in caused, so the final comparison sees only the pedal.
  events.clear();
  EXPECT_FALSE(lighting->InBrake());
  rig.driver->brakeReverse = 1.0f;
  rig.Frames(3);
  // Makes sure the pedal really produced braking; otherwise a failure below would point at the
  // lights instead of the rig.
  ASSERT_GT(rig.vehicle->CurrentBrake(), 0.0f);
  EXPECT_TRUE(lighting->InBrake());
  EXPECT_EQ(Lit(carLamps), "brake ");
  rig.driver->brakeReverse = 0.0f;
  rig.Frames(3);
  EXPECT_FALSE(lighting->InBrake());
  EXPECT_EQ(Lit(carLamps), "");
  // The pedal is held for three frames and released for three, yet one event per change is
  // expected, not one per frame.
  EXPECT_EQ(events, (std::vector<LightEvent>{{CarLightType::Brake, true}, {CarLightType::Brake, false}}))
      << "switched on the change only";
}

TEST_F(LightingTest, ReversingLightsFollowTheGearOfTheCarItWatches) {
  CarController& car = *rig.vehicle;
  struct Case {
    int gear;
    bool lit;
  };
  // Reverse appears twice so that the lights must also come back on after going out. No frame runs
  // between the gear change and the check.
  for (const Case& c : {Case{-1, true}, Case{0, false}, Case{-1, true}, Case{1, false}}) {
    car.SetCurrentGear(c.gear);
    EXPECT_EQ(Lit(carLamps) == "reverse ", c.lit) << "gear " << c.gear;
  }
  car.SetCurrentGear(-1);
  lighting->SetCar(nullptr);
  EXPECT_EQ(Lit(carLamps), "") << "leaving a car switches its reversing lights off";
  // Goes out of reverse and in again while no car is set, so a leftover subscription to the old
  // car would light the lamps.
  car.SetCurrentGear(1);
  car.SetCurrentGear(-1);
  EXPECT_EQ(Lit(carLamps), "") << "and its gear no longer counts";
  lighting->SetCar(&car);
  // The car is still in reverse from the steps above; passing through neutral makes the next call
  // a real change of gear.
  car.SetCurrentGear(0);
  car.SetCurrentGear(-1);
  EXPECT_EQ(Lit(carLamps), "reverse ");
}

TEST_F(LightingTest, IndicatorsBlinkHalfASecondOnAndHalfASecondOff) {
  LightObject& left = *carLamps[CarLightType::TurnLeft][0];
  lighting->TurnsEnable(TurnsStates::Left);
  EXPECT_TRUE(left.LightIsOn()) << "on at once";
  // Samples at 0.25, 0.75, 1.25 and so on up to 3.75 s. Each lies a quarter second from the
  // nearest switch, so rounding to whole frames cannot upset the result. Even half periods are
  // lit, odd ones dark.
  for (int half = 0; half < 8; ++half) {
    rig.Run(half == 0 ? 0.25f : 0.5f);  // the middle of each half period
    EXPECT_EQ(left.LightIsOn(), half % 2 == 0) << "half period " << half;
    EXPECT_FALSE(carLamps[CarLightType::TurnRight][0]->LightIsOn());
  }
}

TEST_F(LightingTest, IndicatorRequestsSwitchBetweenStatesAndOff) {
  struct Case {
    const char* what;
    std::vector<TurnsStates> presses;
    TurnsStates state;
    std::string lit;
    std::vector<LightEvent> events;
  };
  using T = TurnsStates;
  constexpr CarLightType L = CarLightType::TurnLeft, R = CarLightType::TurnRight;
  // Asking for the active state again switches it off; asking for another replaces it. A
  // replacement reports only the new state: right then left gives right on, left on, with no right
  // off between.
  const Case cases[] = {
      {"left", {T::Left}, T::Left, "left ", {{L, true}}},
      {"left twice", {T::Left, T::Left}, T::Off, "", {{L, true}, {L, false}}},
      {"left then hazard", {T::Left, T::Alarm}, T::Alarm, "left right ", {{L, true}, {R, true}}},
      {"hazard twice", {T::Alarm, T::Alarm}, T::Off, "", {{R, true}, {R, false}}},
      {"right then left", {T::Right, T::Left}, T::Left, "left ", {{R, true}, {L, true}}},
      {"off while off", {T::Off}, T::Off, "", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    lighting->SwithOffAllLights();
    rig.Frames(1);
    events.clear();
    for (TurnsStates s : c.presses) {
      lighting->TurnsEnable(s);
      rig.Run(0.1f);  // within the first half period
    }
    EXPECT_EQ(lighting->CurrentTurnsState(), c.state);
    EXPECT_EQ(Lit(carLamps), c.lit);
    EXPECT_EQ(events, c.events);
    // One second is a full period of half a second on and half a second off, so the lamps are back
    // in the same phase.
    rig.Run(1.0f);
    EXPECT_EQ(Lit(carLamps), c.lit) << "blinking on a whole period later";
  }
}

TEST_F(LightingTest, AChainedTrailerRepeatsEveryCommand) {
  lighting->SetAdditionalLighting(trailer);
  struct Case {
    const char* what;
    std::function<void()> command;
    std::string lit;
  };
  // The cases build on one another without a reset, so each expected text also holds the roles lit
  // before it. Reverse comes from the car's gear, which the trailer, having no car, can learn only
  // through the chain.
  const Case cases[] = {
      {"headlights", [&] { lighting->SwitchMainLights(); }, "main "},
      {"brake pedal", [&] { lighting->SetActiveBrake(true); }, "main brake "},
      {"reverse gear", [&] { rig.vehicle->SetCurrentGear(-1); }, "main brake reverse "},
      {"left", [&] { lighting->TurnsEnable(TurnsStates::Left); }, "main brake left reverse "},
      {"hazard", [&] { lighting->TurnsEnable(TurnsStates::Alarm); }, "main brake left right reverse "},
      {"all off", [&] { lighting->SwithOffAllLights(); }, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    c.command();
    EXPECT_EQ(Lit(carLamps), c.lit);
    EXPECT_EQ(Lit(trailerLamps), c.lit);
  }
  EXPECT_EQ(trailer->CurrentTurnsState(), TurnsStates::Off);

  lighting->SetAdditionalLighting(nullptr);
  // The trailer is dark after the last case, so any lamp lit on it now would have come through the
  // old link.
  lighting->SetActiveMainLights(true);
  EXPECT_EQ(Lit(carLamps), "main ");
  EXPECT_EQ(Lit(trailerLamps), "") << "unhooked";
}

TEST_F(LightingTest, ChainedIndicatorsStayInStepWithTheCar) {
  trailer->TurnsSwitchHalfRepeatTime = 0.37f;  // its own clock would drift away at once
  lighting->SetAdditionalLighting(trailer);
  lighting->TurnsEnable(TurnsStates::Alarm);
  LightObject& carLeft = *carLamps[CarLightType::TurnLeft][0];
  int toggles = 0;
  bool was = carLeft.LightIsOn();
  for (int frame = 0; frame < 1000; ++frame) {  // 20 s, some 20 blinks
    rig.Frames(1);
    ASSERT_EQ(Lit(trailerLamps), Lit(carLamps)) << "frame " << frame;
    // Adds one for each frame on which the lamp changed.
    toggles += carLeft.LightIsOn() != was;
    was = carLeft.LightIsOn();
  }
  // Twenty seconds at half a second per switch allow 40 switches; 36 leaves room for half periods
  // stretched to about 0.55 s by frame rounding. At the trailer's 0.37 s there would be about 54.
  EXPECT_GE(toggles, 36);
  EXPECT_LE(toggles, 40);
  EXPECT_EQ(trailer->CurrentTurnsState(), TurnsStates::Alarm);

  // A command while blinking restarts both on the same beat.
  rig.Run(0.3f);
  lighting->TurnsEnable(TurnsStates::Right);
  for (int frame = 0; frame < 200; ++frame) {
    rig.Frames(1);
    ASSERT_EQ(Lit(trailerLamps), Lit(carLamps)) << "frame " << frame;
  }
}

TEST_F(LightingTest, ThePlayersCommandsReachTheCarsLighting) {
  rig.runtime.AddSystem(std::make_unique<engine::Input>());
  auto& input = rig.runtime.activeScene().CreateObject("CarInput").AddComponent<CarControllerInput>();
  input.Initialize(rig.vehicle);
  std::vector<TurnsStates> signals;
  input.OnTurnSignalAction.Subscribe([&](TurnsStates s) { signals.push_back(s); });

  // The input's methods are called directly, without simulated keys. The headlights stay on
  // throughout, as the indicators are switched independently of them.
  input.SwitchLights();
  EXPECT_EQ(Lit(carLamps), "main ");
  input.SwitchLeftTurnSignal();
  EXPECT_EQ(Lit(carLamps), "main left ");
  input.SwitchRightTurnSignal();
  EXPECT_EQ(Lit(carLamps), "main right ");
  input.SwitchAlarm();
  EXPECT_EQ(Lit(carLamps), "main left right ");
  input.SwitchAlarm();
  EXPECT_EQ(Lit(carLamps), "main ");
  // Left, right and two hazard presses make four; the headlight switch is no turn signal.
  EXPECT_EQ(signals.size(), 4u) << "the input's own events still fire";
}

}  // namespace
}  // namespace game
