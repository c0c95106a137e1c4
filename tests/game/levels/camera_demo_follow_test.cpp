/*
 * Follows a runner with CameraDemoFollow and checks the position after fixed steps. Each Frame
 * call passes exactly one fixed time step, so the easing can be worked out by hand. The test then
 * locks the x axis and finally takes the target away.
 */
#include "game/levels/camera_demo_follow.h"

#include <gtest/gtest.h>

#include <cmath>

#include "engine/run/runtime.h"
#include "engine/scene/scene.h"
#include "engine/scene/transform.h"

namespace game {
namespace {

TEST(CameraDemoFollow, EasesTowardTheRunnerPerAxis) {
  engine::Runtime rt;
  engine::Scene& s = rt.activeScene();
  engine::SceneObject& runner = s.CreateObject("PlayerRunner");
  runner.transform().SetPosition({4, 0, 10});
  CameraDemoFollow* made = nullptr;
  {
    engine::Scene::CreationBatch batch(s);  // settings in place before it is created
    made = &s.CreateObject("Rig").AddComponent<CameraDemoFollow>();
    made->yOffset = 5;
    made->zOffset = -8;
    made->xRot = 20;
  }
  CameraDemoFollow& follow = *made;
  EXPECT_EQ(follow.targetToFollow.get(), &runner.transform()) << "found by name";
  EXPECT_EQ(follow.currXRot(), 20) << "copied when created";
  // yRot was not set above, so this is the component's default.
  EXPECT_EQ(follow.currYRot(), -25);

  rt.Frame(rt.time().fixedDeltaTime);
  // One step of 0.02 s moves 8 x 0.02 = 16 % of the way on each axis.
  const engine::Vector3 p = follow.transform().position();
  // The goal is the runner's (4, 0, 10) plus the offsets (0, 5, -8), that is (4, 5, 2), approached
  // from the origin.
  EXPECT_NEAR(p.x, 4 * 0.16f, 1e-4f);
  EXPECT_NEAR(p.y, 5 * 0.16f, 1e-4f);
  EXPECT_NEAR(p.z, 2 * 0.16f, 1e-4f);
  for (int i = 0; i < 200; ++i) rt.Frame(rt.time().fixedDeltaTime);
  EXPECT_NEAR(follow.transform().position().z, 2, 1e-3f);
  EXPECT_NEAR(follow.transform().eulerAngles().x, 20, 0.01f);

  follow.lockX = true;
  follow.xOffset = -1;
  rt.Frame(rt.time().fixedDeltaTime);
  // The runner's x of 4 is ignored, and the offset is reached in one step, without easing.
  EXPECT_FLOAT_EQ(follow.transform().position().x, -1) << "a locked x sits at the offset";

  follow.FollowTarget(nullptr);
  // With a target the camera would now head for z = 92.
  runner.transform().SetPosition({0, 0, 100});
  rt.Frame(rt.time().fixedDeltaTime);
  EXPECT_NEAR(follow.transform().position().z, 2, 1e-3f) << "no target, no following";
}

}  // namespace
}  // namespace game
