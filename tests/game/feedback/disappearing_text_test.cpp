/*
 * Checks that DisappearingText fades a hint after a trigger event and then removes it. HintWorld
 * drops a ball through a trigger zone in a small physics scene, and the tests step it frame by
 * frame until the fade begins. From there they follow the text's alpha, which must fall linearly
 * to zero, and call for a second fade to see that the first one carries on.
 */
#include "game/feedback/disappearing_text.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

#include "engine/physics/box_collider.h"
#include "engine/physics/physics_system.h"
#include "engine/physics/rigid_body.h"
#include "engine/physics/sphere_collider.h"
#include "engine/run/runtime.h"
#include "engine/scene/scene.h"
#include "engine/ui/canvas.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"

namespace game {
namespace {

// Every frame advances by this much, so step counts convert directly to time: 50 steps are one
// second.
constexpr float kStep = 0.02f;

// A trigger zone with a world-space hint over it, and a ball dropped through the zone.
struct HintWorld {
  explicit HintWorld(DisappearAction action) {
    // The ball's fall and the trigger events both depend on the physics system, so it goes in
    // before the scene is filled.
    rt.AddSystem(std::make_unique<engine::PhysicsSystem>());
    engine::Scene& s = rt.activeScene();
    engine::Scene::CreationBatch batch(s);
    engine::SceneObject& zone = s.CreateObject("Zone");
    zone.transform().SetPosition({0, 5, 0});
    auto& box = zone.AddComponent<engine::BoxCollider>();
    box.size = {4, 1, 4};
    box.isTrigger = true;
    engine::SceneObject& label = s.CreateObject("Hint", &zone.transform());
    label.AddComponent<engine::Canvas>().renderMode = engine::CanvasRenderMode::kWorldSpace;
    label.AddComponent<engine::RectTransform>();
    text = &label.AddComponent<engine::Text>();
    text->text = "Jump!";
    hint = &zone.AddComponent<DisappearingText>();
    hint->Text = text;
    hint->Action = action;
    engine::SceneObject& ball = s.CreateObject("Ball");
    ball.transform().SetPosition({0, 6, 0});
    ball.AddComponent<engine::SphereCollider>().radius = 0.25f;
    ball.AddComponent<engine::RigidBody>();
  }
  // Steps until the fade has begun; the step count, or -1 when it never does.
  int StepsUntilFading(int limit) {
    for (int i = 1; i <= limit; ++i) {
      rt.Frame(kStep);
      if (hint->IsDisappearing()) return i;
    }
    return -1;
  }

  engine::Runtime rt;
  DisappearingText* hint = nullptr;
  engine::Text* text = nullptr;
};

TEST(DisappearingText, FadesFromTheTriggerEventItIsSetFor) {
  // The ball falls from 6 m: its bottom reaches the zone's top (5.5 m) after ~0.23 s and leaves its
  // underside (4.5 m) after ~0.5 s.
  const struct {
    // Entering takes a fall of 0.25 m, about 0.23 s or 11 steps at normal gravity, inside the 8 to
    // 16 allowed.
    DisappearAction action;
    int earliest, latest;  // steps
  } cases[] = {{DisappearAction::WhenEntered, 8, 16}, {DisappearAction::WhenLeft, 22, 32}};
  for (const auto& c : cases) {
    HintWorld w(c.action);
    const int started = w.StepsUntilFading(100);
    EXPECT_GE(started, c.earliest) << static_cast<int>(c.action);
    EXPECT_LE(started, c.latest) << static_cast<int>(c.action);
  }
}

TEST(DisappearingText, FadesOutOverItsTimeThenIsRemoved) {
  HintWorld w(DisappearAction::WhenEntered);
  ASSERT_GT(w.StepsUntilFading(100), 0);
  // The text is destroyed during the loop, so it is watched through a Ref that turns false, not
  // through the raw pointer.
  engine::Ref<engine::Text> text = w.text;
  float previous = text->color.a;
  EXPECT_LT(previous, 1.0f);
  // One step of a 3 s fade leaves 1 - 0.02 / 3, about 0.993.
  EXPECT_GT(previous, 0.98f);
  int frames = 0;
  // The limit of 400 frames, 8 s, ends the loop if the text is never removed; a 3 s fade needs
  // about 150.
  while (text && frames < 400) {
    const float alpha = text->color.a;
    EXPECT_LE(alpha, previous) << "frame " << frames;
    // Linear in time: alpha = time left / DisappearTime.
    EXPECT_NEAR(alpha, std::max(0.0f, 1.0f - (frames + 1) * kStep / w.hint->DisappearTime), 1e-3f)
        << "frame " << frames;
    previous = alpha;
    w.rt.Frame(kStep);
    ++frames;
  }
  EXPECT_FALSE(text) << "the hint outlived its fade";
  EXPECT_NEAR(frames * kStep, 3.0f, 2 * kStep);
  // Holds the last alpha seen while the text still existed, so the hint must spend a frame at zero
  // before it is removed.
  EXPECT_EQ(previous, 0.0f) << "fully transparent before it goes";
}

TEST(DisappearingText, ASecondTriggerEventDuringTheFadeIsIgnored) {
  HintWorld w(DisappearAction::WhenEntered);
  ASSERT_GT(w.StepsUntilFading(100), 0);
  for (int i = 0; i < 50; ++i) w.rt.Frame(kStep);  // 1 s into the fade
  const float alpha = w.text->color.a;
  // 51 steps are 1.02 s of 3, leaving an alpha of 0.66.
  EXPECT_NEAR(alpha, 1.0f - 51 * kStep / 3.0f, 1e-3f);
  w.hint->StartDisappear();
  w.rt.Frame(kStep);
  // Carrying on gives about 0.653 here, whereas a restarted fade would jump back to nearly 1.
  EXPECT_NEAR(w.text->color.a, alpha - kStep / 3.0f, 1e-4f) << "the fade did not start over";
}

}  // namespace
}  // namespace game
