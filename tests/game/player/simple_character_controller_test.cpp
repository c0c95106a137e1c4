/*
 * Plays a character on foot beside a car: walking, looking around, getting in and getting out.
 * OnFoot builds the whole scene, and the tests drive it by stepping frames whose key changes
 * arrive through a scripted input source. Getting in switches the character object off and moves
 * the camera to the player's holder; getting out brings both back. The last tests use the same
 * scene to check the character's input component.
 */
#include "game/player/simple_character_controller.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "../vehicle/vehicle_rig.h"
#include "engine/core/log.h"
#include "engine/input/input.h"
#include "engine/input/input_source.h"
#include "engine/physics/box_collider.h"
#include "engine/physics/character_controller.h"
#include "engine/physics/physics_system.h"
#include "engine/physics/rigid_body.h"
#include "engine/render/camera.h"
#include "engine/render/mesh_filter.h"
#include "engine/render/mesh_renderer.h"
#include "engine/run/runtime.h"
#include "engine/scene/scene.h"
#include "game/player/character_input.h"
#include "game/player/mobile_button_custom.h"
#include "game/player/player_controller.h"
#include "game/vehicle/car_controller.h"

namespace game {
namespace {

using engine::KeyCode;
using engine::LogLevel;
using engine::Quaternion;
using engine::Vector3;

// Keys stand in for the axes, at full value from the first frame.
constexpr const char* kAxes = R"({"axes": [
  {"name": "Horizontal", "negativeButton": "a", "positiveButton": "d", "sensitivity": 1000, "gravity": 1000},
  {"name": "Vertical", "negativeButton": "s", "positiveButton": "w", "sensitivity": 1000, "gravity": 1000},
  {"name": "Mouse X", "negativeButton": "j", "positiveButton": "l", "sensitivity": 1000, "gravity": 1000},
  {"name": "Mouse Y", "negativeButton": "k", "positiveButton": "i", "sensitivity": 1000, "gravity": 1000}
]})";

// Feeds scripted input into the next poll. The callback runs once and is dropped, but a key it
// sets stays down until a later callback releases it, which is how one call can start a long walk.
struct Feed : engine::InputSource {
  std::function<void(engine::Input&)> next;
  void Poll(engine::Runtime&, engine::Input& in) override {
    if (next) next(in);
    next = nullptr;
  }
};

constexpr float kCarHalfWidth = 0.9f;
// kEyes is measured from the capsule's centre: standing on the floor, the centre is at 0.9 m and
// the eyes at 1.6 m.
constexpr float kRadius = 0.3f, kHeight = 1.8f, kEyes = 0.7f;

// A car standing at the origin facing +z, its cabin's steering wheel on the left; the character on
// the car's left at `distance` m from its side, looking at it; a player object with a camera holder.
struct OnFoot {
  // Without input the controls still exist in the scene but are not linked to the character. The
  // sign of steerWheelX places the wheel left (negative) or right of the car's centre line.
  explicit OnFoot(float distance = 1.5f, bool withInput = true, float steerWheelX = -0.35f) {
    rt.AddSystem(std::make_unique<engine::PhysicsSystem>());
    input = &rt.AddSystem(std::make_unique<engine::Input>());
    // A non-fatal check, since the fatal ones contain a return and can't be used in a constructor.
    EXPECT_TRUE(input->LoadAxes(kAxes));
    // The input system owns the source; this pointer is only borrowed to hand it callbacks.
    feed = &input->AddSource(std::make_unique<Feed>());
    engine::Scene& s = rt.activeScene();
    // Stays open until the constructor ends, so the objects below and the links between them are
    // all made inside one batch.
    engine::Scene::CreationBatch batch(s);
    engine::SceneObject& floor = s.CreateObject("Floor");
    // The floor is 1 m thick, so its top lies at y = 0.
    floor.transform().SetPosition({0, -0.5f, 0});
    floor.AddComponent<engine::BoxCollider>().size = {100, 1, 100};

    carObject = &s.CreateObject("Car");
    const Vector3 carSize{2 * kCarHalfWidth, 2.0f, 4.2f};
    // Half of the 2 m height, so the box rests on the floor. Its sides are at x = -0.9 and x =
    // 0.9.
    carObject->transform().SetPosition({0, 1.0f, 0});
    carObject->AddComponent<engine::BoxCollider>().size = carSize;
    carObject->AddComponent<engine::MeshFilter>().mesh = test::BoxMesh(carSize);
    carObject->AddComponent<engine::MeshRenderer>();
    // Kinematic, so neither gravity nor the character can move the car, and the tests can rely on
    // fixed positions.
    carObject->AddComponent<engine::RigidBody>().isKinematic = true;
    car = &carObject->AddComponent<CarController>();
    car->Gearbox.GearsRatio = {3.0f};
    engine::SceneObject& com = s.CreateObject("COM", &carObject->transform());
    car->COM = &com.transform();
    engine::SceneObject& steer = s.CreateObject("SteerWheel", &carObject->transform());
    steer.transform().SetLocalPosition({steerWheelX, 0.2f, 0.4f});
    car->SteerWheel = &steer.transform();

    engine::SceneObject& playerObject = s.CreateObject("Player");
    player = &playerObject.AddComponent<PlayerController>();
    rig = &s.CreateObject("CameraHolder", &playerObject.transform()).transform();

    engine::SceneObject& cameraObject = s.CreateObject("MainCamera");
    cameraObject.SetTag("MainCamera");
    camera = &cameraObject.AddComponent<engine::Camera>();

    characterObject = &s.CreateObject("Character");
    // At 1.5 m the character's centre is at x = -2.4 and y = 0.9, with the capsule's foot on the
    // floor. The quarter turn about the vertical axis points its forward axis at +x, towards the
    // car.
    characterObject->transform().SetPositionAndRotation({-(kCarHalfWidth + distance), kHeight * 0.5f, 0},
                                                        Quaternion::AngleAxis(90.0f, Vector3::Up()));
    auto& cc = characterObject->AddComponent<engine::CharacterController>();
    cc.radius = kRadius;
    cc.height = kHeight;
    engine::SceneObject& eyes = s.CreateObject("Eyes", &characterObject->transform());
    eyes.transform().SetLocalPosition({0, kEyes, 0});
    controls = &s.CreateObject("Controls").AddComponent<CharacterInput>();
    character = &characterObject->AddComponent<SimpleCharacterController>();
    character->CameraParent = &eyes.transform();
    character->CameraParentInCar = rig;
    if (withInput) character->Input = controls;
  }
  // Steps one frame with the given input change. Called without one, it leaves held keys as they
  // are.
  void Frame(std::function<void(engine::Input&)> f = nullptr) {
    feed->next = std::move(f);
    rt.Frame(1 / 60.0f);
  }
  // Takes two frames, down in the first and up in the second, so the key is free again for another
  // press.
  void Press(KeyCode key) {
    Frame([key](engine::Input& in) { in.SetKey(key, true); });
    Frame([key](engine::Input& in) { in.SetKey(key, false); });
  }

