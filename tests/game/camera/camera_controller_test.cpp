/*
 * Drives a camera rig bound to a small physical car and checks where the camera ends up, which
 * view is active and what is saved. A CameraRig builds the car, the input, the nested pivots and
 * the presets; Bind then connects the look input and the rig to the car, and frames are run to let
 * the result appear. Binding has to come before the first frame, because an unbound rig switches
 * itself off. Mouse input is queued and takes effect at the next poll.
 */
#include "game/camera/camera_controller.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <optional>
#include <vector>

#include "engine/core/log.h"
#include "engine/input/input.h"
#include "engine/input/input_source.h"
#include "engine/physics/box_collider.h"
#include "engine/physics/rigid_body.h"
#include "engine/render/camera.h"
#include "engine/render/mesh_filter.h"
#include "engine/storage/key_value_store.h"
#include "game/player/car_controller_input.h"
#include "game/vehicle/car_controller.h"
#include "tests/game/vehicle/vehicle_rig.h"

namespace game {
namespace {

using engine::Vector3;
using CarRig = test::VehicleRig<CarController>;

constexpr const char* kMouseAxes = R"({"axes": [
  {"name": "Horizontal", "negativeButton": "left", "positiveButton": "right"},
  {"name": "Vertical", "negativeButton": "down", "positiveButton": "up"},
  {"name": "Mouse X", "type": "mouse", "axis": 0, "sensitivity": 0.1},
  {"name": "Mouse Y", "type": "mouse", "axis": 1, "sensitivity": 0.1}
]})";

// Runs the test's feed at the next poll.
struct Feed : engine::InputSource {
  // Used once and then cleared, so a frame for which no test has queued anything sends no input.
  std::function<void(engine::Input&)> next;
  void Poll(engine::Runtime&, engine::Input& in) override {
    if (next) next(in);
    next = nullptr;
  }
};

// Tests name only the fields they change, and designated initializers have to keep the order of
// declaration. Floor and gravity are switched off together where the car should keep the velocity
// it was given, without touching the ground.
struct CarOptions {
  float length = 4.2f;  // m of the body mesh: the car's Size
  bool seat = false;    // a FirstPersonCameraPos anchor
  bool floor = true;
  bool gravity = true;
};

// A camera rig built in code the way the rig template builds it, bound to a small car.
struct CameraRig {
  // Optional because the car can be built only in the constructor's body, after its options are
  // filled in. It owns the runtime, and with it the scene objects the pointers below refer to.
  std::optional<CarRig> car;
  engine::SceneObject* object = nullptr;
  CameraController* rig = nullptr;
  CarControllerInput* look = nullptr;
  Feed* feed = nullptr;
  // The pointer position is kept between drags, because a drag is the difference between two
  // positions. Where it starts does not matter.
  engine::Vector2 mouse{400, 300};
  engine::Camera* camera = nullptr;
  engine::Transform* yaw = nullptr;
  engine::Transform* pitch = nullptr;
  engine::Transform* holder = nullptr;
  engine::Transform* seat = nullptr;

  using Presets = std::function<void(CameraRig&)>;

