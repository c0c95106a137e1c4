/*
 * Checks the CarStateUI dashboard: the speed and gear texts, the rev colours and needle, the boost
 * bar, the warning icons and the diagram of car parts. DashboardWorld builds a canvas with the
 * widgets, wires them to the UI and sets it beside a rig car. Most tests bind that car with
 * Initialize, feed the UI a scripted readout, run frames and read the widgets; others let it read
 * the real car. Calculations such as BoostFraction and RpmStateFor are called directly, with no
 * frame.
 */
#include "game/feedback/car_state_ui.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "../vehicle/vehicle_rig.h"
#include "engine/core/log.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "game/damage/damageable_object.h"
#include "game/vehicle/car_controller.h"

namespace game {
namespace {

using Rig = test::VehicleRig<CarController>;

// Shows a scripted readout instead of the car's, so each value can be set on its own.
struct ScriptedCarStateUI : CarStateUI {
  // Off until Script is called, so binding and the tests that drive the rig see the real car.
  bool scripted = false;
  CarStateReadout readout;
  CarStateReadout ReadCar() const override { return scripted ? readout : CarStateUI::ReadCar(); }
  // Names the base class explicitly and so reads the car even while a script is active.
  CarStateReadout Real() const { return CarStateUI::ReadCar(); }
};

// The colours differ in whole channels, so a blend of two shows its share directly in the numbers.
constexpr engine::Color kLow{0, 1, 0, 1}, kMedium{1, 1, 0, 1}, kHigh{1, 0, 0, 1};
constexpr engine::Color kFull{1, 1, 1, 1}, kHight{0, 0, 1, 1}, kLowHp{1, 0, 0, 1}, kDead{0, 0, 0, 1};

void ExpectColor(const engine::Color& actual, const engine::Color& expected, const std::string& what) {
  for (int i = 0; i < 4; ++i) EXPECT_NEAR(actual[i], expected[i], 1e-4f) << what << " channel " << i;
}

struct DashboardWorld {
  explicit DashboardWorld(MeasurementSystem unit = MeasurementSystem::KM,
                          const std::function<void(Rig&)>& configure = {})
      : rig({}, [&](Rig& r) {
          // The unit is set before the dashboard is built. The optional configure step comes after
          // it, and can still change the car before anything is bound.
          r.settings->GameSettings->EnumMeasurementSystem = unit;
          if (configure) configure(r);
        }) {
    engine::Scene& s = rig.runtime.activeScene();
    // Stays open until the constructor ends, so all the references below are assigned within one
    // batch.
    engine::Scene::CreationBatch batch(s);
    engine::SceneObject& canvasObject = s.CreateObject("HUD");
    canvasObject.AddComponent<engine::Canvas>();
    engine::SceneObject& root = s.CreateObject("Dashboard", &canvasObject.transform());
    root.AddComponent<engine::RectTransform>();
    ui = &root.AddComponent<ScriptedCarStateUI>();
    auto text = [&](const char* name) {
      engine::SceneObject& o = s.CreateObject(name, &root.transform());
      o.AddComponent<engine::RectTransform>();
      return &o.AddComponent<engine::Text>();
    };
    // Without a parent the image lands directly on the dashboard; gauges and diagram parts pass
    // their own group.
    auto image = [&](const char* name, engine::Transform* parent = nullptr) {
      engine::SceneObject& o = s.CreateObject(name, parent ? parent : &root.transform());
      o.AddComponent<engine::RectTransform>();
      return &o.AddComponent<engine::Image>();
    };
    ui->CurrentSpeedText = speed = text("Speed");
    ui->CurrentGearText = gear = text("Gear");
    gear->text = "N";
    ui->MeasurementUnits = units = text("Units");
    ui->GearCircleImage = ring = image("Ring");
    ui->ArrowImage = needle = image("Needle");
    ui->ArrowRotateTransform = needle->GetComponent<engine::RectTransform>();
    // The needle sweeps from 120 down to -120 degrees, so half revs point to 0.
    ui->ZeroRpmArrowAngle = 120;
    ui->MaxRpmArrowAnle = -120;
    ui->FillTachometrImage = tachFill = image("TachFill");
    // The ring image fills from 0.1 to 0.9, not from empty to full, so a fraction has to be scaled
    // into that span.
    ui->ZeroRpmFill = 0.1f;
    ui->MaxRpmFill = 0.9f;
    ui->LowRpmColor = kLow;
    ui->MediumRpmColor = kMedium;
    ui->HighRpmColor = kHigh;
    turboGroup = &s.CreateObject("Turbo", &root.transform());
    ui->TurboStateGO = turboGroup;
    // Needle and group are separate objects: hiding the group for a car without turbo takes the
    // needle with it.
    ui->TurboArrowTransform = image("TurboNeedle", &turboGroup->transform())->GetComponent<engine::RectTransform>();
    boostGroup = &s.CreateObject("Boost", &root.transform());
    ui->BoostStateGO = boostGroup;
    ui->BoostFillImage = boostFill = image("BoostFill", &boostGroup->transform());
    ui->ZeroBoostFillAmount = 0.2f;
    ui->MaxBoostFillAmount = 0.8f;
    ui->ABSIcon = abs = image("ABS");
    ui->TCSIcon = tcs = image("TCS");
    ui->HandbrakeIcon = handbrake = image("Handbrake");
    engine::SceneObject& diagram = s.CreateObject("Diagram", &root.transform());
    diagram.AddComponent<engine::RectTransform>();
    // A template: the UI copies it for each wheel and then hides it.
    ui->WheelImageRef = wheelRef = image("WheelIcon", &diagram.transform());
    ui->EngineImage = engineIcon = image("EngineIcon", &diagram.transform());
    ui->FullHPPartColor = kFull;
    ui->HightHPPartColor = kHight;
    ui->LowHPPartColor = kLowHp;
    ui->DeadPartColor = kDead;
  }