  engine::LogCapture log;
  engine::Runtime rt;
  engine::Input* input = nullptr;
  Feed* feed = nullptr;
  engine::SceneObject* carObject = nullptr;
  CarController* car = nullptr;
  PlayerController* player = nullptr;
  engine::Transform* rig = nullptr;
  engine::Camera* camera = nullptr;
  engine::SceneObject* characterObject = nullptr;
  CharacterInput* controls = nullptr;
  SimpleCharacterController* character = nullptr;
};

TEST(SimpleCharacterController, FullForwardInputWalksAtMaxSpeedAlongItsForwardAxis) {
  // The walk goes from x = -6.9 to about -1.9. The capsule's front then reaches -1.6, still short
  // of the car's side at -0.9, so nothing blocks it.
  OnFoot f(6.0f);                          // room to walk
  for (int i = 0; i < 30; ++i) f.Frame();  // standing on the floor
  const Vector3 start = f.characterObject->transform().position();
  f.Frame([](engine::Input& in) { in.SetKey(KeyCode::W, true); });
  // With the frame that pressed the key this makes 60 frames, one second, so the distance walked
  // equals the speed.
  for (int i = 0; i < 59; ++i) f.Frame();
  const Vector3 d = f.characterObject->transform().position() - start;
  EXPECT_NEAR(d.x, 5.0f, 0.3f) << "5 m in a second along its forward axis (+x)";
  EXPECT_NEAR(d.z, 0.0f, 0.02f);
  EXPECT_NEAR(d.y, 0.0f, 0.02f);
}

TEST(SimpleCharacterController, CameraPitchStaysWithin45DegreesEitherWay) {
  OnFoot f;
  f.Frame();
  EXPECT_EQ(f.camera->transform().parent(), f.character->CameraParent.get()) << "the camera is at the eyes";
  f.Frame([](engine::Input& in) { in.SetKey(KeyCode::I, true); });  // look up, 1 deg a frame
  // Looking up lowers the angle, and 80 frames at one degree each go well past the limit. Checking
  // in each frame also catches a brief overshoot that is corrected afterwards.
  for (int i = 0; i < 80; ++i) {
    f.Frame();
    ASSERT_GE(f.character->CameraVerticlaAngle(), -45.0f);
  }
  EXPECT_EQ(f.character->CameraVerticlaAngle(), -45.0f);
  f.Frame([](engine::Input& in) {
    in.SetKey(KeyCode::I, false);
    in.SetKey(KeyCode::K, true);
  });
  // From -45 to 45 takes 90 frames at one degree each, so 120 are enough to press against the
  // other limit.
  for (int i = 0; i < 120; ++i) f.Frame();
  EXPECT_EQ(f.character->CameraVerticlaAngle(), 45.0f);
}