  // A storedIndex of -1 leaves the store without a saved view. The presets callback runs last,
  // when it can use the finished pivots and add objects of its own.
  explicit CameraRig(const CarOptions& o, const Presets& presets, int storedIndex = -1) {
    test::RigOptions ro;
    ro.withFloor = o.floor;
    car.emplace(ro, [&](CarRig& r) {
      // The length of the mesh decides the car's Size, which in turn picks the chase distance.
      r.car->GetComponent<engine::MeshFilter>()->mesh = test::BoxMesh({1.8f, 0.5f, o.length}, {0, 0.2f, 0});
      r.body->useGravity = o.gravity;
      r.vehicle->Gearbox.GearsRatio = {3.5f, 2.2f, 1.5f};
      r.vehicle->Gearbox.MainRatio = 3.7f;
      if (o.seat) {
        engine::SceneObject& s = r.runtime.activeScene().CreateObject("Seat", &r.car->transform());
        s.transform().SetLocalPosition({-0.4f, 0.6f, 0.2f});
        seat = &s.transform();
        r.vehicle->FirstPersonCameraPos = seat;
      }
    });
    engine::Input& input = car->runtime.AddSystem(std::make_unique<engine::Input>());
    input.LoadAxes(kMouseAxes);
    feed = &input.AddSource(std::make_unique<Feed>());
    // Written before the rig exists, so the value is there when binding looks for it.
    if (storedIndex >= 0) store().SetInt("CameraIndex0", storedIndex);
    engine::Scene& s = scene();
    // Lives until the constructor returns, so it spans the whole hierarchy, the references set on
    // the rig and the presets callback.
    engine::Scene::CreationBatch batch(s);
    object = &s.CreateObject("CameraRig");
    // The chain is root, yaw, pitch, holder, eye. Each pivot turns everything below it, so the
    // root can follow the car while the yaw and pitch pivots turn the view.
    yaw = &s.CreateObject("HorizontalRotation", &object->transform()).transform();
    pitch = &s.CreateObject("VerticalRotation", &yaw->transform()).transform();
    holder = &s.CreateObject("CameraParentTransform", &pitch->transform()).transform();
    engine::SceneObject& eye = s.CreateObject("Eye", &holder->transform());
    eye.SetTag("MainCamera");
    camera = &eye.AddComponent<engine::Camera>();
    look = &s.CreateObject("CarInput").AddComponent<CarControllerInput>();
    look->RotateCameraWithMousePressed = true;
    rig = &object->AddComponent<CameraController>();
    rig->UserControl = look;
    rig->HorizontalRotation = yaw;
    rig->VerticalRotation = pitch;
    rig->CameraParentTransform = holder;
    rig->MainCamera = camera;
    // With every layer in the mask, the body and the trigger in the wall test cannot be ignored
    // merely because of their layer.
    rig->ObstacleMask = engine::LayerMask::Everything();
    presets(*this);
  }

  engine::Scene& scene() { return car->runtime.activeScene(); }
  engine::KeyValueStore& store() { return car->runtime.store(); }
  CarController& vehicle() { return *car->vehicle; }
  // The input is bound first, and if that fails the rig is not bound at all.
  bool Bind() { return look->Initialize(car->vehicle) && rig->Initialize(car->vehicle); }
  // One frame dragging the view by `degrees` (x yaw, y pitch) with the mouse held.
  void Drag(engine::Vector2 degrees) {
    // The axes have a sensitivity of 0.1, so one degree takes ten pixels and a drag of 30 degrees
    // moves the pointer by 300.
    mouse += degrees * 10.0f;  // 0.1 deg per pixel
    // Copied by value because the feed runs later, during the poll.
    const engine::Vector2 at = mouse;
    feed->next = [at](engine::Input& in) {
      in.SetMouseButton(0, true);
      in.SetMousePosition(at);
    };
    Frames(1);
  }
  void Release() {
    feed->next = [](engine::Input& in) { in.SetMouseButton(0, false); };
    Frames(1);
  }
  void Frames(int n) { car->Frames(n); }

  // A chase view whose pose goes from `near` (size 5 m and below) to `far` (12 m and above).
  CameraPreset Chase(const Vector3& near, const Vector3& far, bool checkObstacles = false) {
    CameraPreset p;
    p.EnableRotation = true;
    p.CheckObstacles = checkObstacles;
    p.MinTargetVehicleSize = 5;
    p.MaxTargetVehicleSize = 12;
    // Both pose markers sit under the pitch pivot like the holder itself, so their local positions
    // can be compared directly with the holder's.
    engine::SceneObject& min = scene().CreateObject("min", pitch);
    min.transform().SetLocalPosition(near);
    engine::SceneObject& max = scene().CreateObject("max", pitch);
    max.transform().SetLocalPosition(far);
    p.MinCameraLocalPosition = &min.transform();
    p.MaxCameraLocalPosition = &max.transform();
    return p;
  }
  // Needs no pose markers because the view comes from the car's seat anchor, so it can be made
  // without a rig.
  static CameraPreset FirstPerson() {
    CameraPreset p;
    p.IsFirstPerson = true;
    p.EnableRotation = true;
    return p;
  }
};

