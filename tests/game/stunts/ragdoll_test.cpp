// The driver's seat and the rag-doll model: which seat child the garage choice shows, the animated
// and rag-doll states of a model, and the scene's registry of rag-dolls.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/core/log.h"
#include "engine/physics/box_collider.h"
#include "engine/physics/physics_system.h"
#include "engine/physics/rigid_body.h"
#include "engine/render/animator.h"
#include "engine/run/runtime.h"
#include "engine/scene/scene.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/transform.h"
#include "game/flow/player_data.h"
#include "game/stunts/car_character_controller.h"
#include "game/stunts/ragdoll_controller.h"
#include "game/stunts/ragdoll_off_on.h"

namespace game {
namespace {

// Frame length in seconds, which turns the frame counts below into times: 25 frames are 0.5 s.
constexpr float kDt = 0.02f;

// The stored choice is not the child index: 0 shows child 1, 1 shows child 2 and 2 shows child 0,
// while 3 and 4 show the child of the same number. Values outside 0 to 4 show none of the five. An
// absent key reads as 0, so the case 99 shows child 1 and logs "0 Acildi".
TEST(CarCharacterController, TheGarageChoiceShowsItsSeatChild) {
  struct Case {
    int chrId;  // 99: absent
    int shown;  // seat child, -1: none
  };
  const Case cases[] = {{99, 1}, {0, 1}, {1, 2}, {2, 0}, {3, 3}, {4, 4}, {5, -1}, {-1, -1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.chrId);
    // A new runtime for each case keeps the stored choice of one case out of the next, which the
    // absent case depends on.
    engine::Runtime rt;
    if (c.chrId != 99) Write(rt.store(), keys::kChrId, c.chrId);
    engine::SceneObject& seat = rt.activeScene().CreateObject("Seat");
    for (int i = 0; i < 6; ++i) rt.activeScene().CreateObject("Character" + std::to_string(i), &seat.transform());
    auto& controller = seat.AddComponent<CarCharacterController>();
    // Opened after the component is added, so the message must come from the frame below.
    engine::LogCapture log;
    rt.Frame(kDt);
    ASSERT_EQ(controller.Characters.size(), 5u) << "the first five children";
    for (int i = 0; i < 5; ++i)
      EXPECT_EQ(seat.transform().children()[static_cast<size_t>(i)]->object().activeSelf(), i == c.shown) << i;
    EXPECT_TRUE(seat.transform().children()[5]->object().activeSelf()) << "a sixth child is not a character";
    EXPECT_TRUE(log.Contains(engine::LogLevel::Info, std::to_string(c.chrId == 99 ? 0 : c.chrId) + " Acildi"));
  }
}

TEST(CarCharacterController, ASeatWithFewerThanFiveCharactersShowsNoDriverWithOneError) {
  engine::Runtime rt;
  Write(rt.store(), keys::kChrId, 0);
  engine::SceneObject& seat = rt.activeScene().CreateObject("Seat");
  // Choice 0 would show child 1, which does exist among these three. All three still end up
  // inactive, so a short seat is refused as a whole and not just when the chosen child is lacking.
  for (int i = 0; i < 3; ++i) rt.activeScene().CreateObject("Character" + std::to_string(i), &seat.transform());
  auto& controller = seat.AddComponent<CarCharacterController>();
  engine::LogCapture log;
  rt.Frame(kDt);
  EXPECT_EQ(log.Count(engine::LogLevel::Error), 1);
  EXPECT_EQ(controller.Driver(), nullptr);
  for (auto* child : seat.transform().children()) EXPECT_FALSE(child->object().activeSelf());
}

// A model of three parts, each with a collider and a body, and an animator on the root.
struct Model {
  Model() {
    rt.AddSystem(std::make_unique<engine::PhysicsSystem>());
    engine::SceneObject& root = rt.activeScene().CreateObject("Driver");
    root.SetTag(RagdollOffOn::kTag);
    animator = &root.AddComponent<engine::Animator>();
    for (int i = 0; i < 3; ++i) {
      engine::SceneObject& part = rt.activeScene().CreateObject("Part", &root.transform());
      // The parts hang at heights 2, 3 and 4. Boxes of 0.3 leave wide gaps, so the parts do not
      // disturb each other's fall.
      part.transform().SetLocalPosition({0, 2.0f + static_cast<float>(i), 0});
      part.AddComponent<engine::BoxCollider>().size = {0.3f, 0.3f, 0.3f};
      part.AddComponent<engine::RigidBody>().mass = 5;
    }
    // Added last, so the parts and the animator are in place whenever it gathers them.
    model = &root.AddComponent<RagdollOffOn>();
  }
  bool All(bool colliderOn, bool kinematic) const {
    // The counts come first because the loops pass on empty lists; without them a model that
    // gathered no parts would satisfy both states.
    bool all = model->rigColliders().size() == 3 && model->rigRigidbodies().size() == 3;
    for (const auto& c : model->rigColliders()) all = all && c->enabled() == colliderOn;
    for (const auto& b : model->rigRigidbodies()) all = all && b->isKinematic == kinematic;
    return all;
  }
  engine::Runtime rt;
  engine::Animator* animator = nullptr;
  RagdollOffOn* model = nullptr;
};

TEST(RagdollOffOn, StartsAnimatedAndOnceSwitchedStaysARagdollThatFalls) {
  Model m;
  m.rt.Frame(kDt);
  EXPECT_TRUE(m.All(/*colliderOn=*/false, /*kinematic=*/true)) << "animated: rides along, touches nothing";
  // Baseline for the next 25 frames: in 0.5 s a free body would drop about 1.2, so an unchanged
  // height shows the parts are held.
  const float y = m.model->rigRigidbodies()[0]->transform().position().y;
  for (int i = 0; i < 25; ++i) m.rt.Frame(kDt);
  EXPECT_FLOAT_EQ(m.model->rigRigidbodies()[0]->transform().position().y, y) << "kinematic parts do not fall";

  // The switch is a plain flag that a frame picks up, so one has to run before the state is
  // checked.
  m.model->RagdollStart = true;
  m.rt.Frame(kDt);
  EXPECT_TRUE(m.model->IsRagdoll());
  EXPECT_TRUE(m.All(true, false));
  EXPECT_FALSE(m.animator->enabled());
  // Free fall: 0.5 s under g drops a part g t^2 / 2 (the step's integration adds a little).
  const float y0 = m.model->rigRigidbodies()[0]->transform().position().y;
  for (int i = 0; i < 25; ++i) m.rt.Frame(kDt);
  const float drop = y0 - m.model->rigRigidbodies()[0]->transform().position().y;
  // 0.5 × 9.81 × 0.5² is 1.226. If each step moves a body by its already updated velocity, 25
  // steps give 325 × 9.81 × 0.0004 = 1.275, which is 0.049 more. The tolerance leaves little room
  // beyond that, so a change of kDt or of the frame count needs a new one.
  EXPECT_NEAR(drop, 0.5f * 9.81f * 0.25f, 0.05f);
  // Nothing switches it back while the flag stays on.
  for (const auto& b : m.model->rigRigidbodies()) b->isKinematic = true;
  // With the flag still on, this frame applies the rag-doll state again and undoes the kinematic
  // flags set by hand above.
  m.rt.Frame(kDt);
  EXPECT_TRUE(m.All(true, false));
}

TEST(RagdollController, ListsTheTaggedObjectsHalfASecondAfterItsFirstFrame) {
  Model m;
  // Has the tag but no RagdollOffOn, so the registry must go by the tag alone. With the model's
  // root that makes two entries.
  m.rt.activeScene().CreateObject("Second").SetTag(RagdollOffOn::kTag);
  m.rt.activeScene().CreateObject("Untagged");
  auto& registry = m.rt.activeScene().CreateObject("Registry").AddComponent<RagdollController>();
  // The instance can be found as soon as the component is added, before a frame has run; its list
  // is filled later.
  EXPECT_EQ(RagdollController::Instance(m.rt), &registry);
  m.rt.Frame(kDt);
  for (int i = 0; i < 20; ++i) m.rt.Frame(kDt);  // 0.42 s
  EXPECT_TRUE(registry.RagdollObjects.empty());
  for (int i = 0; i < 10; ++i) m.rt.Frame(kDt);  // 0.62 s
  EXPECT_EQ(registry.RagdollObjects.size(), 2u);
}

}  // namespace
}  // namespace game
