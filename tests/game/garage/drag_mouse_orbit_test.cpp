// The orbit camera: its angle clamp, the scroll wheel's distance, the drag, and the companion cameras.
#include "game/garage/drag_mouse_orbit.h"

#include <gtest/gtest.h>

#include <memory>

#include "engine/input/input.h"
#include "engine/input/input_source.h"
#include "engine/run/runtime.h"
#include "engine/scene/scene.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/transform.h"

namespace game {
namespace {

// An angle beyond a full turn is moved by 360 once and then clamped to the limits, so larger
// angles are not fully normalised.
TEST(DragMouseOrbit, ClampAngleBringsBackOneTurnThenClamps) {
  struct Case {
    float angle, min, max, expected;
  };
  // -370 + 360 = -10 lies within the limits. -360 is not beyond a turn, so it is clamped straight
  // to -20 instead of becoming 0. 720 comes back once to 360, and -725 to -365, which the wide
  // limits let through.
  const Case cases[] = {
      {-370, -20, 80, -10}, {370, -20, 80, 10},   {45, -20, 80, 45},  {-30, -20, 80, -20},
      {100, -20, 80, 80},   {-360, -20, 80, -20}, {720, 0, 360, 360}, {-725, -400, 400, -365},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.angle);
    EXPECT_FLOAT_EQ(DragMouseOrbit::ClampAngle(c.angle, c.min, c.max), c.expected);
  }
}

// The axes the orbit reads for drag and scroll. Their sensitivity of 0.1 scales the raw input, so
// the distances expected in the scroll test depend on it.
constexpr const char* kAxes = R"({"axes": [
  {"name": "Mouse X", "type": "mouse", "axis": 0, "sensitivity": 0.1},
  {"name": "Mouse Y", "type": "mouse", "axis": 1, "sensitivity": 0.1},
  {"name": "Mouse ScrollWheel", "type": "mouse", "axis": 2, "sensitivity": 0.1}
]})";

// Turns the wheel by `next` notches at the next poll.
struct Wheel : engine::InputSource {
  float next = 0;
  void Poll(engine::Runtime&, engine::Input& in) override {
    if (next != 0) in.AddScroll({0, next});
    // Cleared after each poll, so a notch lasts one frame and the following frame sees a wheel at
    // rest.
    next = 0;
  }
};
// Holds the left button at `held` and moves the pointer to (x, 300).
struct Drag : engine::InputSource {
  bool held = false;
  float x = 400;
  void Poll(engine::Runtime&, engine::Input& in) override {
    in.SetMousePosition({x, 300});
    in.SetMouseButton(0, held);
  }
};

// Fixture with a car, the orbit camera and two companion cameras, left at their default settings.
// No frame runs in SetUp, so a test can still add input sources or change distances before the
// first update.
class OrbitTest : public ::testing::Test {
 protected:
  void SetUp() override {
    input = &rt.AddSystem(std::make_unique<engine::Input>());
    ASSERT_TRUE(input->LoadAxes(kAxes));
    engine::Scene& s = rt.activeScene();
    engine::SceneObject& car = s.CreateObject("Car");
    // Placed off the origin so that a camera circling the world's centre instead of the car would
    // fail.
    car.transform().SetPosition({1, 0.5f, 2});
    c2 = &s.CreateObject("Camera2");
    c3 = &s.CreateObject("Camera3");
    orbit = &s.CreateObject("Orbit").AddComponent<DragMouseOrbit>();
    orbit->target = &car.transform();
    orbit->camera2 = &c2->transform();
    orbit->camera3 = &c3->transform();
  }
  engine::Runtime rt;
  engine::Input* input = nullptr;
  DragMouseOrbit* orbit = nullptr;
  engine::SceneObject* c2 = nullptr;
  engine::SceneObject* c3 = nullptr;
};