const Vector3 kNear{0, 1, -4};
const Vector3 kFar{0, 3, -12};

TEST(CameraController, ChaseDistanceScalesWithTheCarsSize) {
  struct Case {
    float length;
    // The range is 5 to 12 m. A car of 4.2 m is clamped to the near pose and one of 20 m to the
    // far pose, while 8.5 m is (8.5 - 5) / 7 = 0.5, halfway between them.
    Vector3 pose;
  } cases[] = {{4.2f, kNear}, {8.5f, {0, 2, -8}}, {20.0f, kFar}};
  for (const Case& c : cases) {
    CameraRig r({.length = c.length}, [](CameraRig& r) { r.rig->CameraPresets = {r.Chase(kNear, kFar)}; });
    ASSERT_NEAR(r.vehicle().Size(), c.length, 1e-3f);
    ASSERT_TRUE(r.Bind());
    r.Frames(10);
    EXPECT_NEAR((r.holder->localPosition() - c.pose).magnitude(), 0, 1e-3f) << c.length;
    const Vector3 centre = r.vehicle().transform().TransformPoint(r.vehicle().Bounds().center);
    // The rig's root sits at the centre of the car's bounds, so the camera's distance from there
    // is the length of the pose vector.
    EXPECT_NEAR(Vector3::Distance(r.camera->transform().position(), centre), c.pose.magnitude(), 0.02f) << c.length;
  }
}

TEST(CameraController, FirstPersonSitsAtTheDriversSeat) {
  CameraRig r({.seat = true}, [](CameraRig& r) { r.rig->CameraPresets = {CameraRig::FirstPerson()}; });
  ASSERT_TRUE(r.Bind());
  r.Frames(30);
  EXPECT_NEAR(Vector3::Distance(r.camera->transform().position(), r.seat->position()), 0, 1e-3f);
  EXPECT_LT(engine::Quaternion::Angle(r.camera->transform().rotation(), r.seat->rotation()), 1.0f);
}

TEST(CameraController, WallBehindTheCarPullsTheCameraInButBodiesAndTriggersDoNot) {
  enum class Wall { Static, Body, Trigger };
  struct Case {
    Wall wall;
    bool pulledIn;
  } cases[] = {{Wall::Static, true}, {Wall::Body, false}, {Wall::Trigger, false}};
  for (const Case& c : cases) {
    engine::SceneObject* wall = nullptr;
    CameraRig r({}, [&](CameraRig& r) {
      // Equal near and far poses take the car's size out of the result. The wanted camera at z =
      // -7 lies behind the wall, so only an obstacle check can bring it forward.
      r.rig->CameraPresets = {r.Chase({0, 1.5f, -7}, {0, 1.5f, -7}, true)};
      wall = &r.scene().CreateObject("Wall");
      wall->transform().SetPosition({0, 2, -4.25f});  // front face at z = -4
      auto& box = wall->AddComponent<engine::BoxCollider>();
      box.size = {10, 4, 0.5f};
      box.isTrigger = c.wall == Wall::Trigger;
      if (c.wall == Wall::Body) {
        auto& body = wall->AddComponent<engine::RigidBody>();
        body.isKinematic = true;
      }
    });
    ASSERT_TRUE(r.Bind());
    r.Frames(20);
    const Vector3 camera = r.holder->position();
    if (c.pulledIn) {
      EXPECT_GT(camera.z, -4.0f) << "in front of the wall";
      // 0.1 m short of the wall along the probe from the rig root.
      const Vector3 root = r.object->transform().position();
      const Vector3 dir = (camera - root).normalized();
      // Length of the probe up to the plane z = -4. With the root at z = 0 the direction of (0,
      // 1.5, -7) has z = -0.978, which gives 4.09 m, and the camera then stops at about 3.99 m.
      const float toWall = (-4.0f - root.z) / dir.z;
      EXPECT_NEAR(Vector3::Distance(root, camera), toWall - r.rig->DistanceToObstacle, 2e-3f);
    } else {
      EXPECT_NEAR(r.holder->localPosition().z, -7.0f, 1e-3f) << static_cast<int>(c.wall);
    }
  }
}