TEST(SimpleCharacterController, EntersTheCarInFrontWithinReachOnly) {
  struct Case {
    float distance;  // m from the camera to the car's side
    bool enters;
  };
  // The camera sits above the character's centre, so these are also its distances to the car's
  // side. The two cases put the reach somewhere between 1.5 m and 2.5 m.
  for (const Case c : {Case{1.5f, true}, Case{2.5f, false}}) {
    SCOPED_TRACE(c.distance);
    OnFoot f(c.distance);
    for (int i = 0; i < 5; ++i) f.Frame();
    f.Press(KeyCode::F);
    EXPECT_EQ(f.characterObject->activeSelf(), !c.enters);
    EXPECT_EQ(f.player->CanExitFromCar(), c.enters);
    EXPECT_EQ(f.camera->transform().parent(), c.enters ? f.rig : f.character->CameraParent.get());
    EXPECT_EQ(f.car->IsPlayerVehicle, c.enters);
  }
}

// Leaving a car whose steering wheel sits left of its centre line puts the character on its left,
// half the car's width plus the capsule's radius out, upright and facing along the car.
TEST(SimpleCharacterController, LeavingPutsTheCharacterOnTheSteeringWheelSide) {
  struct Case {
    float steerWheelX;
    float side;  // -1 left, +1 right
  };
  for (const Case c : {Case{-0.35f, -1.0f}, Case{0.35f, 1.0f}}) {
    SCOPED_TRACE(c.steerWheelX);
    // The character gets in from the car's left in both cases, so coming out on the right in the
    // second shows that the wheel decides the side, not the place of entry.
    OnFoot f(1.5f, true, c.steerWheelX);
    for (int i = 0; i < 5; ++i) f.Frame();
    f.Press(KeyCode::F);
    // Without a successful entry, the checks on leaving would only look at a character that never
    // moved.
    ASSERT_FALSE(f.characterObject->activeSelf());
    f.player->ExitFromCar();
    EXPECT_TRUE(f.characterObject->activeSelf());
    const Vector3 p = f.characterObject->transform().position();
    // The offset is 0.9 + 0.3 = 1.2, so x is -1.2 for a wheel on the left and 1.2 for one on the
    // right.
    EXPECT_NEAR(p.x, c.side * (kCarHalfWidth + kRadius), 1e-3f);
    EXPECT_NEAR(p.y, 1.0f + kHeight * 0.5f, 1e-3f) << "the car's origin plus half the capsule";
    EXPECT_NEAR(p.z, 0.0f, 1e-3f);
    // The character faced +x when it got in, so a forward axis along +z shows that leaving turned
    // it.
    EXPECT_NEAR(f.characterObject->transform().forward().z, 1.0f, 1e-4f) << "facing along the car";
    EXPECT_NEAR(f.characterObject->transform().up().y, 1.0f, 1e-4f);
    EXPECT_EQ(f.camera->transform().parent(), f.character->CameraParent.get()) << "the camera is back at the eyes";
    // Once out, leaving again (the player object unbinds once) does not move the character.
    f.player->ExitFromCar();
    EXPECT_NEAR(f.characterObject->transform().position().x, c.side * (kCarHalfWidth + kRadius), 1e-3f);
  }
}

TEST(SimpleCharacterController, WithoutInputSaysSoOnceAndListensToNothing) {
  OnFoot f(1.5f, false);
  for (int i = 0; i < 5; ++i) f.Frame();
  const std::vector<std::string> errors = f.log.Texts(LogLevel::Error);
  // Several frames have run by now, so a count of one also rules out repeating the message each
  // frame.
  EXPECT_EQ(std::count(errors.begin(), errors.end(), "Input for CharacterController is null"), 1);
  EXPECT_EQ(f.controls->OnEntrerInCar.Count(), 0u) << "nothing subscribed";
  // At 1.5 m the car is within reach, so only the missing link to the controls keeps the character
  // out.
  f.Press(KeyCode::F);
  EXPECT_TRUE(f.characterObject->activeSelf()) << "no controls, no entering";
}

// The on-screen button raises the request to whoever listens when it is pressed, including a
// listener that came after the controls started.
TEST(CharacterInput, EnterButtonReachesListenersAddedLater) {
  OnFoot f(1.5f);
  auto& button = f.rt.activeScene().CreateObject("EnterButton").AddComponent<ButtonCustom>();
  f.controls->EntrerInCarBtn = &button;
  // Lets the controls run with the button assigned before the late listener subscribes.
  f.Frame();
  int late = 0;
  f.controls->OnEntrerInCar.Subscribe([&] { ++late; });
  // No frame follows, so both listeners must have been called by the time the click returns.
  button.onClick.SafeInvoke();
  EXPECT_EQ(late, 1);
  EXPECT_FALSE(f.characterObject->activeSelf()) << "the character got in too";
}

TEST(CharacterInput, AFingerOnTheScreenSilencesTheMouseLook) {
  OnFoot f;
  f.Frame([](engine::Input& in) { in.SetKey(KeyCode::L, true); });
  EXPECT_EQ(f.controls->ViewInput().x, 1.0f) << "look right";
  // The L key is still held here, so the zero comes from the touch and not from a released key.
  f.Frame([](engine::Input& in) { in.BeginTouch(0, {100, 100}); });
  EXPECT_EQ(f.controls->ViewInput().x, 0.0f) << "a touch off the look stick";
}

}  // namespace
}  // namespace game