TEST_F(OrbitTest, TheThreeCamerasSitOnOneDirectionAtTheirDistances) {
  rt.Frame(1 / 60.0f);
  const engine::Vector3 centre = orbit->target->position();
  const engine::Vector3 d1 = orbit->transform().position() - centre;
  const engine::Vector3 d2 = c2->transform().position() - centre;
  const engine::Vector3 d3 = c3->transform().position() - centre;
  // The default distances are 4, 7 and 9, measured from the car and not from each other.
  EXPECT_NEAR(d1.magnitude(), 4, 1e-4f);
  EXPECT_NEAR(d2.magnitude(), 7, 1e-4f);
  EXPECT_NEAR(d3.magnitude(), 9, 1e-4f);
  // The dot product of two unit vectors is 1 when they point the same way, so the cameras lie on
  // one ray from the car.
  EXPECT_NEAR(engine::Vector3::Dot(d1.normalized(), d3.normalized()), 1, 1e-5f);
  EXPECT_NEAR(engine::Vector3::Dot(orbit->transform().forward(), -d1.normalized()), 1, 1e-4f) << "it faces the car";
}

TEST_F(OrbitTest, ScrollingMovesInAndOutWithinItsLimits) {
  struct Case {
    float start, notches, expected;  // m, wheel notches away from the player, m
  };
  // The input system owns the source; the reference lets the test turn the wheel between frames.
  auto& wheel = input->AddSource(std::make_unique<Wheel>());
  // One notch moves the camera by 0.5 m. From 0.6 it would reach 0.1 and is held at 0.5; from 14.8
  // it would reach 15.3 and is held at 15.
  for (const Case& c : {Case{4, 1, 3.5f}, Case{4, -1, 4.5f}, Case{0.6f, 1, 0.5f}, Case{14.8f, -1, 15}}) {
    SCOPED_TRACE(c.start);
    orbit->camera1Distance = c.start;
    wheel.next = c.notches;
    rt.Frame(1 / 60.0f);
    EXPECT_NEAR(orbit->camera1Distance, c.expected, 1e-4f);
    // Checks the camera's real position too, so the new distance must take effect in the same
    // frame as the scroll.
    EXPECT_NEAR((orbit->transform().position() - orbit->target->position()).magnitude(), c.expected, 1e-4f);
    rt.Frame(1 / 60.0f);  // no notch: it stays
    EXPECT_NEAR(orbit->camera1Distance, c.expected, 1e-4f);
  }
}

TEST_F(OrbitTest, ADragTurnsTheOrbitAndItsMomentumDies) {
  auto& mouse = input->AddSource(std::make_unique<Drag>());
  // A frame with the button up lets the pointer settle at its start position and gives a yaw to
  // compare with.
  rt.Frame(1 / 60.0f);
  const float yaw0 = orbit->rotationYAxis();
  mouse.held = true;
  for (int f = 0; f < 10; ++f) {
    // Ten frames of 10 units each, with the height fixed at 300, make a purely sideways drag.
    mouse.x += 10;
    rt.Frame(1 / 60.0f);
  }
  mouse.held = false;
  // Read before the next frame, because the source reports the release only when it is polled
  // again.
  const float yawAtRelease = orbit->rotationYAxis();
  EXPECT_GT(yawAtRelease, yaw0 + 1) << "dragging right turns the orbit";
  // Ten seconds of frames give the momentum time to fade; the single frame after them then checks
  // that the yaw hardly changes any more.
  for (int f = 0; f < 600; ++f) rt.Frame(1 / 60.0f);
  const float yawLater = orbit->rotationYAxis();
  rt.Frame(1 / 60.0f);
  EXPECT_GT(yawLater, yawAtRelease) << "it coasts on after the release";
  EXPECT_NEAR(orbit->rotationYAxis(), yawLater, 1e-3f) << "and comes to rest";
  // The pitch must still lie within its limits after the drag and the coasting.
  EXPECT_GE(orbit->rotationXAxis(), orbit->yMinLimit);
  EXPECT_LE(orbit->rotationXAxis(), orbit->yMaxLimit);
}

}  // namespace
}  // namespace game