TEST(CameraController, FieldOfViewFollowsSpeedAndIsGivenBack) {
  CameraRig r({.floor = false, .gravity = false}, [](CameraRig& r) { r.rig->CameraPresets = {r.Chase(kNear, kFar)}; });
  // Set before binding and different from the rig's own base value, so that giving it back can be
  // seen.
  r.camera->fieldOfView = 50;
  ASSERT_TRUE(r.Bind());
  r.car->body->SetVelocity({0, 0, 30});
  // More than two seconds, to let the smoothed field of view settle.
  r.Frames(120);
  ASSERT_NEAR(r.vehicle().CurrentSpeed(), 30, 0.5f);
  // A base of 60 degrees plus 0.3 for each m/s gives 69 degrees at 30 m/s.
  EXPECT_NEAR(r.camera->fieldOfView, 60 + 30 * 0.3f, 0.3f);
  r.rig->Uninitialize();
  EXPECT_EQ(r.camera->fieldOfView, 50) << "the field of view from before binding";
}

TEST(CameraController, CyclingSavesTheViewAndBindingRestoresIt) {
  const auto presets = [](CameraRig& r) {
    r.rig->CameraPresets = {r.Chase(kNear, kFar), r.Chase({0, 2, -6}, {0, 2, -6}), CameraRig::FirstPerson()};
  };
  CameraRig r({.seat = true}, presets, 1);
  ASSERT_TRUE(r.Bind());
  EXPECT_EQ(r.rig->ActivePresetIndex(), 1) << "restored from CameraIndex0";
  // No frame has run since binding, so a gliding camera would still be on its way.
  EXPECT_EQ(r.holder->localPosition(), Vector3(0, 2, -6)) << "a restored view is taken at once";

  // Starts from view 1 and includes the wrap from the last view back to the first.
  const int expected[] = {2, 0, 1, 2};
  for (int index : expected) {
    r.rig->SetNextCamera();
    EXPECT_EQ(r.rig->ActivePresetIndex(), index);
    EXPECT_EQ(r.store().GetInt("CameraIndex0", -1), index) << "saved at once";
  }

  // Without a seat anchor the first-person view is passed over.
  CameraRig noSeat({}, presets, 1);
  ASSERT_TRUE(noSeat.Bind());
  // From view 1 the next is the first-person view at 2, which needs a seat, so the step goes on
  // and wraps to 0. The index that is saved is the one reached, not the one skipped.
  noSeat.rig->SetNextCamera();
  EXPECT_EQ(noSeat.rig->ActivePresetIndex(), 0);
  EXPECT_EQ(noSeat.store().GetInt("CameraIndex0", -1), 0);
}

TEST(CameraController, ChangingViewGlidesTheCameraOver) {
  CameraRig r({}, [](CameraRig& r) {
    r.rig->CameraPresets = {r.Chase(kNear, kNear), r.Chase({0, 2, -8}, {0, 2, -8})};
  });
  ASSERT_TRUE(r.Bind());
  r.Frames(2);
  // Goes through the input component instead of calling the rig, which also shows that binding has
  // connected the two.
  r.look->ChangeView();  // the input's change-view request
  EXPECT_EQ(r.rig->ActivePresetIndex(), 1);
  EXPECT_TRUE(r.rig->InSoftMove());
  r.Frames(5);
  const float z = r.holder->localPosition().z;
  EXPECT_LT(z, -4.0f);
  EXPECT_GT(z, -8.0f) << "on the way, not there at once";
  r.Frames(300);
  EXPECT_FALSE(r.rig->InSoftMove());
  EXPECT_NEAR(r.holder->localPosition().z, -8.0f, 1e-3f);
}

