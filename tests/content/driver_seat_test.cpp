// The driver in the player's car of the career scene: five characters in the seat, the garage's one
// shown and riding along; a hard crash throws it out as a rag-doll that flies like a thrown body.
//   crumple --headless --scene career --level 0
#include "content/player/driver_seat.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "content/content.h"
#include "content/scenes/career.h"
#include "engine/input/input.h"
#include "engine/physics/box_collider.h"
#include "engine/physics/physics_system.h"
#include "engine/physics/rigid_body.h"
#include "engine/render/render_system.h"
#include "engine/run/runtime.h"
#include "engine/scene/scene.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/transform.h"
#include "engine/tween/tween_system.h"
#include "game/flow/player_data.h"
#include "game/player/game_controller.h"
#include "game/stunts/car_character_controller.h"
#include "game/stunts/driver_ejector.h"
#include "game/stunts/ragdoll_off_on.h"
#include "game/vehicle/car_controller.h"

namespace content {
namespace {

// Runs the career scene in a real runtime and follows the driver from the animated seat to the
// thrown rag-doll and its removal. Each test builds its own Seated, whose constructor adds the
// systems, stores the chosen character and loads the scene, so no game state passes from one test
// to the next. The tests then step time with Seconds, set the car's speed through its rigid body
// or call Eject directly, and read the outcome through Driver and CentreOfMass. Both of those go
// through the ejector, so they need a scene in which the car and its ejector were found.
constexpr float kDt = 1 / 60.0f;
constexpr float kG = 9.81f;

// The runtime is a member and owns the scene, so car and ejector are plain pointers that stay
// usable only while that scene is loaded.
struct Seated {
  engine::Runtime rt;
  game::CarController* car = nullptr;
  game::DriverEjector* ejector = nullptr;