  // Copies the readout. A test that changes its own record has to call this again before the
  // change shows.
  void Script(const CarStateReadout& r) {
    ui->scripted = true;
    ui->readout = r;
  }
  void Frame(float dt = 0.02f) { rig.runtime.Frame(dt); }

  // The widget pointers are filled in the constructor body, after the rig and their null
  // initializers are done.
  Rig rig;
  ScriptedCarStateUI* ui = nullptr;
  engine::Text *speed = nullptr, *gear = nullptr, *units = nullptr;
  engine::Image *ring = nullptr, *needle = nullptr, *tachFill = nullptr, *boostFill = nullptr;
  engine::Image *abs = nullptr, *tcs = nullptr, *handbrake = nullptr, *wheelRef = nullptr, *engineIcon = nullptr;
  engine::SceneObject *turboGroup = nullptr, *boostGroup = nullptr;
};

TEST(CarStateUI, UnitLabelFollowsTheGameSettings) {
  // The label is read without binding a car or running a frame, so construction alone must set it.
  EXPECT_EQ(DashboardWorld(MeasurementSystem::KM).units->text, "kmh");
  EXPECT_EQ(DashboardWorld(MeasurementSystem::Mile).units->text, "mph");
}

TEST(CarStateUI, SpeedIsRoundedHalfToEven) {
  const struct {
    float speed;
    const char* shown;
  } cases[] = {{15.5f, "16"}, {14.5f, "14"}, {14.51f, "15"}, {0.4f, "0"}, {99.6f, "100"}};
  // 15.5 and 14.5 tell the rounding rules apart: to the nearest even number they become 16 and 14,
  // while rounding halves up would show 15 for the second.
  DashboardWorld w;
  ASSERT_TRUE(w.ui->Initialize(w.rig.vehicle));
  for (const auto& c : cases) {
    CarStateReadout r;
    r.HasCar = true;
    r.SpeedInHour = c.speed;
    w.Script(r);
    w.Frame();
    EXPECT_EQ(w.speed->text, c.shown) << c.speed;
  }
}

TEST(CarStateUI, SpeedTextRefreshesAtTheConfiguredRate) {
  DashboardWorld w;
  w.ui->UpdateSpeedTime = 0.25f;
  ASSERT_TRUE(w.ui->Initialize(w.rig.vehicle));
  CarStateReadout r;
  r.HasCar = true;
  int changes = 0;
  std::string last = w.speed->text;
  for (int frame = 0; frame < 50; ++frame) {  // one second, a new speed every frame
    // A new, non-zero speed each frame means that any refresh changes the text. One second at a
    // rate of 0.25 s allows four changes, although the speed changed 50 times.
    r.SpeedInHour = static_cast<float>(frame + 1);
    w.Script(r);
    w.Frame(0.02f);
    if (w.speed->text != last) ++changes;
    last = w.speed->text;
  }
  EXPECT_EQ(changes, 4);
}

TEST(CarStateUI, SpeedOfTheBoundCarInEitherUnit) {
  const struct {
    MeasurementSystem unit;
    float factor;
  } cases[] = {{MeasurementSystem::KM, C::KPHMult}, {MeasurementSystem::Mile, C::MPHMult}};
  for (const auto& c : cases) {
    DashboardWorld w(c.unit);
    ASSERT_TRUE(w.ui->Initialize(w.rig.vehicle));
    w.rig.body->SetVelocity({0, 0, 20});
    // Lets the car take over the new body velocity before its speed is read.
    w.Frame();
    const float expected = w.rig.vehicle->CurrentSpeed() * c.factor;
    // 20 m/s is 72 km/h or about 45 mph, so the limit holds for both units and rules out a
    // comparison of zeros.
    EXPECT_GT(expected, 30.0f) << "the car moves";
    EXPECT_NEAR(w.ui->Real().SpeedInHour, expected, 1e-3f);
    w.Frame();
    // The text is a rounded number and may be slightly older than the car's speed, hence the wide
    // tolerance.
    EXPECT_NEAR(std::stof(w.speed->text), w.rig.vehicle->CurrentSpeed() * c.factor, 1.0f);
  }
}

TEST(CarStateUI, GearTextShowsReverseNeutralAndNumber) {
  const struct {
    int gear;
    bool changing;
    const char* shown;
  } steps[] = {{3, false, "3"}, {-1, false, "R"}, {2, true, "N"}, {2, false, "2"}, {0, false, "N"}};
  // One dashboard goes through all the steps. Gear 2 comes twice in a row, first while changing:
  // the text must follow the flag even when the gear number stays the same.
  DashboardWorld w;
  ASSERT_TRUE(w.ui->Initialize(w.rig.vehicle));
  for (const auto& s : steps) {
    CarStateReadout r;
    r.HasCar = true;
    r.CurrentGear = s.gear;
    r.InChangeGear = s.changing;
    w.Script(r);
    w.Frame();
    EXPECT_EQ(w.gear->text, s.shown) << s.gear << (s.changing ? " changing" : "");
  }
}

TEST(CarStateUI, RevStateAgainstTheLimiter) {
  const struct {
    float rpm;
    CarStateUI::RpmState state;
  } cases[] = {{5400, CarStateUI::RpmState::Low},
               {5500, CarStateUI::RpmState::Low},
               {5600, CarStateUI::RpmState::Medium},
               {6700, CarStateUI::RpmState::Medium},
               {6800, CarStateUI::RpmState::High}};
  // With the limiter at 7000, medium begins somewhere above 5500 and high somewhere above 6700.
  // The static function needs no dashboard.
  for (const auto& c : cases) EXPECT_EQ(CarStateUI::RpmStateFor(c.rpm, 7000), c.state) << c.rpm;
}

TEST(CarStateUI, LimiterColourFadesInOverATenthOfASecond) {
  DashboardWorld w;
  ASSERT_TRUE(w.ui->Initialize(w.rig.vehicle));
  // A known start colour, so the first step of the fade can be computed.
  w.gear->color = kLow;
  CarStateReadout r;
  r.HasCar = true;
  r.MaxRPM = 7000;
  r.CutOffRPM = 7000;
  r.EngineRPM = 6800;
  w.Script(r);
  w.Frame(0.02f);
  EXPECT_EQ(w.ui->CurrentRpmState(), CarStateUI::RpmState::High);
  // One frame is 0.02 s of the 0.1 s fade, so a fifth of the way from green to red.
  ExpectColor(w.gear->color, engine::Color::Lerp(kLow, kHigh, 0.2f), "gear text after one frame");
  // Six frames in all are 0.12 s, past the end of the fade. The colour must then sit exactly on
  // the target.
  for (int i = 0; i < 5; ++i) w.Frame(0.02f);
  for (const auto& [c, what] :
       {std::pair{w.gear->color, "gear text"}, {w.ring->color, "ring"}, {w.needle->color, "needle"}})
    ExpectColor(c, kHigh, what);

  r.EngineRPM = 5600;
  w.Script(r);
  for (int i = 0; i < 6; ++i) w.Frame(0.02f);
  ExpectColor(w.gear->color, kMedium, "back to medium");
}

TEST(CarStateUI, TachometerNeedleAndFillFollowTheRevs) {
  DashboardWorld w;
  ASSERT_TRUE(w.ui->Initialize(w.rig.vehicle));
  CarStateReadout r;
  r.HasCar = true;
  r.MaxRPM = 8000;
  // Differs from MaxRPM on purpose. The needle is scaled by MaxRPM, giving 0.5; scaled by the
  // limiter it would read 0.533 and fail.
  r.CutOffRPM = 7500;
  r.EngineRPM = 4000;
  w.Script(r);
  // Six seconds, far longer than the smoothing needs.
  for (int i = 0; i < 60; ++i) w.Frame(0.1f);  // smoothing settles
  EXPECT_NEAR(w.ui->RPMPercent(), 0.5f, 1e-3f);
  EXPECT_NEAR(w.ui->ArrowRotateTransform->localRotation, 0.0f, 0.05f);
  // Half of the span from 0.1 to 0.9 is 0.1 + 0.5 x 0.8 = 0.5.
  EXPECT_NEAR(w.tachFill->fillAmount, 0.5f, 1e-3f);

  r.MaxRPM = 0;  // degenerate engine: the needle rests at zero instead of reading NaN
  w.Script(r);
  for (int i = 0; i < 60; ++i) w.Frame(0.1f);
  EXPECT_NEAR(w.ui->ArrowRotateTransform->localRotation, 120.0f, 0.05f);
}

TEST(CarStateUI, BoostFractionIncludingAnEmptyTank) {
  const struct {
    float left, capacity, fraction;
  } cases[] = {{1, 2, 0.5f}, {2, 2, 1}, {3, 2, 1}, {-1, 2, 0}, {1, 0, 0}, {0, 0, 0}, {1, -2, 0}};
  for (const auto& c : cases) {
    const float f = CarStateUI::BoostFraction(c.left, c.capacity);
    EXPECT_TRUE(std::isfinite(f));
    EXPECT_FLOAT_EQ(f, c.fraction) << c.left << " / " << c.capacity;
  }
  DashboardWorld w;
  ASSERT_TRUE(w.ui->Initialize(w.rig.vehicle));
  CarStateReadout r;
  r.HasCar = true;
  r.EnableBoost = true;
  r.BoostLeft = 1;
  r.BoostCapacity = 4;
  w.Script(r);
  w.Frame();
  // A quarter of the reserve fills 0.2 + 0.25 x 0.6 = 0.35, as the bar runs from 0.2 to 0.8.
  EXPECT_NEAR(w.boostFill->fillAmount, 0.2f + 0.25f * 0.6f, 1e-5f);
  r.BoostCapacity = 0;
  w.Script(r);
  w.Frame();
  EXPECT_NEAR(w.boostFill->fillAmount, 0.2f, 1e-5f) << "no reserve reads as an empty bar";
}

TEST(CarStateUI, WarningIconsLightAtOnceAndFadeOut) {
  struct Case {
    const char* name;
    CarStateReadout on;
    // A pointer to a member, because the table is built before any dashboard exists; each case
    // applies it to its own world.
    engine::Image* DashboardWorld::*icon;
  };
  CarStateReadout hb, abs, tcs;
  hb.InHandBrake = true;
  abs.ABSIsActive = true;
  tcs.TCS = 0.5f;
  tcs.TCSMultiplayer = 0.6f;
  const Case cases[] = {{"handbrake", hb, &DashboardWorld::handbrake},
                        {"abs", abs, &DashboardWorld::abs},
                        {"tcs", tcs, &DashboardWorld::tcs}};
  for (const Case& c : cases) {
    DashboardWorld w;
    ASSERT_TRUE(w.ui->Initialize(w.rig.vehicle));
    engine::Image* icon = w.*c.icon;
    EXPECT_EQ(icon->color.a, 0.0f) << c.name << " hidden after binding";
    CarStateReadout r = c.on;
    r.HasCar = true;
    w.Script(r);
    w.Frame();
    // Lighting up takes a single frame, unlike the fade on the way out.
    EXPECT_EQ(icon->color.a, 1.0f) << c.name;
    for (engine::Image* other : {w.handbrake, w.abs, w.tcs})
      if (other != icon) {
        EXPECT_EQ(other->color.a, 0.0f) << c.name << " lights only its own icon";
      }
    CarStateReadout off;
    off.HasCar = true;
    w.Script(off);
    w.Frame(0.02f);
    // The fade lasts 0.1 s, so one frame of 0.02 s takes off a fifth. Five more frames bring it to
    // exactly 0, not below.
    EXPECT_NEAR(icon->color.a, 0.8f, 1e-5f) << c.name;
    for (int i = 0; i < 5; ++i) w.Frame(0.02f);
    EXPECT_EQ(icon->color.a, 0.0f) << c.name;
  }
  // Traction control counts only when fitted and cutting.
  const struct {
    float tcs, multiplier;
    bool lit;
  } tcsCases[] = {{0, 0.5f, false}, {0.5f, 1, false}, {0.5f, 0.99f, true}};
  // 0.99 is lit while 1 is not: the smallest cut counts, and no cut at all leaves the icon dark.
  // With TCS at 0 the multiplier is ignored.
  for (const auto& c : tcsCases) {
    DashboardWorld w;
    ASSERT_TRUE(w.ui->Initialize(w.rig.vehicle));
    CarStateReadout r;
    r.HasCar = true;
    r.TCS = c.tcs;
    r.TCSMultiplayer = c.multiplier;
    w.Script(r);
    w.Frame();
    EXPECT_EQ(w.tcs->color.a, c.lit ? 1.0f : 0.0f) << c.tcs << " " << c.multiplier;
  }
}

TEST(CarStateUI, ReadsTheBoundCarsSettings) {
  // Set on the car before Initialize, because binding decides which gauges are shown.
  DashboardWorld w(MeasurementSystem::KM, [](Rig& r) {
    r.vehicle->Engine.EnableTurbo = true;
    r.vehicle->Engine.EnableBoost = true;
    r.vehicle->Engine.CutOffRPM = 6500;
    r.vehicle->Steer.TCS = 0.3f;
  });
  ASSERT_TRUE(w.ui->Initialize(w.rig.vehicle));
  // No script is active and no frame has run, so these values come straight from the car.
  const CarStateReadout r = w.ui->Real();
  EXPECT_TRUE(r.HasCar);
  EXPECT_TRUE(r.EnableTurbo);
  EXPECT_TRUE(r.EnableBoost);
  EXPECT_EQ(r.CutOffRPM, 6500);
  EXPECT_EQ(r.MaxRPM, w.rig.vehicle->Engine.MaxRPM);
  EXPECT_EQ(r.BoostCapacity, w.rig.vehicle->Engine.BoostAmount);
  EXPECT_FLOAT_EQ(r.TCS, 0.3f);
  EXPECT_TRUE(w.turboGroup->activeSelf());
  EXPECT_TRUE(w.boostGroup->activeSelf());

  // A second dashboard with an unchanged car shows the opposite: binding also hides the groups
  // that do not apply.
  DashboardWorld plain;
  ASSERT_TRUE(plain.ui->Initialize(plain.rig.vehicle));
  EXPECT_FALSE(plain.turboGroup->activeSelf()) << "no turbo, no turbo gauge";
  EXPECT_FALSE(plain.boostGroup->activeSelf());
  EXPECT_FALSE(plain.engineIcon->object().activeSelf()) << "no engine part, no engine icon";
}

TEST(CarStateUI, PartTintFromHealth) {
  DashboardWorld w;
  const struct {
    float h;
    engine::Color expected;
  } cases[] = {
      {1, kFull}, {1.5f, kFull}, {0.6f, kLowHp + (kHight - kLowHp) * 0.6f}, {0.01f, kLowHp + (kHight - kLowHp) * 0.01f},
      {0, kDead}, {-1, kDead}};
  // Full health has a colour of its own that is not part of the blend. Between 0 and 1 the tint
  // runs from the low to the high colour, so 0.6 gives 0.4 red and 0.6 blue; at 0 or below the
  // dead colour takes over.
  for (const auto& c : cases) ExpectColor(w.ui->PartColor(c.h), c.expected, engine::ToText(c.h));
}

TEST(CarStateUI, WheelIconsAreTintedByTheirWheelsHealth) {
  DashboardWorld w;
  ASSERT_TRUE(w.ui->Initialize(w.rig.vehicle));
  ASSERT_EQ(w.ui->WheelImages().size(), 4u);
  EXPECT_FALSE(w.wheelRef->object().activeSelf()) << "the template hides once copied";
  // Icons follow the order of the rig's wheels, so a wheel index also finds its icon.
  for (size_t i = 0; i < 4; ++i) {
    EXPECT_EQ(w.ui->WheelImages()[i]->object().name(), "WheelIcon_" + engine::ToText(static_cast<int>(i)));
    ExpectColor(w.ui->WheelImages()[i]->color, kFull, "fresh wheel");
  }
  Wheel* wheel = w.rig.wheels[Rig::kRearLeft];
  // Takes off 40 % of the wheel's health, leaving 0.6.
  wheel->SetDamage(wheel->Health * 0.4f);
  ASSERT_NEAR(wheel->HealthPercent(), 0.6f, 1e-5f);
  // No frame has run since the damage, so the tint must come from the health event itself.
  ExpectColor(w.ui->WheelImages()[Rig::kRearLeft]->color, kLowHp + (kHight - kLowHp) * 0.6f, "60 % wheel");
  ExpectColor(w.ui->WheelImages()[Rig::kFrontLeft]->color, kFull, "untouched wheel");
  wheel->Kill();
  ExpectColor(w.ui->WheelImages()[Rig::kRearLeft]->color, kDead, "a wheel coming loose (killed) reads dead");

  // Unbinding removes the icons and stops listening.
  const size_t listeners = w.rig.wheels[Rig::kFrontLeft]->OnChangeHealthAction.Count();
  w.ui->Uninitialize();
  EXPECT_TRUE(w.ui->WheelImages().empty());
  EXPECT_EQ(w.rig.wheels[Rig::kFrontLeft]->OnChangeHealthAction.Count(), listeners - 1);
  // The search below comes after a frame, so that removed icons are really gone from the scene.
  w.Frame();
  EXPECT_EQ(w.rig.runtime.activeScene().FindByName("WheelIcon_0"), nullptr);
}

TEST(CarStateUI, WheelLayoutSeenFromAbove) {
  DashboardWorld w;
  // The distance from the origin to the wheel, which sets the scale of the diagram.
  const float d = engine::Vector3(0.8f, 0, 1.4f).magnitude();
  EXPECT_NEAR(d, 1.612f, 1e-3f);
  const struct {
    engine::Vector3 wheel;
    engine::Vector2 icon;
  } cases[] = {{{0.8f, 0, 1.4f}, {9.92f, 17.36f}},
               {{-0.8f, 0, 1.4f}, {-9.92f, 17.36f}},
               {{0.8f, 0, -1.4f}, {9.92f, -17.36f}},
               {{-0.8f, 0.3f, -1.4f}, {-9.92f, -17.36f}}};
  // The farthest wheel lands 20 units from the centre: 20 / 1.612 is about 12.4, so 0.8 becomes
  // 9.92 and 1.4 becomes 17.36. Sideways maps to x and forward to y; the height of 0.3 in the last
  // case has no effect.
  for (const auto& c : cases) {
    const engine::Vector2 p = w.ui->WheelIconPosition(c.wheel, d);
    EXPECT_NEAR(p.x, c.icon.x, 0.01f);
    EXPECT_NEAR(p.y, c.icon.y, 0.01f);
  }
  ASSERT_TRUE(w.ui->Initialize(w.rig.vehicle));
  const auto* frontRight = w.ui->WheelImages()[Rig::kFrontRight]->GetComponent<engine::RectTransform>();
  // The same rule on the bound car, whose front wheel sits at 0.8 and 1.3: 20 / 1.526 is about
  // 13.1.
  const float scale = 20.0f / engine::Vector3(0.8f, 0, 1.3f).magnitude();
  EXPECT_NEAR(frontRight->anchoredPosition.x, 0.8f * scale, 1e-3f);
  EXPECT_NEAR(frontRight->anchoredPosition.y, 1.3f * scale, 1e-3f);
}

TEST(CarStateUI, WheelsOnTheOriginDoNotBreakTheDiagram) {
  engine::LogCapture cap;
  DashboardWorld w(MeasurementSystem::KM, [](Rig& r) {
    // Moved before binding, since the icons are laid out in Initialize.
    for (Wheel* wheel : r.wheels) wheel->transform().SetLocalPosition({0, 0, 0});
  });
  ASSERT_TRUE(w.ui->Initialize(w.rig.vehicle));
  ASSERT_EQ(w.ui->WheelImages().size(), 4u);
  for (const auto& icon : w.ui->WheelImages()) {
    const engine::Vector2 p = icon->GetComponent<engine::RectTransform>()->anchoredPosition;
    EXPECT_EQ(p.x, 0.0f);
    EXPECT_EQ(p.y, 0.0f);
  }
  EXPECT_TRUE(cap.Contains(engine::LogLevel::Warning, "sits on the car's origin"));
  // The pure function is also given a distance of zero, which would otherwise divide by it.
  const engine::Vector2 p = w.ui->WheelIconPosition({1, 0, 1}, 0);
  EXPECT_TRUE(std::isfinite(p.x) && std::isfinite(p.y));
}

TEST(CarStateUI, SplitScreenPlacement) {
  DashboardWorld w;
  const auto* rect = w.ui->GetComponent<engine::RectTransform>();
  // Without the flag the dashboard is anchored to the bottom edge; with it, to the middle of the
  // screen's height.
  w.ui->PlaceForSplitScreen(false);
  EXPECT_EQ(rect->anchorMin.y, 0.0f);
  EXPECT_EQ(rect->anchorMax.y, 0.0f);
  EXPECT_EQ(rect->localScale.x, 0.7f);
  // Called on the already placed dashboard, so a scale that multiplied the current value would
  // show 0.49 instead of 0.7.
  w.ui->PlaceForSplitScreen(true);
  EXPECT_EQ(rect->anchorMin.y, 0.5f);
  EXPECT_EQ(rect->anchoredPosition.x, -20.0f);
  EXPECT_EQ(rect->localScale.y, 0.7f) << "placing twice does not shrink twice";
}

}  // namespace
}  // namespace game