TEST(CameraController, ManualPitchStaysWithinItsLimits) {
  struct Case {
    float deltaY, pitch;
  } cases[] = {{-100, 40}, {100, -15}, {-10, 10}};
  // Pitch runs against the mouse's y: -10 gives 10 degrees and passes unchanged, while 100 either
  // way is cut off at the limits of 40 and -15.
  for (const Case& c : cases) {
    CameraRig r({}, [](CameraRig& r) { r.rig->CameraPresets = {r.Chase(kNear, kFar)}; });
    ASSERT_TRUE(r.Bind());
    // Only presses the button without moving, so the next drag is measured from a known position.
    r.Drag({});
    r.Drag({30, c.deltaY});
    EXPECT_FLOAT_EQ(r.rig->TargetVerticalRotation(), c.pitch) << c.deltaY;
    EXPECT_FLOAT_EQ(r.rig->TargetHorizontalRotation(), 30);
  }
}

TEST(CameraController, ManualLookIsHeldOnlyWhileDriving) {
  CameraRig r({.floor = false, .gravity = false}, [](CameraRig& r) { r.rig->CameraPresets = {r.Chase(kNear, kFar)}; });
  ASSERT_TRUE(r.Bind());
  r.Drag({});
  r.Drag({30, 0});
  r.Release();
  r.Frames(400);  // 8 s standing still
  EXPECT_FLOAT_EQ(r.rig->TargetHorizontalRotation(), 30) << "the hold runs out only while the car moves";

  r.car->body->SetVelocity({0, 0, 10});
  // Stops half a second before the hold runs out; the next run of one second ends half a second
  // after it.
  r.car->Run(r.rig->DellayAfterMouseMove - 0.5f);
  EXPECT_FLOAT_EQ(r.rig->TargetHorizontalRotation(), 30);
  r.car->Run(1.0f);
  EXPECT_FLOAT_EQ(r.rig->TargetHorizontalRotation(), 0) << "airborne: the automatic view looks ahead";

  // A new drag starts from the default view, not from the automatic one.
  r.Drag({});
  EXPECT_FLOAT_EQ(r.rig->TargetHorizontalRotation(), 0);
  r.Drag({5, 0});
  EXPECT_FLOAT_EQ(r.rig->TargetHorizontalRotation(), 5);
}

TEST(CameraController, ReversingOnTheGroundLooksBack) {
  struct Case {
    bool firstPerson;
    float seatX;
    float yaw;
  } cases[] = {{false, -0.4f, 180}, {true, -0.4f, 180}, {true, 0.4f, -180}};
  // 180 and -180 degrees face the same way, but the sign tells which side the head turns. A seat
  // left of the centre turns through positive angles and one on the right through negative ones.
  for (const Case& c : cases) {
    CameraRig r({.seat = true}, [&](CameraRig& r) {
      r.rig->CameraPresets = {c.firstPerson ? CameraRig::FirstPerson() : r.Chase(kNear, kFar)};
    });
    r.seat->SetLocalPosition({c.seatX, 0.6f, 0.2f});
    ASSERT_TRUE(r.Bind());
    // Gives the car time to settle on its wheels, because looking back is expected only on the
    // ground.
    r.Frames(5);
    r.vehicle().SetCurrentGear(-1);
    r.car->body->SetVelocity({0, 0, -3});
    r.Frames(2);
    ASSERT_TRUE(r.vehicle().VehicleIsGrounded());
    EXPECT_FLOAT_EQ(r.rig->TargetHorizontalRotation(), c.yaw) << c.firstPerson << " " << c.seatX;
    if (c.firstPerson) {
      for (int i = 0; i < 300; ++i) {
        // Gear and velocity are set again before every frame, so that the car's own gearbox and
        // drag cannot end the reversing while the view is still turning.
        r.vehicle().SetCurrentGear(-1);
        r.car->body->SetVelocity({0, 0, -3});
        r.Frames(1);
      }
      // Limited to 170 deg, the yaw pivot shifted sideways by the full 0.15 m.
      EXPECT_NEAR(r.yaw->localPosition().x, 0.15f * (c.yaw / 180.0f), 0.01f);
      // The angle between two rotations has no sign, so the same 170 fits both sides; the side is
      // checked by the shift above.
      EXPECT_NEAR(engine::Quaternion::Angle(r.yaw->localRotation(), engine::Quaternion::Identity()), 170, 0.5f);
    }
  }
}