  Seated() {
    engine::Input& input = rt.AddSystem(std::make_unique<engine::Input>());
    std::ifstream axes(std::filesystem::path(ContentDir()) / "input" / "axes.json");
    std::stringstream text;
    text << axes.rdbuf();
    input.LoadAxes(text.str());
    rt.AddSystem(std::make_unique<engine::PhysicsSystem>());
    rt.AddSystem(std::make_unique<engine::TweenSystem>());
    rt.AddSystem(std::make_unique<engine::RenderSystem>());
    Register(rt);
    // The choice has to be in the store before the scene loads, because the seat shows the
    // character stored there. The first test expects this 3 to come back as Characters[3].
    game::Write(rt.store(), game::keys::kChrId, 3);
    EXPECT_TRUE(rt.LoadScene(CareerLayout::kName));
    rt.Frame(kDt);
    car = game::GameController::Instance(rt)->PlayerCar1();
    ejector = car ? car->GetComponent<game::DriverEjector>() : nullptr;
  }
  void Seconds(float s) {
    // Counts frames, not elapsed game time, and the cast drops any fraction of a frame: 3.2 s is
    // 192 frames, 0.3 s is 18.
    for (int i = 0, n = static_cast<int>(s / kDt); i < n; ++i) rt.Frame(kDt);
  }
  game::RagdollOffOn* Driver() {
    // A seated driver is found through the seat. Once the seat has none, the ejector's rag-doll is
    // used instead, so the tests can make the same call before and after a throw.
    engine::SceneObject* d = ejector->Seat->Driver();
    return d ? d->GetComponent<game::RagdollOffOn>() : ejector->Ragdoll()->GetComponent<game::RagdollOffOn>();
  }
  // The rag-doll's centre of mass (world m) and its mass-weighted velocity (m/s).
  std::pair<engine::Vector3, engine::Vector3> CentreOfMass() {
    engine::Vector3 at, v;
    float mass = 0;
    for (const auto& b : Driver()->rigRigidbodies()) {
      // Each part counts by its mass: 30 kg at y = 1 and 10 kg at y = 2 give (30 + 20) / 40 =
      // 1.25. The division at the end needs at least one body with mass.
      at += b->transform().position() * b->mass;
      v += b->velocity() * b->mass;
      mass += b->mass;
    }
    return {at / mass, v / mass};
  }
};

TEST(DriverSeat, TheGarageCharacterRidesInTheSeatAnimated) {
  Seated s;
  ASSERT_NE(s.ejector, nullptr);
  game::CarCharacterController* seat = s.ejector->Seat.get();
  ASSERT_NE(seat, nullptr);
  ASSERT_EQ(seat->Characters.size(), 5u);
  EXPECT_EQ(seat->Driver(), seat->Characters[3].get()) << "character 3 sits at child 3";
  s.Seconds(1);
  game::RagdollOffOn* driver = s.Driver();
  EXPECT_FALSE(driver->IsRagdoll());
  // In the seat the animation moves the bones, so the bodies must be kinematic and the colliders
  // off. Otherwise the parts would fall or press against the car that encloses them.
  for (const auto& b : driver->rigRigidbodies()) EXPECT_TRUE(b->isKinematic);
  for (const auto& c : driver->rigColliders()) EXPECT_FALSE(c->enabled());
  EXPECT_TRUE(s.car->VehicleIsGrounded());
  EXPECT_LT(s.car->CurrentSpeed(), 0.5f) << "the driver adds nothing that pushes the car";
}

TEST(DriverSeat, AHardCrashThrowsTheDriverOutAndAGentleOneDoesNot) {
  struct Case {
    float speed;  // m/s into what stands 10 m ahead
    bool cone;    // a 4 kg cone instead of a wall
    bool ejected;
  };
  // The cases differ in one thing at a time: the slow wall shows that a hit alone is not enough,
  // the fast cone that speed alone is not enough, and only the fast wall throws the driver.
  for (const Case& c : {Case{6, false, false}, Case{24, false, true}, Case{24, true, false}}) {
    SCOPED_TRACE(c.speed);
    SCOPED_TRACE(c.cone ? "cone" : "wall");
    Seated s;
    s.Seconds(3.2f);  // past the intro
    const engine::Vector3 at = s.car->transform().position();
    engine::SceneObject& obstacle = s.rt.activeScene().CreateObject(c.cone ? "Cone" : "Wall");
    if (c.cone) {
      obstacle.transform().SetPosition(at + engine::Vector3(0, 0.4f, 10));
      obstacle.AddComponent<engine::BoxCollider>().size = {0.5f, 0.7f, 0.5f};
      obstacle.AddComponent<engine::RigidBody>().mass = 4;
    } else {
      obstacle.transform().SetPosition(at + engine::Vector3(0, 1, 10));
      // Unlike the cone, the wall gets no RigidBody, so the car cannot push it away and has to
      // take the whole impact.
      obstacle.AddComponent<engine::BoxCollider>().size = {10, 2, 1};
    }
    // The obstacle lies 10 m along +z, so that is the way the car is sent. At a steady 24 m/s it
    // arrives after about 0.4 s, at 6 m/s after about 1.7 s, both well inside the 3 s run.
    s.car->RB()->SetVelocity({0, 0, c.speed});
    s.Seconds(3);
    EXPECT_EQ(s.ejector->Ejected(), c.ejected);
    game::RagdollOffOn* driver = s.Driver();
    EXPECT_EQ(driver->IsRagdoll(), c.ejected);
    if (!c.ejected) continue;
    EXPECT_EQ(driver->transform().parent(), nullptr) << "out of the car";
    // Landed, in one piece: every part near the pelvis, none under the ground.
    const engine::Vector3 pelvis = driver->rigRigidbodies()[0]->transform().position();
    for (const auto& b : driver->rigRigidbodies()) {
      EXPECT_LT((b->transform().position() - pelvis).magnitude(), 1.2f) << b->object().name();
      EXPECT_GT(b->transform().position().y, -0.05f) << b->object().name();
    }
  }
}

TEST(DriverSeat, AThrownDriverFliesLikeAThrownBody) {
  Seated s;
  s.Seconds(3.2f);
  s.car->RB()->SetVelocity({0, 0, 15});
  s.rt.Frame(kDt);
  // Ejecting by hand, with no crash, keeps the launch speed known: the car's 15 m/s forward plus
  // the upward throw.
  s.ejector->Eject();
  ASSERT_TRUE(s.ejector->Ejected());
  s.rt.Frame(kDt);  // the parts are in the world, simulated
  const auto [start, v0] = s.CentreOfMass();
  EXPECT_NEAR(v0.z, 15, 0.6f) << "the speed the car had";
  EXPECT_GT(v0.y, 2.0f) << "and thrown upwards";
  // Joint forces are internal: the centre of mass follows the parabola until something is hit.
  const double t0 = s.rt.time().timeAsDouble();
  s.Seconds(0.3f);
  // The time comes from the game's own clock, so the parabola uses what the simulation really
  // advanced and not an assumed 0.3 s.
  const float t = static_cast<float>(s.rt.time().timeAsDouble() - t0);
  const auto [now, v] = s.CentreOfMass();
  // Over 0.3 s gravity alone accounts for about 0.44 m, so a tolerance of 0.05 m still tells a
  // falling body from one that floats.
  EXPECT_NEAR(now.y, start.y + v0.y * t - 0.5f * kG * t * t, 0.05f);
  EXPECT_NEAR(now.z, start.z + v0.z * t, 0.1f);
  EXPECT_NEAR(v.y, v0.y - kG * t, 0.2f);
}

TEST(DriverSeat, ADriverThrownOffTheWorldIsRemovedOnceFarBelow) {
  Seated s;
  s.Seconds(3.2f);
  s.ejector->Eject();
  s.rt.Frame(kDt);
  // The Ref turns false once its object is destroyed, so it can be tested after the removal, when
  // a plain pointer would dangle.
  const engine::Ref<engine::SceneObject> thrown = s.ejector->Ragdoll();
  ASSERT_TRUE(thrown);
  s.Seconds(1);
  EXPECT_TRUE(thrown) << "lying on the meadow";
  // All parts move down by the same 150 m, which leaves their distances unchanged and the joints
  // unstrained. Moving a single part would tear at the rest.
  for (const auto& b : s.Driver()->rigRigidbodies())
    b->SetPosition(b->transform().position() - engine::Vector3(0, 150, 0));
  s.Seconds(0.1f);
  EXPECT_FALSE(thrown);
}

}  // namespace
}  // namespace content