TEST(CameraController, CameraLagsWhenGainingSpeedAndClosesInWhenLosingIt) {
  CameraRig r({.floor = false, .gravity = false}, [](CameraRig& r) {
    // Equal poses keep the base distance at 4 m and the shake is off, so a change in z comes from
    // the acceleration alone.
    CameraPreset p = r.Chase(kNear, kNear);
    p.EnableGForceOffset = true;
    p.GForceLerp = 0.2f;
    p.EnableShake = false;
    r.rig->CameraPresets = {p};
  });
  ASSERT_TRUE(r.Bind());
  r.Frames(2);
  // Going from 0 to 5 m/s within one step of 0.02 s reads as 250 m/s², enough for a clear offset
  // after two frames.
  r.car->body->SetVelocity({0, 0, 5});
  r.Frames(2);
  EXPECT_LT(r.holder->localPosition().z, kNear.z - 0.5f) << "drops back";
  r.car->body->SetVelocity({0, 0, 0});
  r.Frames(2);
  EXPECT_GT(r.holder->localPosition().z, kNear.z + 0.5f) << "closes in";
  r.Frames(200);
  EXPECT_NEAR(r.holder->localPosition().z, kNear.z, 1e-3f) << "settles back";
}

TEST(CameraController, ShakeGrowsWithSpeedWithinItsRadius) {
  struct Case {
    float speed;
    bool shakes;
  } cases[] = {{10, false}, {70, true}};
  // One speed lies below the 15 m/s at which shaking begins and the other far above it.
  for (const Case& c : cases) {
    CameraRig r({.floor = false, .gravity = false},
                [](CameraRig& r) { r.rig->CameraPresets = {r.Chase(kNear, kNear)}; });
    ASSERT_TRUE(r.Bind());
    r.car->body->SetVelocity({0, 0, c.speed});
    float largest = 0;
    for (int i = 0; i < 300; ++i) {
      r.Frames(1);
      const Vector3 s = r.rig->CurrentShakeCameraPos();
      ASSERT_LE(std::abs(s.x), 0.08f + 1e-5f);
      ASSERT_LE(std::abs(s.y), 0.08f + 1e-5f);
      ASSERT_EQ(s.z, 0);
      // The largest swing is kept because the shake passes near zero at times, so a single sample
      // could miss it.
      largest = std::max(largest, std::max(std::abs(s.x), std::abs(s.y)));
    }
    if (c.shakes)
      EXPECT_GT(largest, 0.04f);
    else
      EXPECT_EQ(largest, 0) << "below 15 m/s the camera stays still";
  }
}

TEST(CameraController, ResetCarriesTheRigToTheCarAtOnce) {
  CameraRig r({}, [](CameraRig& r) { r.rig->CameraPresets = {r.Chase(kNear, kFar)}; });
  ASSERT_TRUE(r.Bind());
  r.Frames(10);
  // No frame runs between the reset and the check, so the rig has to move within the reset itself.
  // The centre is read afterwards because the reset may move the car.
  r.vehicle().ResetVehicle();
  const Vector3 centre = r.vehicle().transform().TransformPoint(r.vehicle().Bounds().center);
  EXPECT_NEAR(Vector3::Distance(r.object->transform().position(), centre), 0, 1e-4f);
}

TEST(CameraController, FollowsTheCarsDrawnPoseSoItGlidesAt60FramesOver50Steps) {
  CameraRig r({.floor = false, .gravity = false}, [](CameraRig& r) { r.rig->CameraPresets = {r.Chase(kNear, kFar)}; });
  ASSERT_TRUE(r.Bind());
  r.Frames(1);
  const Vector3 v = r.vehicle().transform().forward() * 20.0f;
  r.vehicle().RB()->SetVelocity(v);
  // Frames of 1/60 s do not line up with physics steps of 1/50 s. A rig that followed the raw body
  // would move 0.4 m in most frames and not at all in others, instead of an even 0.333 m.
  constexpr float kFrame = 1 / 60.0f;
  std::vector<Vector3> rig, drawnCar;
  struct Seen : engine::Component {
    std::function<void()> late;
    void OnLateFrame() override { late(); }
  };
  // Added after the rig, so it runs after the rig has moved in the same phase.
  r.scene().CreateObject("Probe").AddComponent<Seen>().late = [&] {
    rig.push_back(r.object->transform().position());
    drawnCar.push_back(r.vehicle().transform().TransformPoint(r.vehicle().Bounds().center));
  };
  // Calls the runtime directly, because the frame length here differs from the step length.
  for (int i = 0; i < 60; ++i) r.car->runtime.Frame(kFrame);
  ASSERT_EQ(rig.size(), 60u);
  // The first few frames are left out because they still contain the jump from rest to full speed.
  for (size_t i = 4; i < rig.size(); ++i) {
    // The allowance is one percent of a frame's travel, about 3 mm.
    EXPECT_NEAR((rig[i] - rig[i - 1] - v * kFrame).magnitude(), 0.0f, 0.01f * v.magnitude() * kFrame) << "frame " << i;
    EXPECT_NEAR(Vector3::Distance(rig[i], drawnCar[i]), 0.0f, 1e-3f) << "on the car as drawn, frame " << i;
  }
}

TEST(CameraController, SavedIndexOutOfRangeFallsBackToTheFirstView) {
  // With two views, 2 is the first index out of range and 7 lies well beyond it.
  for (int stored : {2, 7}) {
    CameraRig r(
        {},
        [](CameraRig& r) {
          r.rig->CameraPresets = {r.Chase(kNear, kFar), r.Chase(kFar, kFar)};
        },
        stored);
    engine::LogCapture cap;
    ASSERT_TRUE(r.Bind());
    EXPECT_EQ(r.rig->ActivePresetIndex(), 0);
    // Counting both levels together shows that the warning checked next is the only message.
    EXPECT_EQ(cap.Count(engine::LogLevel::Warning) + cap.Count(engine::LogLevel::Error), 1);
    EXPECT_TRUE(cap.Contains(engine::LogLevel::Warning, "CameraIndex0"));
    // The car is 4.2 m long, below the 5 m minimum, so the first view takes its near pose exactly.
    EXPECT_EQ(r.holder->localPosition(), kNear);
  }
}

TEST(CameraController, OnlyFirstPersonViewsOnACarWithoutSeatStopAfterOnePass) {
  // Neither view can be used without a seat, so a search that went on until it found a usable one
  // would never end.
  CameraRig r({}, [](CameraRig& r) { r.rig->CameraPresets = {CameraRig::FirstPerson(), CameraRig::FirstPerson()}; });
  engine::LogCapture cap;
  ASSERT_TRUE(r.Bind());
  EXPECT_EQ(cap.Count(engine::LogLevel::Error), 1);
  EXPECT_TRUE(cap.Contains(engine::LogLevel::Error, "FirstPersonCameraPos"));
  // A preset stays active even so, and the frames that follow have something to work with.
  ASSERT_NE(r.rig->ActivePreset(), nullptr);
  r.rig->SetNextCamera();
  r.Frames(5);
  EXPECT_EQ(cap.Count(engine::LogLevel::Error), 1) << "logged once";
  const Vector3 centre = r.vehicle().transform().TransformPoint(r.vehicle().Bounds().center);
  EXPECT_NEAR(Vector3::Distance(r.object->transform().position(), centre), 0, 1e-3f) << "follows the car's centre";
}

TEST(CameraController, UnboundRigHidesItselfAndBindingNothingFails) {
  CameraRig r({}, [](CameraRig& r) { r.rig->CameraPresets = {r.Chase(kNear, kFar)}; });
  // One frame without binding is enough for the rig to switch its object off.
  r.Frames(1);
  EXPECT_FALSE(r.object->activeSelf());
  engine::LogCapture cap;
  EXPECT_FALSE(r.rig->Initialize(nullptr));
  EXPECT_TRUE(cap.Contains(engine::LogLevel::Error, "Car is null"));
}

}  // namespace
}  // namespace game
